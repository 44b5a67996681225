#include "engine/scene/SubScene.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneTypes.h"

namespace Engine {
namespace Scene {

CSubScene::CSubScene(IAnimatableTarget*) : CSceneContainer("SubScene1") {}

CSubScene::~CSubScene()
{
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
    AnimatablePtr member = TakeMember(i);
    NotifyDependents(kMessageDropped, true);
    if (member.IsValid())
        member->ReleaseControllers();
}

int CSubScene::OnNotify(Ptr sender, int message)
{
    CSceneContainer::OnNotify(sender, message);
    if (message != kMessageValueChanged || IsForcedEvaluation())
        return kNotifyContinue;
    CScene* scene = GetScene();
    if (!scene)
        return kNotifyContinue;
    CForcedEvaluationScope forced;
    const double time = scene->GetTimeSettings().current;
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

} // namespace Scene
} // namespace Engine
