/*
 * Keeps an ordered list of curves in which a null entry keeps its place, and applies it as a chain
 * of time mappings for the ease list. The index-based methods check their range, so a bad index
 * yields a null result or changes nothing. Loading goes through AppendCurve in stored order, which
 * matters because easing feeds each curve's result to the next. The two list classes share one
 * serializer and differ in their chunk ids.
 */
#include "engine/scene/CurveList.h"

#include "engine/core/Archive.h"
#include "engine/scene/SceneFile.h"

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

void CCurveList::ForgetCurves()
{
    // The member is already empty when the local vector releases the curves, so a release that
    // leads back to this list finds nothing left to remove.
    std::vector<ControllerPtr> curves;
    curves.swap(m_curves);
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
    // The local reference keeps the curve alive through the erase and the message; dependents are
    // told once the list is already shorter.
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
    // Each curve is asked at the time the one before produced: if the first maps 2.0 to 3.0, the
    // second is asked at 3.0, and its answer is returned. An empty list returns the time as given.
    double eased = time;
    for (int i = 0; i < GetCurveCount(); ++i) {
        ControllerPtr curve = GetCurve(i);
        if (!curve.IsValid())
            continue;
        // Declared inside the loop because GetValueInPass needs an empty value to write into.
        Reflection::CValue value;
        curve->GetValueInPass(eased, value);
        eased = NextTime(value, eased);
    }
    return eased;
}

double CEaseCurveList::NextTime(const Reflection::CValue& value, double time)
{
    // A curve of another value type (a file may hold a bool curve or a
    // vector controller there) maps nothing: evaluation must not throw.
    if (value.IsEmpty())
        return time;
    if (value.GetType() == Reflection::GetType<double>())
        return Reflection::CastValue<double>(value);
    if (value.GetType() == Reflection::GetType<float>())
        return double(Reflection::CastValue<float>(value));
    return time;
}

CMultCurveList::CMultCurveList(IAnimatableTarget*) {}

CString CMultCurveList::GetName() const
{
    return CString("MultCurveList");
}

bool CCurveList::SerializeCurves(CArchive& archive, int version, uint32_t chunkId)
{
    if (!CAnimatable::Serialize(archive, version))
        return false;
    if (archive.IsStoring()) {
        archive.BeginChunk(chunkId, 257);
        archive.WriteInt32(int32_t(m_curves.size()));
        // Null entries are written too, so the count matches the records and the positions survive
        // a reload.
        for (const ControllerPtr& curve : m_curves)
            WriteAnimatableRef(archive, version, curve.Get());
        archive.EndChunk();
        return true;
    }
    ExpectChunk(archive, chunkId, "curve list");
    const int32_t count = archive.ReadInt32();
    // The count comes from the file, so it is checked before the loop relies on it.
    CheckCount(archive, count, 5);
    for (int32_t i = 0; i < count; ++i)
        AppendCurve(ReadAnimatableRefAs<CController>(archive, version));
    return true;
}

bool CEaseCurveList::Serialize(CArchive& archive, int version)
{
    return SerializeCurves(archive, version, 0xECEC);
}

bool CMultCurveList::Serialize(CArchive& archive, int version)
{
    return SerializeCurves(archive, version, 0x2AC7);
}

} // namespace Scene
} // namespace Engine
