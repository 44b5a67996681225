/*
 * Implements a table of float keys of class K on top of CStdController. The table owns its keys
 * and holds them in ascending time order, with duplicates allowed; code that adds a key or changes
 * a key's time must call SortKeys, because the range, neighbour and edge lookups rely on that
 * order. Evaluation arrives through GetOwnValue, or through GetOutOfRangeValue, where RangeValueAt
 * maps the time into the range before it calls ValueAt. Loading replaces the whole table once the
 * base class has read its own data.
 */
#include "engine/scene/StdFloatKeyTableCtrl.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/FloatKeys.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneTypes.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace Engine {
namespace Scene {

using Reflection::CastValue;
using Reflection::CValue;

namespace {

constexpr uint32_t kKeyChunkId = 0x1020;

} // namespace

template <class K> CString CStdFloatKeyTableCtrl<K>::GetName() const
{
    return CString("StdFloatKeyTableCtrl");
}

// Takes over the key in either case: one that is not a K is deleted at once, so the caller must
// not touch it after a null answer. A null key simply gives null.
template <class K> K* CStdFloatKeyTableCtrl<K>::Adopt(IKey* key)
{
    K* typed = dynamic_cast<K*>(key);
    if (!typed)
        delete key;
    return typed;
}

// A key already at this time is kept, and the stable sort puts the new one behind it. The returned
// pointer survives later sorts, which move the owning pointers and not the keys; the table remains
// the owner.
template <class K> IKey* CStdFloatKeyTableCtrl<K>::NewKey(double time, int flags)
{
    K* key = new K(time, flags);
    m_keys.emplace_back(key);
    SortKeys();
    return key;
}

template <class K> int CStdFloatKeyTableCtrl<K>::AddKey(IKey* key)
{
    K* typed = Adopt(key);
    if (!typed)
        return -1;
    m_keys.emplace_back(typed);
    SortKeys();
    // Searches by address, because FindKey would give the first of several keys with the same
    // time, which need not be the one added.
    for (int i = 0; i < int(m_keys.size()); ++i) {
        if (m_keys[i].get() == typed)
            return i;
    }
    return -1;
}

template <class K> void CStdFloatKeyTableCtrl<K>::SortKeys()
{
    // Times from a damaged file may be NaN: they go last, so that the order
    // stays strict and the sort well defined.
    std::stable_sort(m_keys.begin(), m_keys.end(), [](const std::unique_ptr<K>& a, const std::unique_ptr<K>& b) {
        // Two NaN times count as equal and keep their order: 3, NaN, 1 becomes 1, 3, NaN.
        return a->time < b->time || (!std::isnan(a->time) && std::isnan(b->time));
    });
}

// Compares times exactly and gives the first of several equal ones. NaN equals nothing, so it
// gives -1.
template <class K> int CStdFloatKeyTableCtrl<K>::FindKey(double time) const
{
    for (int i = 0; i < int(m_keys.size()); ++i) {
        if (m_keys[i]->time == time)
            return i;
    }
    return -1;
}

// A key exactly at time counts for both directions. With keys at 1, 4 and 9, time 5 gives 4 for
// direction 0 and 9 for direction 1. Past the table the nearest end answers: time 0 with direction
// 0 gives 1.
template <class K> bool CStdFloatKeyTableCtrl<K>::GetNeighbourKeyTime(double time, int direction, double& out) const
{
    out = 0.0;
    if (m_keys.empty())
        return false;
    // A single key answers for any direction, even one that is refused below.
    if (m_keys.size() == 1) {
        out = m_keys[0]->time;
        return true;
    }
    if (direction == 0) {
        out = m_keys.front()->time;
        for (auto key = m_keys.rbegin(); key != m_keys.rend(); ++key) {
            if ((*key)->time <= time) {
                out = (*key)->time;
                break;
            }
        }
        return true;
    }
    if (direction == 1) {
        out = m_keys.back()->time;
        for (const auto& key : m_keys) {
            if (key->time >= time) {
                out = key->time;
                break;
            }
        }
        return true;
    }
    return false;
}

// Removes duplicates at this time too. The remaining keys keep their order, so no sort is needed.
template <class K> void CStdFloatKeyTableCtrl<K>::DeleteKeysAt(double time)
{
    m_keys.erase(std::remove_if(m_keys.begin(), m_keys.end(),
                                [time](const std::unique_ptr<K>& key) { return key->time == time; }),
                 m_keys.end());
}

template <class K> bool CStdFloatKeyTableCtrl<K>::HasKeyAt(double time, int) const
{
    return FindKey(time) >= 0;
}

template <class K> void CStdFloatKeyTableCtrl<K>::SetKeyValue(int i, float value)
{
    if (IsIndex(i))
        m_keys[i]->value = value;
}

// The index may name another key afterwards: with times 1, 2 and 3, moving key 0 to time 5 makes
// it key 2.
template <class K> void CStdFloatKeyTableCtrl<K>::SetKeyTime(int i, double time)
{
    if (!IsIndex(i))
        return;
    m_keys[i]->time = time;
    SortKeys();
}

// Mode 0 empties the table and an odd mode removes the selected keys; other even modes change
// nothing.
template <class K> void CStdFloatKeyTableCtrl<K>::DeleteKeys(int mode)
{
    if (mode == 0) {
        m_keys.clear();
    } else if (mode & 1) {
        m_keys.erase(std::remove_if(m_keys.begin(), m_keys.end(),
                                    [](const std::unique_ptr<K>& key) { return (key->flags & IKey::kSelected) != 0; }),
                     m_keys.end());
    }
}

template <class K> void CStdFloatKeyTableCtrl<K>::DeleteKey(int i)
{
    if (IsIndex(i))
        m_keys.erase(m_keys.begin() + i);
}

// Returns 2 without testing when flag 0x20 is missing, else 1, even if nothing was hit. Earlier
// contents of hits are dropped in both cases.
template <class K> int CStdFloatKeyTableCtrl<K>::HitTestKeys(std::vector<SKeyHit>& hits, double fromTime, double toTime,
                                                             float fromValue, float toValue, int flags)
{
    hits.clear();
    if (!(flags & 0x20))
        return 2;
    // The value bounds may come in either order. The time bounds are used as given, so fromTime
    // must not exceed toTime.
    const float low = std::min(fromValue, toValue), high = std::max(fromValue, toValue);
    for (int i = 0; i < int(m_keys.size()); ++i) {
        const K& key = *m_keys[i];
        const bool selected = (key.flags & IKey::kSelected) != 0;
        // Flag 1 passes only selected keys and flag 2 only unselected ones; with both set no key
        // passes.
        if (((flags & 1) && !selected) || ((flags & 2) && selected))
            continue;
        if (fromTime <= key.time && key.time <= toTime && low <= key.value && key.value <= high) {
            hits.push_back(SKeyHit{i, 0});
            // Keys are walked in time order, so this keeps the earliest hit.
            if (flags & 0x40)
                break;
        }
    }
    return 1;
}

template <class K> bool CStdFloatKeyTableCtrl<K>::IsKeySelected(int i) const
{
    return IsIndex(i) && (m_keys[i]->flags & IKey::kSelected) != 0;
}

template <class K> void CStdFloatKeyTableCtrl<K>::SelectKey(int i, bool on)
{
    if (!IsIndex(i))
        return;
    if (on)
        m_keys[i]->flags |= IKey::kSelected;
    else
        m_keys[i]->flags &= ~IKey::kSelected;
}

// A mode with bit 2 clears the key and handle selection of the whole table and ignores hits.
// Otherwise mode 0 selects the hit keys and mode 1 deselects them.
template <class K> void CStdFloatKeyTableCtrl<K>::SelectKeys(int mode, const std::vector<SKeyHit>& hits)
{
    if (mode & 2) {
        for (auto& key : m_keys)
            key->flags &= ~(IKey::kSelected | IKey::kInHandleSelected | IKey::kOutHandleSelected);
        return;
    }
    if (mode != 0 && mode != 1)
        return;
    for (const SKeyHit& hit : hits) {
        // Hits on another part of a key leave its selection alone.
        if (hit.part == 0)
            SelectKey(hit.index, mode == 0);
    }
}

template <class K> void CStdFloatKeyTableCtrl<K>::OffsetKeyValues(const CValue& delta, bool selectedOnly)
{
    const float amount = CastValue<float>(delta);
    for (auto& key : m_keys) {
        if (!selectedOnly || (key->flags & IKey::kSelected))
            key->value += amount;
    }
}

// Flag 2 transforms every key and overrides the other flags. Flag 1 transforms the selected keys;
// with flag 4, an unselected key moves by the shift of the last selected key passed, and flag 8
// reverses the walk.
template <class K> void CStdFloatKeyTableCtrl<K>::TransformKeyTimes(const KeyTimeTransform& transform, int flags)
{
    if (m_keys.empty())
        return;
    if (flags & 2) {
        for (auto& key : m_keys)
            key->time = transform(key->time);
        SortKeys();
        return;
    }
    if (!(flags & 1))
        return;
    double shift = 0.0;
    bool moved = false;
    const int count = int(m_keys.size());
    // With keys at 1, 2, 3 and 4, the second selected and a transform that adds 5, flags 1 and 4
    // give 1, 7, 8, 9. Adding flag 8 gives 6, 7, 3, 4 before the sort.
    for (int k = 0; k < count; ++k) {
        K& key = *m_keys[(flags & 8) ? count - 1 - k : k];
        if (key.flags & IKey::kSelected) {
            const double old = key.time;
            key.time = transform(old);
            shift = key.time - old;
            moved = true;
        } else if (flags & 4) {
            key.time += shift;
        }
    }
    // Sorted after the loop, since a sort inside it would shuffle the indices being walked.
    // Without a selected key the shift stays 0 and the order holds.
    if (moved)
        SortKeys();
}

template <class K> SKeyRange CStdFloatKeyTableCtrl<K>::GetKeyRange(int) const
{
    if (m_keys.empty())
        return SKeyRange();
    return SKeyRange{m_keys.front()->time, m_keys.back()->time};
}

template <class K> float CStdFloatKeyTableCtrl<K>::ToKeyValue(const CValue& value) const
{
    return CastValue<float>(value);
}

template <class K> void CStdFloatKeyTableCtrl<K>::WriteKeyValue(CValue& out, float value, bool) const
{
    // An evaluation loop hands in the value it filled last time: write into
    // its float box in place (the box belongs to out, which is ours to change).
    using FloatBox = CValue::CInstanceBox<float>;
    const CValue::CInstanceBoxBase* box = out.GetBox();
    // The exact type is compared, so an out that is empty or holds another type goes through
    // Assign.
    if (box && typeid(*box) == typeid(FloatBox))
        const_cast<FloatBox*>(static_cast<const FloatBox*>(box))->Set(value);
    else
        out.Assign(value);
}

template <class K> void CStdFloatKeyTableCtrl<K>::GetOwnValue(double time, CValue& out)
{
    WriteKeyValue(out, ValueAt(time), false);
}

template <class K> void CStdFloatKeyTableCtrl<K>::SetOwnValue(double time, const CValue& value, int)
{
    // A key at a non-finite time has no place in the table: NaN finds no
    // key (not even the one just made) and an infinite one turns every
    // interpolation towards it into NaN.
    if (!std::isfinite(time))
        return;
    // Converted before the table is touched, so a conversion that throws leaves no new key behind.
    const float stored = ToKeyValue(value);
    const int i = FindKey(time);
    K* key = i >= 0 ? m_keys[size_t(i)].get() : static_cast<K*>(NewKey(time, 0));
    key->value = stored;
    NotifyDependents(kMessageValueChanged, true);
}

template <class K> void CStdFloatKeyTableCtrl<K>::GetOutOfRangeValue(double time, CValue& out)
{
    WriteKeyValue(out, RangeValueAt(time), true);
}

// Needs at least one key, as does FirstKeyValueAtEdge.
template <class K> float CStdFloatKeyTableCtrl<K>::ValueAtEdge(bool first) const
{
    return ValueAt(first ? m_keys.front()->time : m_keys.back()->time);
}

template <class K> float CStdFloatKeyTableCtrl<K>::FirstKeyValueAtEdge(bool first) const
{
    if (first)
        return m_keys.front()->value;
    // Steps back to the first key that shares the last time: with times 1, 5, 5, 5 it goes from
    // index 3 to index 1.
    size_t last = m_keys.size() - 1;
    while (last > 0 && m_keys[last - 1]->time == m_keys[last]->time)
        --last;
    return m_keys[last]->value;
}

template <class K> float CStdFloatKeyTableCtrl<K>::RangeValueAt(double time)
{
    // Qualified calls: the table's own range and the stored types, without
    // a virtual call on every evaluation.
    const SKeyRange range = CStdFloatKeyTableCtrl<K>::GetKeyRange(1);
    const int type = CController::GetOutOfRangeType(range.start >= time ? kBefore : kAfter);
    // A single key has equal ends, so it is read directly and the divisions below never see a zero
    // length.
    if ((range.start == kTimeNone && range.end == kTimeNone) || range.start == range.end)
        return ValueAt(time);
    const bool before = time <= range.start;
    if (before || time >= range.end) {
        // Both ends exist here: the table has keys.
        const double edge = before ? range.start : range.end;
        if (type == 0)
            return ValueAtEdge(before);
        // Type 6 goes on at slope 1: an edge value of 3 at time 5 gives 5 at time 7. Type 4 does
        // the same with the slope at that end.
        if (type == 6)
            return float(double(ValueAtEdge(before)) - edge + time);
        if (type == 4)
            return float(double(ValueAtEdge(before)) + (before ? GetStartSlope() : GetEndSlope()) * (time - edge));
    }
    if (type == 0)
        return ValueAt(time);
    const double length = range.end - range.start;
    const double offset = time - range.start;
    double repeats = 0.0;
    double sample = 0.0;
    if (type == 3) {
        // One period runs forward and back, so it is twice the length. With the range 2 to 5, time
        // 9 has offset 7 and rest 1, giving 3; time 6 has rest 4, giving 2 + 6 - 4 = 4.
        repeats = std::floor(offset / (2.0 * length));
        const double rest = offset - repeats * 2.0 * length;
        sample = rest < length ? range.start + rest : range.start + 2.0 * length - rest;
    } else {
        // floor rounds down for negative offsets too, so times before the start need no case of
        // their own: with the range 2 to 5, time 1 gives -1 repeats and sample 4. Inside the range
        // repeats is 0 and the sample is the time itself.
        repeats = std::floor(offset / length);
        sample = range.start + offset - repeats * length;
    }
    const float value = ValueAt(sample);
    // Each repeat adds the rise over the range. With edge values 10 and 16, two repeats add 12,
    // and -1 repeat takes 6 away.
    if (type == 5)
        return float(double(value) + repeats * double(ValueAtEdge(false) - ValueAtEdge(true)));
    return value;
}

template <class K> void CStdFloatKeyTableCtrl<K>::SerializeKeys(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.BeginChunk(kKeyChunkId, 1);
        archive.WriteInt32(int32_t(m_keys.size()));
        for (auto& key : m_keys)
            key->Serialize(archive);
        archive.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = archive.ReadChunkHeader();
    // Tested before the table is cleared, so a wrong chunk leaves the present keys in place.
    if (header.id != kKeyChunkId)
        throw CException(FormatString("CStdFloatKeyTableCtrl::SerializeKeys : FAILED : chunk 0x%x is not a key table",
                                      unsigned(header.id)));
    // Not the virtual DeleteKeys: a table that keeps a key of its own must
    // not keep it in front of the loaded ones.
    m_keys.clear();
    const int32_t count = archive.ReadInt32();
    // Refuses a negative count, or one the rest of the stream cannot hold at 16 bytes a key,
    // before any key is made.
    CheckCount(archive, count, 16);
    for (int32_t i = 0; i < count; ++i) {
        // Held by the unique_ptr until it is fully read, so a key whose data fails is freed and
        // does not enter the table.
        std::unique_ptr<K> key(new K);
        key->Serialize(archive);
        m_keys.push_back(std::move(key));
    }
    // The order in the file is not relied on; one sort at the end restores the order the lookups
    // need.
    SortKeys();
}

// The base data comes first in both directions, and the key table is skipped if the base reports
// failure.
template <class K> bool CStdFloatKeyTableCtrl<K>::Serialize(CArchive& archive, int version)
{
    if (!CStdController::Serialize(archive, version))
        return false;
    SerializeKeys(archive);
    return true;
}

// The member bodies live in this .cpp, so a table for another key class needs its own
// instantiation here to link.
template class CStdFloatKeyTableCtrl<ILinFloatKey>;
template class CStdFloatKeyTableCtrl<IBoolFloatKey>;
template class CStdFloatKeyTableCtrl<IBezFloatKey>;

} // namespace Scene
} // namespace Engine
