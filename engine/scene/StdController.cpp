/*
 * Evaluates a controller in two stages and presents its curve lists as sub-anims. GetValue sends
 * the time through the ease list, then either leaves the rest to a class that carries
 * ISupportGetORTControllerValue or compares the eased time with the key range and picks the time
 * for GetOwnValue. Sub-anim calls go through Locate, which turns one running index into a list and
 * a local index. Each list is held by pointer and also linked as a reference, so SetEaseList and
 * SetMultList change both together.
 */
#include "engine/scene/StdController.h"

#include "engine/core/Archive.h"
#include "engine/scene/SceneFile.h"

#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/EaseCurveList.h"
#include "engine/scene/KeyControl.h"
#include "engine/scene/MultCurveList.h"
#include "engine/scene/SupportGetORTControllerValue.h"

#include <cmath>

namespace Engine {
namespace Scene {

// Both lists are linked at place 0, so the multiplier list, linked last, pushes the ease list to
// place 1. The setters use these same places.
CStdController::CStdController() : m_pEaseList(new CEaseCurveList), m_pMultList(new CMultCurveList)
{
    AddReference(m_pEaseList, 0);
    AddReference(m_pMultList, 0);
}

CStdController::~CStdController() = default;

ref_ptr<CEaseCurveList> CStdController::GetEaseList() const
{
    return m_pEaseList;
}

ref_ptr<CMultCurveList> CStdController::GetMultList() const
{
    return m_pMultList;
}

// Unlinks the old list while the member still names it, then links the new one. Null is allowed:
// Ease then returns the time unchanged and the ease part of the sub-anims is empty.
void CStdController::SetEaseList(ref_ptr<CEaseCurveList> list)
{
    if (m_pEaseList.IsValid())
        RemoveReference(m_pEaseList);
    m_pEaseList = list;
    if (list.IsValid())
        AddReference(list, 1);
}

void CStdController::SetMultList(ref_ptr<CMultCurveList> list)
{
    if (m_pMultList.IsValid())
        RemoveReference(m_pMultList);
    m_pMultList = list;
    if (list.IsValid())
        AddReference(list, 0);
}

void CStdController::AddEaseCurve(ControllerPtr curve)
{
    // A controller easing its own time would ask itself without end.
    if (!m_pEaseList.IsValid() || !curve.IsValid() || curve.get_raw() == this)
        return;
    // A curve without IKeyControl, or one that already has keys, is appended as it is.
    auto* keys = dynamic_cast<IKeyControl*>(curve.get_raw());
    if (keys && keys->GetKeyCount() == 0) {
        for (const double point : {0.0, 100.0}) {
            // NewKey gives back a key and not its index, so the index is looked up by time.
            if (curve->NewKey(point, 0))
                curve->SetKeyValue(curve->FindKey(point), float(point));
        }
    }
    m_pEaseList->AppendCurve(curve);
}

double CStdController::Ease(double time)
{
    // Most controllers have no ease curve: no call for them.
    if (!m_pEaseList.IsValid() || m_pEaseList->GetCurveCount() == 0)
        return time;
    return m_pEaseList->EaseTime(time);
}

// fmod keeps the sign of time - start, hence the two starting points. With the range 2 to 5, time
// 9 leaves a remainder of 1 and gives 3; time 1 leaves -1 and counts back from the end to 4.
double CStdController::Cycle(const SKeyRange& range, double time)
{
    const double length = std::fabs(range.end - range.start);
    // Negated so that a NaN length also takes the early return.
    if (!(length > 0.0))
        return time;
    const double remainder = std::fmod(time - range.start, length);
    return time < range.start ? range.end + remainder : range.start + remainder;
}

// With the range 2 to 5, time 6 gives trunc(1/3 + 1) = 1 and time 9 gives trunc(4/3 + 1) = 2.
// GetValue uses just whether the count is odd or even.
double CStdController::Repeats(const SKeyRange& range, double time)
{
    const double length = std::fabs(range.end - range.start);
    if (!(length > 0.0))
        return 1.0;
    if (time < range.start)
        return std::trunc(std::fabs(time - range.start) / length + 1.0);
    if (time > range.end)
        return std::trunc(std::fabs(time - range.end) / length + 1.0);
    return 0.0;
}

// Resumes where the cursor stands: index is the curve to ask, and time is what the curves before
// it produced. On true the cursor stays on the curve whose value is not found yet, so the next
// call asks it again. On false no curve is left and cursor.time is the fully eased time.
bool CStdController::FindUnfoundLookup(uint64_t pass, SLookupCursor& cursor, SLookup& next) const
{
    if (!m_pEaseList.IsValid())
        return false;
    for (; cursor.index < m_pEaseList->GetCurveCount(); ++cursor.index) {
        const ControllerPtr curve = m_pEaseList->GetCurve(cursor.index);
        if (!curve.IsValid())
            continue;
        const Reflection::CValue* value = curve->FoundValue(pass, cursor.time);
        if (!value) {
            next = SLookup{curve.get_raw(), cursor.time};
            return true;
        }
        cursor.time = CEaseCurveList::NextTime(*value, cursor.time);
    }
    return false;
}

void CStdController::GetValue(double time, Reflection::CValue& out)
{
    const double eased = Ease(time);
    if (m_appliesOwnRules < 0)
        m_appliesOwnRules = dynamic_cast<ISupportGetORTControllerValue*>(this) ? 1 : 0;
    if (m_appliesOwnRules) {
        GetOutOfRangeValue(eased, out);
        return;
    }
    const SKeyRange range = GetKeyRange(1);
    // An eased time at or before the start takes the kBefore rule, a later one the kAfter rule.
    // The choice matters only if the test below finds the time outside the range.
    const int type = GetOutOfRangeType(range.start >= eased ? kBefore : kAfter);
    const bool noRange = range.start == kTimeNone && range.end == kTimeNone;
    // Both ends count as inside. A range of a single moment is also read directly, as it has no
    // length to wrap by.
    if (noRange || range.start == range.end || (range.start <= eased && eased <= range.end)) {
        GetOwnValue(eased, out);
        return;
    }
    switch (type) {
    case 0:
        GetOwnValue(eased < range.start ? range.start : range.end, out);
        break;
    case 1:
    case 2:
        GetOwnValue(Cycle(range, eased), out);
        break;
    // With the range 2 to 5, time 6 gives mapped 3 and one repeat; odd, so it is mirrored to 2 + 5
    // - 3 = 4. Time 9 also gives 3, but with two repeats, so 3 stands.
    case 3: {
        const double mapped = Cycle(range, eased);
        const bool even = std::fmod(Repeats(range, eased), 2.0) == 0.0;
        GetOwnValue(even ? mapped : range.start + range.end - mapped, out);
        break;
    }
    case 4:
    case 6:
        GetExtrapolatedValue(range, eased, out, type);
        break;
    default:
        break;
    }
}

void CStdController::SetValue(double time, const Reflection::CValue& value, int)
{
    SetOwnValue(time, value, 1);
}

void CStdController::SetOwnValue(double, const Reflection::CValue&, int) {}
void CStdController::GetOutOfRangeValue(double, Reflection::CValue&) {}

double CStdController::GetStartSlope()
{
    return 0.0;
}

double CStdController::GetEndSlope()
{
    return 0.0;
}

void CStdController::GetExtrapolatedValue(const SKeyRange&, double, Reflection::CValue&, int) {}

// Subtracts the size of each group in turn. With 2 pairs, 3 ease curves and 1 multiplier curve,
// index 4 is ease curve 2, index 5 is multiplier curve 0 and index 6 is None. A missing list
// counts as empty.
CStdController::ESubAnimList CStdController::Locate(int i, int& local) const
{
    local = i;
    if (i < 0)
        return ESubAnimList::None;
    if (local < GetPairCount())
        return ESubAnimList::Pairs;
    local -= GetPairCount();
    const int easeCount = m_pEaseList.IsValid() ? m_pEaseList->GetCurveCount() : 0;
    if (local < easeCount)
        return ESubAnimList::Ease;
    local -= easeCount;
    const int multCount = m_pMultList.IsValid() ? m_pMultList->GetCurveCount() : 0;
    return local < multCount ? ESubAnimList::Mult : ESubAnimList::None;
}

int CStdController::GetControllerCount() const
{
    const int easeCount = m_pEaseList.IsValid() ? m_pEaseList->GetCurveCount() : 0;
    const int multCount = m_pMultList.IsValid() ? m_pMultList->GetCurveCount() : 0;
    return GetPairCount() + easeCount + multCount;
}

CAnimatable::AnimatablePtr CStdController::GetSubAnim(int i) const
{
    int local = 0;
    switch (Locate(i, local)) {
    case ESubAnimList::Pairs:
        // The pairs come first, so i is already their local index.
        return CController::GetSubAnim(i);
    case ESubAnimList::Ease:
        return m_pEaseList->GetSubAnim(local);
    case ESubAnimList::Mult:
        return m_pMultList->GetSubAnim(local);
    default:
        return AnimatablePtr();
    }
}

void CStdController::SetController(ControllerPtr controller, int i)
{
    int local = 0;
    switch (Locate(i, local)) {
    case ESubAnimList::Pairs:
        CController::SetController(controller, i);
        break;
    case ESubAnimList::Ease:
        m_pEaseList->SetController(controller, local);
        break;
    case ESubAnimList::Mult:
        m_pMultList->SetController(controller, local);
        break;
    default:
        break;
    }
}

void CStdController::RemoveController(int i)
{
    int local = 0;
    switch (Locate(i, local)) {
    case ESubAnimList::Pairs:
        CController::RemoveController(i);
        break;
    case ESubAnimList::Ease:
        m_pEaseList->RemoveController(local);
        break;
    case ESubAnimList::Mult:
        m_pMultList->RemoveController(local);
        break;
    default:
        break;
    }
}

// A curve in a list has no property name, so its class name stands in. An index outside the lists
// gives an empty name by way of the null sub-anim.
CString CStdController::GetSubAnimName(int i) const
{
    int local = 0;
    if (Locate(i, local) == ESubAnimList::Pairs)
        return CController::GetSubAnimName(i);
    AnimatablePtr curve = GetSubAnim(i);
    return curve.IsValid() ? curve->GetClassName() : CString();
}

SAnimType CStdController::GetSubAnimType(int i) const
{
    int local = 0;
    switch (Locate(i, local)) {
    case ESubAnimList::Pairs:
        return CController::GetSubAnimType(i);
    case ESubAnimList::Ease:
    case ESubAnimList::Mult:
        // Curves are reported as float whatever type the controller itself yields.
        return SAnimType{Reflection::GetType<float>(), true};
    default:
        return SAnimType();
    }
}

bool CStdController::Serialize(CArchive& archive, int version)
{
    if (!CController::Serialize(archive, version))
        return false;
    if (archive.IsStoring()) {
        archive.BeginChunk(0x0C0B, 257);
        WriteAnimatableRef(archive, version, m_pEaseList.Get());
        WriteAnimatableRef(archive, version, m_pMultList.Get());
        archive.EndChunk();
        return true;
    }
    ExpectChunk(archive, 0x0C0B, "curve lists");
    // Cleared first because the next call's argument is read before the call starts; the old list
    // would otherwise stay linked during the read. If the read throws, the controller is left
    // without an ease list.
    SetEaseList(ref_ptr<CEaseCurveList>());
    SetEaseList(ReadAnimatableRefAs<CEaseCurveList>(archive, version));
    SetMultList(ref_ptr<CMultCurveList>());
    SetMultList(ReadAnimatableRefAs<CMultCurveList>(archive, version));
    return true;
}

} // namespace Scene
} // namespace Engine
