/*
 * Keeps a list of scene members, evaluates them again when one reports a changed value, and reads
 * and writes them as a chunk. A value change arrives in OnNotify, which takes the time from the
 * holding scene and evaluates under a forced scope. Loading empties the list first, then chooses
 * the fields and the member form by version, so old and new files end in the same kind of list.
 */
#include "engine/scene/SubScene.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/AnimatableTarget.h"
#include "engine/scene/Controller.h"
#include "engine/scene/CreateInstanceAs.h"
#include "engine/scene/EvaluationPass.h"
#include "engine/scene/SceneFile.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneTypes.h"

namespace Engine {
namespace Scene {

CSubScene::CSubScene(IAnimatableTarget*) : CSceneContainer("SubScene1") {}

CSubScene::~CSubScene()
{
    // The loop ends because each call takes one member out, and each member gets its controllers
    // released on the way.
    while (GetMemberCount() != 0)
        CSubScene::RemoveController(0);
}

CScene* CSubScene::GetScene() const
{
    // Checked: whatever else depends on the sub-scene is not its scene.
    return dynamic_cast<CScene*>(GetDependent(0).get_raw());
}

void CSubScene::RemoveController(int i)
{
    // Taken out first, so that dependents told of the drop already see the list without it; the
    // local pointer still reaches the member for the release.
    AnimatablePtr member = TakeMember(i);
    NotifyDependents(kMessageDropped, true);
    if (member.IsValid())
        member->ReleaseControllers();
}

int CSubScene::OnNotify(Ptr sender, int message)
{
    CSceneContainer::OnNotify(sender, message);
    // The scope opened below sets this same flag, so value changes caused by the evaluation come
    // back here and stop instead of starting another round.
    if (message != kMessageValueChanged || IsForcedEvaluation())
        return kNotifyContinue;
    CScene* scene = GetScene();
    if (!scene)
        return kNotifyContinue;
    // Forced, because a plain evaluation does not write the value of a controller with a single
    // key.
    CForcedEvaluationScope forced;
    const double time = scene->GetTimeSettings().current;
    CEvaluationPass pass(time);
    auto* changed = dynamic_cast<CAnimatable*>(sender.Get());
    if (changed) {
        changed->Evaluate(time);
        return kNotifyContinue;
    }
    for (int i = 0; i < GetMemberCount(); ++i) {
        AnimatablePtr member = GetMember(i);
        if (member.IsValid())
            member->Evaluate(time);
    }
    return kNotifyContinue;
}

namespace {

// One member in the form before object records: its controllers come
// before the object, which is created afterwards and gets them by name.
CAnimatable::AnimatablePtr ReadOldMember(CArchive& archive, int version)
{
    // Results are dropped here, but each read moves the archive on; leaving one out would shift
    // every later field.
    archive.ReadString();
    archive.ReadInt32();
    ExpectChunk(archive, kAnimatableChunkId, "animatable");
    archive.ReadInt32();
    ExpectChunk(archive, kOldAnimatableChunkId, "old animatable");
    archive.ReadByte();
    const CString className = archive.ReadString();
    const int32_t count = archive.ReadInt32();
    CheckCount(archive, count, 6);
    std::vector<std::pair<CString, CAnimatable::ControllerPtr>> controllers;
    for (int32_t n = 0; n < count; ++n) {
        CString name = archive.ReadString();
        controllers.emplace_back(name, ReadAnimatableRefAs<CController>(archive, version));
    }
    ExpectChunk(archive, kOldMemberEndChunkId, "old member end");
    Reflection::CTypeInfo* type = Reflection::GetTypeRegistry().FindType(className.c_str());
    if (!type)
        throw CSceneFileException(CString(UnknownClassMessage(className).c_str()));
    // The null is cast so that the argument carries the pointer type the constructors take.
    const std::vector<Reflection::CValue> arguments{Reflection::CValue(static_cast<IAnimatableTarget*>(nullptr))};
    CAnimatable::AnimatablePtr member = CreateInstanceAs<CAnimatable>(type, arguments);
    if (!member.IsValid())
        return member;
    ReadObjectBody(archive, version, member.Get());
    for (auto& entry : controllers) {
        if (!entry.second.IsValid())
            continue;
        // Matched by name, not position, so a property that has moved still gets its controller;
        // one whose name is gone is noted as dropped.
        const int i = member->IndexOfSubAnimName(entry.first.c_str());
        if (i >= 0)
            ReplaceReadController(*member, i, entry.second);
        else
            NoteDroppedObject(entry.second);
    }
    return member;
}

} // namespace

bool CSubScene::Serialize(CArchive& archive, int version)
{
    if (archive.IsStoring()) {
        if (!CAnimatable::Serialize(archive, version))
            return false;
        archive.BeginChunk(kSubSceneChunkId, kSubSceneChunkVersion);
        archive.WriteString(GetName());
        archive.WriteInt32(GetMemberCount());
        archive.WriteDouble(m_subSceneTime);
        archive.WriteBool(m_bEnabled);
        for (int i = 0; i < GetMemberCount(); ++i)
            WriteAnimatableRef(archive, version, GetMember(i).Get());
        archive.EndChunk();
        return true;
    }
    RemoveAllMembers();
    // The base part has two possible places. Scene 260 has it here, scene 259 with chunk 261 has
    // it after the chunk header, and scene 259 with chunk 260 has none. The two version tests
    // exclude each other, so it is read at most once.
    if (version > 259 && !CAnimatable::Serialize(archive, version))
        return false;
    // Scenes up to 258 have no chunk header and no name. With 257 standing in, the time and the
    // enabled flag keep their present values and members take the old form.
    uint32_t chunkVersion = 257;
    if (version > 258) {
        const CArchive::SChunkHeader header = archive.ReadChunkHeader();
        if (header.id != kSubSceneChunkId)
            throw CException("SubScene serialization error");
        chunkVersion = header.version;
        if (chunkVersion >= 261 && version <= 259 && !CAnimatable::Serialize(archive, version))
            return false;
        SetName(archive.ReadString().c_str());
    }
    const int32_t count = archive.ReadInt32();
    if (chunkVersion >= 259)
        m_subSceneTime = archive.ReadDouble();
    if (chunkVersion >= 260)
        m_bEnabled = (archive.ReadInt32() & 1) != 0;
    CheckCount(archive, count, 5);
    for (int32_t i = 0; i < count; ++i) {
        AnimatablePtr member =
            chunkVersion >= 262 ? ReadAnimatableRef(archive, version, nullptr) : ReadOldMember(archive, version);
        // Null members are skipped, so the list can end shorter than the stored count.
        if (member.IsValid())
            AddMember(member);
    }
    return true;
}

} // namespace Scene
} // namespace Engine
