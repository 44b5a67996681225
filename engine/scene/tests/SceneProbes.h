// Small animation objects for the scene tests: an animatable with two float
// properties, a standard controller whose own value is its time (plus an
// offset) over a range the test sets, one that counts its evaluations, a
// listener that records messages, and a thread with a small stack.
#pragma once

#include "engine/reflection/Value.h"
#include "engine/scene/Animatable.h"
#include "engine/scene/AnimatableTarget.h"
#include "engine/scene/KeyControl.h"
#include "engine/scene/StdController.h"

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace SceneTest {

using Engine::ref_ptr;
using namespace Engine::Scene;

class CProbeAnimatable : public CAnimatable
{
public:
    explicit CProbeAnimatable(IAnimatableTarget* = nullptr);
    float GetA() const { return m_a; }
    void SetA(float value) { m_a = value, ++m_writes; }
    float GetB() const { return m_b; }
    void SetB(float value) { m_b = value, ++m_writes; }
    void SetTargetToSelf();

    float m_a = 0.0f;
    float m_b = 0.0f;
    int m_writes = 0;
};

// Value at t: t (or 0 when not time-valued) plus the offset that
// OffsetKeyValues accumulates. SetOwnValue records what it was given.
class CProbeController : public CStdController, public IKeyControl
{
public:
    explicit CProbeController(IAnimatableTarget* = nullptr) {}
    void GetOwnValue(double time, Engine::Reflection::CValue& out) override;
    void SetOwnValue(double time, const Engine::Reflection::CValue& value, int flag) override;
    SKeyRange GetKeyRange(int) const override { return m_range; }
    void OffsetKeyValues(const Engine::Reflection::CValue& delta, bool selectedOnly) override;
    int GetKeyCount() const override { return ++m_keyCountsAsked, m_keys; }
    int AddKey(IKey* key) override;
    void SortKeys() override {}

    SKeyRange m_range;
    bool m_bTimeValued = true;
    float m_offset = 0.0f;
    int m_keys = 2;
    std::vector<std::pair<double, float>> m_stored;
    int m_reads = 0; // GetOwnValue calls
    mutable int m_keyCountsAsked = 0;
};

// A probe controller whose evaluations can be counted: it is its own
// target, and its property Seen, driven by another probe controller, is
// written once by every evaluation.
class CCountingController : public CProbeController
{
public:
    explicit CCountingController(IAnimatableTarget* = nullptr);
    float GetSeen() const { return m_seen; }
    void SetSeen(float value) { m_seen = value, ++m_evaluations; }
    // Counted in s_releases, for objects that are gone when it is read.
    void ReleaseControllers() override;

    float m_seen = 0.0f;
    int m_evaluations = 0;
    static int s_releases;
};

// Records every message it hears and answers m_answer.
class CListener : public CReferenceTarget
{
public:
    int OnNotify(Ptr sender, int message) override;

    int m_answer = 1;
    std::vector<int> m_messages;
    std::vector<CReferenceTarget*> m_senders;
};

// Unlinks every object it was given when it goes, so that the reference
// cycles of a test are broken and nothing leaks.
class CUnlinkAtEnd
{
public:
    ~CUnlinkAtEnd();
    template <class T> ref_ptr<T> operator()(T* object)
    {
        m_objects.push_back(CReferenceTarget::Ptr(object));
        return ref_ptr<T>(object);
    }

private:
    std::vector<CReferenceTarget::Ptr> m_objects;
};

// Runs work on a thread of its own with a stack of the given size, so that
// a recursion as deep as the data shows without data the size of a real
// stack's worth.
void OnAStackOf(size_t bytes, const std::function<void()>& work);

} // namespace SceneTest
