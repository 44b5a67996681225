#include "engine/scene/Scene.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/scene/Controller.h"
#include "engine/scene/EvaluationPass.h"
#include "engine/scene/SceneFile.h"

#include "engine/scene/SceneTypes.h"
#include "engine/scene/SubScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <unordered_set>
#include <vector>

namespace Engine {
namespace Scene {

CScene::CScene() : CSceneContainer("Default Scene") {}

CScene::~CScene()
{
    while (GetMemberCount() != 0)
        CScene::RemoveController(0);
}

CSceneHolder::CSceneHolder() : m_scene(new CScene) {}

CSceneHolder::~CSceneHolder()
{
    ReleaseSceneGraph(m_scene.get_raw());
}

double CScene::GetEndTime(const STimeSettings& settings)
{
    return settings.unbounded ? kTimeUnboundedEnd : settings.end;
}

double CScene::MapSceneTime(const STimeSettings& settings, double t)
{
    double remainder = t;
    bool odd = false;
    const double length = std::fabs(settings.end - settings.start);
    if (!settings.unbounded && length != 0.0) {
        remainder = std::fmod(t, length);
        odd = std::fmod(std::trunc(t / length), 2.0) != 0.0;
    }
    switch (settings.mode) {
    case 0:
        return settings.start + remainder;
    case 1:
        return GetEndTime(settings) - remainder;
    case 2:
        return odd ? GetEndTime(settings) - remainder : settings.start + remainder;
    default:
        return remainder;
    }
}

void CScene::UpdateCurrentTime()
{
    m_settings.current = MapSceneTime(m_settings, m_settings.time * double(m_settings.rate));
}

void CScene::Rewind()
{
    m_settings.time = 0.0;
    UpdateCurrentTime();
    CEvaluationPass pass(m_settings.current);
    for (int i = 0; i < GetMemberCount(); ++i) {
        ref_ptr<CSubScene> subScene = dynamic_ref_cast<CSubScene>(GetMember(i));
        if (!subScene.IsValid() || !subScene->IsEnabled())
            continue;
        for (int k = 0; k < subScene->GetMemberCount(); ++k) {
            AnimatablePtr member = subScene->GetMember(k);
            if (member.IsValid())
                member->Evaluate(m_settings.current);
        }
    }
}

void CScene::ResetToStartTime()
{
    // The flag is set for every sub-scene in turn unless it was set before:
    // set once for them all, one pass covers every member of every one.
    if (IsForcedEvaluation())
        return;
    CForcedEvaluationScope forced;
    CEvaluationPass pass(0.0);
    for (int i = 0; i < GetMemberCount(); ++i) {
        ref_ptr<CSubScene> subScene = dynamic_ref_cast<CSubScene>(GetMember(i));
        CScene* holder = subScene.IsValid() ? subScene->GetScene() : nullptr;
        if (!holder)
            continue;
        holder->m_settings.time = 0.0;
        holder->UpdateCurrentTime();
        for (int k = 0; k < subScene->GetMemberCount(); ++k) {
            AnimatablePtr member = subScene->GetMember(k);
            if (member.IsValid())
                member->Evaluate(0.0);
        }
    }
}

void CScene::RemoveController(int i)
{
    AnimatablePtr member = GetMember(i);
    if (member.IsValid())
        member->ReleaseControllers();
    TakeMember(i);
    NotifyDependents(kMessageDropped, true);
}

int CScene::OnNotify(Ptr sender, int message)
{
    CSceneContainer::OnNotify(sender, message);
    if (message == kMessageValueChanged && !IsForcedEvaluation()) {
        CForcedEvaluationScope forced;
        CEvaluationPass pass(m_settings.current);
        for (int i = 0; i < GetMemberCount(); ++i) {
            AnimatablePtr member = GetMember(i);
            if (member.IsValid())
                member->Evaluate(m_settings.current);
        }
    }
    return kNotifyContinue;
}

namespace {

// Empties the object-ID map on entry and on every way out, so that no
// object of one scene is found while another is read.
struct SObjectMapScope
{
    SObjectMapScope() { ClearObjectMap(); }
    ~SObjectMapScope()
    {
        if (std::uncaught_exceptions() > 0)
            ReleaseUnlinkedObjects();
        ClearObjectMap();
    }
    SObjectMapScope(const SObjectMapScope&) = delete;
    SObjectMapScope& operator=(const SObjectMapScope&) = delete;
};

// Every object below the scene: its members and their sub-anims (members,
// controllers, curves), each once.
std::vector<CAnimatable*> ObjectsBelow(const CAnimatable& scene)
{
    std::vector<CAnimatable*> found;
    std::unordered_set<const CAnimatable*> seen;
    std::vector<CAnimatable::AnimatablePtr> pending;
    for (int i = 0; i < scene.GetControllerCount(); ++i)
        pending.push_back(scene.GetSubAnim(i));
    while (!pending.empty()) {
        CAnimatable::AnimatablePtr object = pending.back();
        pending.pop_back();
        if (!object.IsValid() || !seen.insert(object.Get()).second)
            continue;
        found.push_back(object.get_raw());
        for (int i = 0; i < object->GetControllerCount(); ++i)
            pending.push_back(object->GetSubAnim(i));
    }
    return found;
}

// Tells every controller read how many the document holds, which bounds
// the work of evaluating it; returns the highest object ID among what was
// read.
uint32_t NoteDocumentSize(const std::vector<CAnimatable*>& objects)
{
    uint32_t highest = 0;
    std::vector<CController*> controllers;
    for (CAnimatable* object : objects) {
        highest = std::max(highest, object->GetObjectId());
        if (auto* controller = dynamic_cast<CController*>(object))
            controllers.push_back(controller);
    }
    for (CController* controller : controllers)
        controller->SetDocumentControllers(uint32_t(controllers.size()));
    return highest;
}

} // namespace

bool CScene::Serialize(CArchive& archive)
{
    SObjectMapScope objectMap;
    if (archive.IsStoring()) {
        // The members go first into memory: registering them may renumber
        // some and move the counter, which is stored before them.
        CMemoryFile membersFile;
        {
            CArchive members(membersFile, true);
            for (int i = 0; i < GetMemberCount(); ++i)
                WriteAnimatableRef(members, int(kSceneChunkVersion), GetMember(i).Get());
        }
        archive.BeginChunk(kSceneChunkId, kSceneChunkVersion);
        archive.WriteString(GetName());
        archive.BeginChunk(kTimeSettingsChunkId, 257);
        archive.WriteDouble(m_settings.start);
        archive.WriteDouble(m_settings.end);
        archive.WriteFloat(m_settings.rate);
        archive.WriteInt32(m_settings.mode);
        archive.WriteBool(m_settings.unbounded);
        archive.EndChunk();
        archive.WriteUInt32(GetObjectCounter());
        archive.WriteInt32(GetMemberCount());
        if (membersFile.GetSize() > 0)
            archive.Write(membersFile.GetBuffer(), membersFile.GetSize());
        archive.EndChunk();
        return true;
    }

    const CArchive::SChunkHeader header = archive.ReadChunkHeader();
    if (header.id != kSceneChunkId || header.version < 257)
        throw CException("Scene.h serialization error: File ID Wrong or Old File Version");
    const int version = int(header.version);
    SetName(archive.ReadString().c_str());
    const CArchive::SChunkHeader settings = archive.ReadChunkHeader();
    if (settings.id != kTimeSettingsChunkId) {
        CheckCount(archive, int32_t(settings.size & 0x7FFFFFFF), 1);
        if (settings.size > 0x7FFFFFFF)
            CheckCount(archive, -1, 1);
        std::vector<uint8_t> skipped(settings.size);
        if (!skipped.empty())
            archive.Read(skipped.data(), int32_t(skipped.size()));
    }
    m_settings.start = archive.ReadDouble();
    m_settings.end = archive.ReadDouble();
    m_settings.rate = archive.ReadFloat();
    m_settings.mode = archive.ReadInt32();
    m_settings.unbounded = archive.ReadBool();
    // The IDs objects of other scenes hold stay taken.
    const uint32_t highestBefore = GetHighestLiveObjectId(this);
    uint32_t storedNext = 0;
    if (version > 257) {
        storedNext = archive.ReadUInt32();
        if (storedNext > GetObjectCounter())
            SetObjectCounter(storedNext);
    }
    RemoveAllMembers();
    if (version <= 258) {
        ref_ptr<CSubScene> subScene(new CSubScene);
        subScene->SetName("SubScene1");
        AddMember(subScene);
        ReadObjectBody(archive, version, subScene.Get());
    } else {
        const int32_t count = archive.ReadInt32();
        CheckCount(archive, count, 5);
        for (int32_t i = 0; i < count; ++i) {
            if (version == 259) {
                ref_ptr<CSubScene> subScene(new CSubScene);
                ReadObjectBody(archive, version, subScene.Get());
                AddMember(subScene);
            } else {
                AddMember(ReadAnimatableRef(archive, version, nullptr));
            }
        }
    }
    const uint32_t highestRead = NoteDocumentSize(ObjectsBelow(*this));
    // The objects made while reading took counter values that the file's
    // IDs replaced; the counter goes back to the stored next ID, so that
    // writing the scene again gives the same bytes, but never to an ID that
    // an object of this scene or of another one holds: those read, those
    // that objects made by the reader kept (older sub-scenes and members)
    // and those given out before. The scene's own ID is never stored.
    if (version > 257) {
        uint64_t next = std::max<uint64_t>(storedNext, uint64_t(highestBefore) + 1);
        for (uint32_t id : GetObjectMapIds())
            next = std::max<uint64_t>(next, uint64_t(id) + 1);
        next = std::max<uint64_t>(next, uint64_t(highestRead) + 1);
        if (next < GetObjectCounter())
            SetObjectCounter(uint32_t(next));
    }
    return true;
}

} // namespace Scene
} // namespace Engine
