#include "engine/scene/CurveList.h"

#include "engine/reflection/CastValue.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/Controller.h"
#include "engine/scene/EaseCurveList.h"
#include "engine/scene/MultCurveList.h"
#include "engine/scene/SceneTypes.h"

#include <utility>

namespace Engine {
namespace Scene {

CCurveList::~CCurveList()
{
    while (!m_curves.empty())
        CCurveList::RemoveController(0);
}

CAnimatable::ControllerPtr CCurveList::GetCurve(int i) const
{
    if (i < 0 || i >= int(m_curves.size()))
        return ControllerPtr();
    return m_curves[i];
}

void CCurveList::AppendCurve(ControllerPtr curve)
{
    m_curves.push_back(curve);
}

void CCurveList::SetController(ControllerPtr curve, int i)
{
    if (i >= 0 && i < int(m_curves.size()))
        m_curves[i] = curve;
}

void CCurveList::RemoveController(int i)
{
    if (i < 0 || i >= int(m_curves.size()))
        return;
    ControllerPtr removed = std::move(m_curves[i]);
    m_curves.erase(m_curves.begin() + i);
    NotifyDependents(kMessageDropped, true);
}

int CCurveList::GetControllerCount() const
{
    return int(m_curves.size());
}

CAnimatable::AnimatablePtr CCurveList::GetSubAnim(int i) const
{
    ControllerPtr curve = GetCurve(i);
    return curve.IsValid() ? AnimatablePtr(curve) : AnimatablePtr();
}

CString CCurveList::GetSubAnimName(int i) const
{
    ControllerPtr curve = GetCurve(i);
    return curve.IsValid() ? curve->GetClassName() : CString();
}

SAnimType CCurveList::GetSubAnimType(int) const
{
    return SAnimType{Reflection::GetType<float>(), true};
}

CEaseCurveList::CEaseCurveList(IAnimatableTarget*) {}

CString CEaseCurveList::GetName() const
{
    return CString("EaseCurveList");
}

double CEaseCurveList::EaseTime(double time)
{
    double eased = time;
    for (int i = 0; i < GetCurveCount(); ++i) {
        ControllerPtr curve = GetCurve(i);
        if (!curve.IsValid())
            continue;
        Reflection::CValue value;
        curve->GetValue(eased, value);
        if (value.IsEmpty())
            continue;
        if (value.GetType() == Reflection::GetType<double>())
            eased = Reflection::CastValue<double>(value);
        else
            eased = double(Reflection::CastValue<float>(value));
    }
    return eased;
}

CMultCurveList::CMultCurveList(IAnimatableTarget*) {}

CString CMultCurveList::GetName() const
{
    return CString("MultCurveList");
}

} // namespace Scene
} // namespace Engine
