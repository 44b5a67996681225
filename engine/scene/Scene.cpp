#include "engine/scene/Scene.h"

#include "engine/scene/SceneTypes.h"
#include "engine/scene/SubScene.h"

#include <cmath>

namespace Engine {
namespace Scene {

CScene::CScene() : CSceneContainer("Default Scene") {}

CScene::~CScene()
{
    while (GetMemberCount() != 0)
        CScene::RemoveController(0);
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
    for (int i = 0; i < GetMemberCount(); ++i) {
        if (IsForcedEvaluation())
            continue;
        ref_ptr<CSubScene> subScene = dynamic_ref_cast<CSubScene>(GetMember(i));
        CScene* holder = subScene.IsValid() ? subScene->GetScene() : nullptr;
        if (!holder)
            continue;
        CForcedEvaluationScope forced;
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
        for (int i = 0; i < GetMemberCount(); ++i) {
            AnimatablePtr member = GetMember(i);
            if (member.IsValid())
                member->Evaluate(m_settings.current);
        }
    }
    return kNotifyContinue;
}

} // namespace Scene
} // namespace Engine
