/*
 * Evaluates and edits a float curve whose keys carry a handle on each side. A key stores its
 * handles relative to itself, as a tangent and a fraction of the interval to the neighbour, so a
 * handle's position depends on the neighbour's time too. The editing methods therefore turn the
 * stored form into positions with GetBezierHandles, change those, and write them back with
 * SetBezierHandles. Whether this happens before or after the table class moves the keys decides
 * which neighbours the positions are measured against.
 */
#include "engine/scene/BezierFloatCtrl.h"

#include "engine/reflection/CastValue.h"
#include "engine/scene/BezierMath.h"
#include "engine/scene/SceneTypes.h"

#include <algorithm>
#include <map>

namespace Engine {
namespace Scene {

namespace {

// Edges count as inside. The two values may come in either order, but fromTime must not be after
// toTime or nothing matches.
bool Inside(double time, double value, double fromTime, double toTime, float fromValue, float toValue)
{
    return fromTime <= time && time <= toTime && std::min(fromValue, toValue) <= value &&
        value <= std::max(fromValue, toValue);
}

} // namespace

CBezierFloatCtrl::CBezierFloatCtrl(IAnimatableTarget*)
{
    AddKey(new IBezFloatKey(0.0, 0));
}

// Holds the first value before the first key and the last value after the last one. In between,
// the time is first turned into the curve parameter s, and the cubic is then taken at s, since
// handle lengths bend time as well as value. With straight handles, lengths of 1/3 and values 0
// and 10, the control values are 10/3 and 20/3, s equals the fraction u, and u = 0.25 gives 2.5.
float CBezierFloatCtrl::ValueAt(double time) const
{
    if (m_keys.empty())
        return 0.0f;
    if (m_keys.size() == 1 || time <= m_keys.front()->time)
        return m_keys.front()->value;
    if (time >= m_keys.back()->time)
        return m_keys.back()->value;
    // Finds the first key after the time. Where several keys share one time, the last of them
    // becomes the start of the segment, so dt is not zero for ordered keys.
    size_t next = 1;
    while (next < m_keys.size() && !(time < m_keys[next]->time))
        ++next;
    if (next == m_keys.size()) // a NaN time or key time: no segment holds it
        return m_keys.back()->value;
    const IBezFloatKey& p = *m_keys[next - 1];
    const IBezFloatKey& n = *m_keys[next];
    // The hold depends on the outgoing side of the earlier key alone; a step type on the incoming
    // side of the next key does not hold the value.
    if (p.outType == IBezFloatKey::kHandleStep)
        return p.value;
    const double dt = n.time - p.time;
    const double u = (time - p.time) / dt;
    const double c0 = p.value, c3 = n.value;
    // Straight replaces the value of the control point only. The handle lengths still go into the
    // solver below, so a straight segment with lengths other than 1/3 eases in time.
    const double c1 = p.outType == IBezFloatKey::kHandleStraight ? c0 + (c3 - c0) / 3.0
                                                                 : HandleValue(p.value, p.outTangent, p.outLength, dt);
    const double c2 = n.inType == IBezFloatKey::kHandleStraight ? c0 + 2.0 * (c3 - c0) / 3.0
                                                                : HandleValue(n.value, n.inTangent, n.inLength, dt);
    const double s = SolveBezierParameter(p.outLength, 1.0f - n.inLength, u);
    const double r = 1.0 - s;
    return float(r * r * r * c0 + 3.0 * r * r * s * c1 + 3.0 * r * s * s * c2 + s * s * s * c3);
}

SBezierHandles CBezierFloatCtrl::GetBezierHandles(int i) const
{
    SBezierHandles handles;
    if (!IsIndex(i))
        return handles;
    const IBezFloatKey& key = *m_keys[i];
    // A key without a neighbour stands in for it, which makes the interval 0 and puts that handle
    // exactly on the key. With a previous key at 4, this key at 10 and inLength 0.5, the in handle
    // stands at time 7.
    const IBezFloatKey& previous = i > 0 ? *m_keys[i - 1] : key;
    const IBezFloatKey& next = i + 1 < int(m_keys.size()) ? *m_keys[i + 1] : key;
    const double before = key.time - previous.time, after = next.time - key.time;
    handles.inTime = key.time - key.inLength * before;
    handles.inValue = HandleValue(key.value, key.inTangent, key.inLength, before);
    handles.outTime = key.time + key.outLength * after;
    handles.outValue = HandleValue(key.value, key.outTangent, key.outLength, after);
    return handles;
}

// Each side is rebuilt from scratch, so a call on the first or last key also discards the tangent
// stored on its outer side. Lengths are not clamped: a handle beyond the neighbour gives a length
// above 1.
void CBezierFloatCtrl::SetBezierHandles(int i, double inValue, double outValue, double inTime, double outTime)
{
    if (m_keys.size() < 2 || !IsIndex(i))
        return;
    IBezFloatKey& key = *m_keys[i];
    if (i == 0 || m_keys[i - 1]->time == key.time) {
        key.inLength = 1.0f / 3.0f;
        key.inTangent = 0.0f;
    } else {
        const double before = key.time - m_keys[i - 1]->time;
        // The length comes before the tangent because TangentFromHandle works with the new length.
        // With the previous key at 4, the key at 10 and inTime 7, it is 3 / 6 = 0.5.
        key.inLength = float((key.time - inTime) / before);
        key.inTangent = TangentFromHandle(key.value, key.inLength, before, inValue);
    }
    if (i + 1 == int(m_keys.size()) || m_keys[i + 1]->time == key.time) {
        key.outLength = 1.0f / 3.0f;
        key.outTangent = 0.0f;
    } else {
        const double after = m_keys[i + 1]->time - key.time;
        key.outLength = float((outTime - key.time) / after);
        key.outTangent = TangentFromHandle(key.value, key.outLength, after, outValue);
    }
}

// Handles are tested only if the table's own test answers 1; other answers go straight back. Flag
// 1 keeps selected handles and flag 2 unselected ones, so both together let no handle through. The
// outer handle of an end key lies on the key and is hit along with that point.
int CBezierFloatCtrl::HitTestKeys(std::vector<SKeyHit>& hits, double fromTime, double toTime, float fromValue,
                                  float toValue, int flags)
{
    const int answer =
        CStdFloatKeyTableCtrl<IBezFloatKey>::HitTestKeys(hits, fromTime, toTime, fromValue, toValue, flags);
    if (answer != 1)
        return answer;
    for (int i = 0; i < int(m_keys.size()); ++i) {
        const SBezierHandles handles = GetBezierHandles(i);
        const int32_t keyFlags = m_keys[i]->flags;
        const struct
        {
            int32_t bit;
            double time, value;
            int part;
        } sides[] = {{IKey::kInHandleSelected, handles.inTime, handles.inValue, 1},
                     {IKey::kOutHandleSelected, handles.outTime, handles.outValue, 2}};
        for (const auto& side : sides) {
            const bool selected = (keyFlags & side.bit) != 0;
            if (((flags & 1) && !selected) || ((flags & 2) && selected))
                continue;
            if (Inside(side.time, side.value, fromTime, toTime, fromValue, toValue))
                hits.push_back(SKeyHit{i, side.part});
        }
    }
    return 1;
}

// The part of a hit is a bit mask: 1 is the in handle, 2 the out handle, 3 both, and 0 changes no
// handle. Mode 0 sets the bits and mode 1 clears them; other modes are left to the table class.
void CBezierFloatCtrl::SelectKeys(int mode, const std::vector<SKeyHit>& hits)
{
    CStdFloatKeyTableCtrl<IBezFloatKey>::SelectKeys(mode, hits);
    if (mode != 0 && mode != 1)
        return;
    for (const SKeyHit& hit : hits) {
        if (!IsIndex(hit.index))
            continue;
        int32_t bits = 0;
        bits |= (hit.part & 1) ? IKey::kInHandleSelected : 0;
        bits |= (hit.part & 2) ? IKey::kOutHandleSelected : 0;
        if (mode == 0)
            m_keys[hit.index]->flags |= bits;
        else
            m_keys[hit.index]->flags &= ~bits;
    }
}

void CBezierFloatCtrl::OffsetKeyValues(const Reflection::CValue& delta, bool selectedOnly)
{
    const double amount = Reflection::CastValue<float>(delta);
    for (int i = 0; i < int(m_keys.size()); ++i) {
        const int32_t keyFlags = m_keys[i]->flags;
        const bool inSelected = (keyFlags & IKey::kInHandleSelected) != 0;
        const bool outSelected = (keyFlags & IKey::kOutHandleSelected) != 0;
        // A selected key needs no handle work, because its handles are computed from its value and
        // follow it when the keys are offset below.
        if ((keyFlags & IKey::kSelected) || !(inSelected || outSelected))
            continue;
        SBezierHandles handles = GetBezierHandles(i);
        if (!selectedOnly || inSelected)
            handles.inValue += amount;
        if (!selectedOnly || outSelected)
            handles.outValue += amount;
        SetBezierHandles(i, handles.inValue, handles.outValue, handles.inTime, handles.outTime);
    }
    CStdFloatKeyTableCtrl<IBezFloatKey>::OffsetKeyValues(delta, selectedOnly);
    // SetBezierHandles tells nobody about its changes, so dependents are told here, once handles
    // and keys have both been dealt with.
    NotifyDependents(kMessageValueChanged, true);
}

void CBezierFloatCtrl::TransformKeyTimes(const KeyTimeTransform& transform, int flags)
{
    if (m_keys.empty())
        return;
    if (flags & 2) {
        // Positions are noted by key object, not by index, so each key finds its own again even if
        // the move changes the order. Doubling all times takes a handle at 7, between keys at 4
        // and 10, to 14 between 8 and 20, and its length stays 6 / 12 = 0.5.
        std::map<const IBezFloatKey*, SBezierHandles> before;
        for (int i = 0; i < int(m_keys.size()); ++i)
            before[m_keys[i].get()] = GetBezierHandles(i);
        CStdFloatKeyTableCtrl<IBezFloatKey>::TransformKeyTimes(transform, flags);
        for (int i = 0; i < int(m_keys.size()); ++i) {
            const SBezierHandles& h = before[m_keys[i].get()];
            SetBezierHandles(i, h.inValue, h.outValue, transform(h.inTime), transform(h.outTime));
        }
        return;
    }
    CStdFloatKeyTableCtrl<IBezFloatKey>::TransformKeyTimes(transform, flags);
    // Without flag 2 the handles are read after the keys have moved, against the new intervals.
    // Only selected handles of unselected keys are mapped; those of a selected key are stored
    // relative to it and need no mapping of their own.
    for (int i = 0; i < int(m_keys.size()); ++i) {
        const int32_t keyFlags = m_keys[i]->flags;
        if (keyFlags & IKey::kSelected)
            continue;
        SBezierHandles h = GetBezierHandles(i);
        const bool moveIn = (keyFlags & IKey::kInHandleSelected) != 0;
        const bool moveOut = (keyFlags & IKey::kOutHandleSelected) != 0;
        if (!moveIn && !moveOut)
            continue;
        if (moveIn)
            h.inTime = transform(h.inTime);
        if (moveOut)
            h.outTime = transform(h.outTime);
        SetBezierHandles(i, h.inValue, h.outValue, h.inTime, h.outTime);
    }
}

} // namespace Scene
} // namespace Engine
