// CStdFloatKeyTableCtrl<K>: a standard controller over a table of keys of
// type K (ILinFloatKey, IBoolFloatKey or IBezFloatKey), sorted by time. It
// owns its keys, applies the out-of-range rules itself around the value the
// concrete controller computes between keys (ValueAt), and implements the
// key editing operations of the animatable's key interface.
//
// Instantiated for the three key types in StdFloatKeyTableCtrl.cpp.
#pragma once

#include "engine/scene/KeyControl.h"
#include "engine/scene/StdController.h"

#include <memory>
#include <vector>

namespace Engine {
namespace Scene {

template <class K> class CStdFloatKeyTableCtrl : public CStdController, public IKeyControl
{
public:
    using Key = K;

    CString GetName() const override;
    // The standard controller chunks, then the key chunks.
    bool Serialize(CArchive& archive, int version) override;

    IKey* NewKey(double time, int flags) override;
    int GetKeyCount() const override { return int(m_keys.size()); }
    // A bad index answers 0 or null (and is ignored by the editing operations).
    double GetKeyTime(int i) const override { return IsIndex(i) ? m_keys[i]->time : 0.0; }
    IKey* GetKey(int i) const override { return GetTypedKey(i); }
    K* GetTypedKey(int i) const { return IsIndex(i) ? m_keys[i].get() : nullptr; }
    // The first key at exactly that time, or -1.
    int FindKey(double time) const override;
    // Direction 0: the last key at or before time (else the first key);
    // direction 1: the first key at or after time (else the last key).
    bool GetNeighbourKeyTime(double time, int direction, double& out) const override;
    void DeleteKeysAt(double time) override;
    bool HasKeyAt(double time, int unused) const override;
    void SetKeyValue(int i, float value) override;
    void SetKeyTime(int i, double time) override;
    // Mode 0 every key, a mode with bit 0 the selected keys.
    void DeleteKeys(int mode) override;
    void DeleteKey(int i) override;
    // Flags: 1 selected keys only, 2 unselected only, 0x20 required (else 2
    // is answered), 0x40 the first hit only.
    int HitTestKeys(std::vector<SKeyHit>& hits, double fromTime, double toTime, float fromValue, float toValue,
                    int flags) override;
    bool IsKeySelected(int i) const override;
    void SelectKey(int i, bool on) override;
    void SelectKeys(int mode, const std::vector<SKeyHit>& hits) override;
    void OffsetKeyValues(const Reflection::CValue& delta, bool selectedOnly) override;
    // Flags: 2 every key; else 1 the selected keys, 4 unselected ones follow
    // the last move, 8 from the last key to the first.
    void TransformKeyTimes(const KeyTimeTransform& transform, int flags) override;
    SKeyRange GetKeyRange(int flags) const override;

    // Takes ownership; answers the key's index after sorting.
    int AddKey(IKey* key) override;
    // Stable, so that keys of equal times keep their order.
    void SortKeys() override;

    void GetOwnValue(double time, Reflection::CValue& out) override;
    // A key at time (made when there is none) takes the value; sends 16.
    void SetOwnValue(double time, const Reflection::CValue& value, int flag) override;
    void GetOutOfRangeValue(double time, Reflection::CValue& out) override;

    // The value between keys, without any rule: V(t).
    virtual float ValueAt(double time) const = 0;
    // V at the first (or last) key's time; the out-of-range rules read it
    // often, and a class can answer it without a search.
    virtual float ValueAtEdge(bool first) const;
    // The key chunk (0x1020): count and records. Loading replaces the keys
    // and sorts them. A chunk with another id throws CException.
    virtual void SerializeKeys(CArchive& archive);

protected:
    bool IsIndex(int i) const { return i >= 0 && i < int(m_keys.size()); }
    // The value of the first key of the first (or last) time: V there for
    // the step and linear tables.
    float FirstKeyValueAtEdge(bool first) const;
    // Deletes a key that does not fit the table and answers null.
    static K* Adopt(IKey* key);
    // What a value becomes as a key value, and what a key value becomes as
    // the controller's value inside (own) and outside (range) the rules.
    virtual float ToKeyValue(const Reflection::CValue& value) const;
    // Written with CValue::Assign, which reuses a box of the same type.
    virtual void WriteKeyValue(Reflection::CValue& out, float value, bool outOfRange) const;
    // The value under the out-of-range rules (before any conversion).
    float RangeValueAt(double time);

    std::vector<std::unique_ptr<K>> m_keys;
};

} // namespace Scene
} // namespace Engine
