/*
 * Test doubles that leave visible traces: reads, writes, messages and releases are tallied in
 * public members that a test compares afterwards. An animatable or counting controller makes
 * itself its target and then rebuilds its properties, so driven values land in its own fields. The
 * properties come from the reflection block at the end, which runs during static initialisation,
 * before a test body creates an object.
 */
#include "engine/scene/tests/SceneProbes.h"

#include "engine/reflection/CastValue.h"
#include "engine/reflection/Reflector.h"
#include "engine/scene/Key.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace SceneTest {

using Engine::Reflection::CastValue;
using Engine::Reflection::CValue;

CProbeAnimatable::CProbeAnimatable(IAnimatableTarget*)
{
    SetTargetToSelf();
    RebuildProperties();
}

void CProbeAnimatable::SetTargetToSelf()
{
    SetTargetValue(CValue(this));
}

void CProbeController::GetOwnValue(double time, CValue& out)
{
    ++m_reads;
    // With time 3 and offset 7 this gives 10; when not time-valued it gives 7 at every time.
    out = CValue(float(m_bTimeValued ? time : 0.0) + m_offset);
}

void CProbeController::SetOwnValue(double time, const CValue& value, int)
{
    m_stored.emplace_back(time, CastValue<float>(value));
}

void CProbeController::OffsetKeyValues(const CValue& delta, bool)
{
    m_offset += CastValue<float>(delta);
}

int CProbeController::AddKey(IKey* key)
{
    // The key is owned from the call on and discarded, so m_keys stays as the test set it.
    delete key;
    return -1;
}

CCountingController::CCountingController(IAnimatableTarget*)
{
    SetTargetValue(CValue(this));
    RebuildProperties();
    // The slot is looked up by name, so this must follow RebuildProperties, which lists "Seen".
    ReplaceController(IndexOfSubAnimName("Seen", true), ref_ptr<CController>(new CProbeController));
}

int CCountingController::s_releases = 0;

void CCountingController::ReleaseControllers()
{
    ++s_releases;
    CProbeController::ReleaseControllers();
}

int CListener::OnNotify(Ptr sender, int message)
{
    m_messages.push_back(message);
    // Raw pointers don't keep senders alive: compare them, don't follow them.
    m_senders.push_back(sender.get_raw());
    return m_answer;
}

CUnlinkAtEnd::~CUnlinkAtEnd()
{
    // m_objects still holds its references during the loop, so no listed object dies halfway
    // through.
    for (CReferenceTarget::Ptr& object : m_objects)
        object->ReleaseControllers();
}

void OnAStackOf(size_t bytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(0, pthread_attr_init(&attributes));
    ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, bytes));
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(0, pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)));
    pthread_attr_destroy(&attributes);
    // Joining before returning keeps the caller's work alive while the thread uses it through a
    // bare pointer.
    ASSERT_EQ(0, pthread_join(thread, nullptr));
}

namespace {

const bool s_registered = [] {
    using Engine::Reflection::Reflect;
    Reflect<CProbeAnimatable>("SceneTest::CProbeAnimatable")
        .WithRefPtr()
        .Base<CAnimatable>()
        .Ctor<IAnimatableTarget*>("pTarget")
        .Property("A", &CProbeAnimatable::GetA, &CProbeAnimatable::SetA)
        .Property("B", &CProbeAnimatable::GetB, &CProbeAnimatable::SetB);
    Reflect<CProbeController>("SceneTest::CProbeController")
        .WithRefPtr()
        .Base<CStdController>()
        .Ctor<IAnimatableTarget*>("pTarget");
    Reflect<CCountingController>("SceneTest::CCountingController")
        .WithRefPtr()
        .Base<CProbeController>()
        .Ctor<IAnimatableTarget*>("pTarget")
        .Property("Seen", &CCountingController::GetSeen, &CCountingController::SetSeen);
    return true;
}();

} // namespace

} // namespace SceneTest
