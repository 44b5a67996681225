// CAnimatable: an object whose reflected properties are driven by
// controllers. It keeps one {property, controller} pair per reflected
// property of its registered class; evaluating writes each controller's value
// at a time into its property through reflection, recording reads the
// properties back into the controllers.
//
// Process-wide state: the object counter (IDs from 1001) and the
// forced-evaluation flag, under which every controller counts as changing
// over time. Both are unguarded; everything runs on the main thread.
#pragma once

#include "engine/reflection/Value.h"
#include "engine/scene/Key.h"
#include "engine/scene/ReflectionAnimObject.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {
namespace Reflection {
class CPropertyInfo;
class CTypeInfo;
} // namespace Reflection

namespace Scene {

class CController;

// The value type of a sub-anim; valid false where there is none.
struct SAnimType
{
    Reflection::CTypeInfo* type = nullptr;
    bool valid = false;
};

// Maps a key time to a new time (key editing).
using KeyTimeTransform = std::function<double(double)>;

class CAnimatable : public IReflectionAnimObject
{
public:
    using ControllerPtr = ref_ptr<CController>;
    using AnimatablePtr = ref_ptr<CAnimatable>;

    // Bits of the flags word.
    static constexpr int32_t kFlagDirty = 0x1;
    static constexpr int32_t kFlagHold = 0x4;
    static constexpr uint32_t kFirstObjectId = 1001;

    // Takes the next object ID; the target value starts empty.
    CAnimatable();
    // Tells the dependents (18, not passed on) and releases the controllers.
    ~CAnimatable() override;

    // Message 16 marks the object dirty and, while the hold bit is set,
    // stops the broadcast here.
    int OnNotify(Ptr sender, int message) override;
    // Unlinks everything, then releases every controller and empties the
    // property list.
    void ReleaseControllers() override;

    // The name of the target object, when the target value holds another
    // animation object; empty otherwise (and for a target that leads back
    // here, which would recurse without end).
    CString GetName() const override;
    // The object's record in a scene file.
    bool Serialize(CArchive& archive, int version) override;

    virtual ControllerPtr GetController(int i) const;
    // Replaces the controller of pair i; the reference array is not touched.
    virtual void SetController(ControllerPtr controller, int i);
    // One pair per reflected property of the class, without controllers,
    // then Record(0, true).
    virtual void RebuildProperties();
    // Evaluates the extra sub-anims, then writes every changing controller's
    // value at time into its property. Once per evaluation pass: an object
    // reached again in the same pass is left as it is (CEvaluationPass). The
    // sub-anims below are walked here, not through their own Evaluate.
    virtual void Evaluate(double time);
    // Releases the controller of pair i (unlinking it) and empties the pair.
    virtual void RemoveController(int i);
    virtual int GetControllerCount() const;
    virtual AnimatablePtr GetSubAnim(int i) const;
    virtual CString GetSubAnimName(int i) const;
    virtual Reflection::CPropertyInfo* GetProperty(int i) const;
    // The registered name of the object's class without its namespace.
    virtual CString GetClassName() const;
    virtual SAnimType GetSubAnimType(int i) const;
    // False as soon as a controller changes over time, under the forced
    // flag, or with more than one key.
    virtual bool IsConstant() const;
    // Stores the properties' current values into the controllers at time:
    // as values (absolute) or as a shift of the whole curve (relative).
    // Sends 16 afterwards. Always true.
    virtual bool Record(double time, bool absolute);

    // The key interface; key tables implement it.
    virtual IKey* NewKey(double time, int flags);
    virtual int GetSelectedKeyCount() const;
    virtual int GetKeyCount() const;
    virtual double GetKeyTime(int i) const;
    virtual IKey* GetKey(int i) const;
    // The first selected key after i, or -1.
    virtual int GetNextSelectedKey(int i) const;
    virtual int FindKey(double time) const;
    virtual bool GetNeighbourKeyTime(double time, int direction, double& out) const;
    virtual void DeleteKeysAt(double time);
    virtual bool HasKeyAt(double time, int unused) const;
    virtual void SetKeyValue(int i, float value);
    virtual void SetKeyTime(int i, double time);
    virtual void DeleteKeys(int mode);
    virtual void DeleteKey(int i);
    // 2 (and an empty list) where there is nothing to hit.
    virtual int HitTestKeys(std::vector<SKeyHit>& hits, double fromTime, double toTime, float fromValue, float toValue,
                            int flags);
    virtual bool IsKeySelected(int i) const;
    virtual void SelectKey(int i, bool on);
    virtual void SelectKeys(int mode, const std::vector<SKeyHit>& hits);
    virtual void OffsetKeyValues(const Reflection::CValue& delta, bool selectedOnly);
    virtual void TransformKeyTimes(const KeyTimeTransform& transform, int flags);
    virtual void SnapKeyValues(bool selectedOnly);

    // Links a live controller (as reference 0) and appends the pair.
    void AddProperty(ControllerPtr controller, Reflection::CPropertyInfo* property);
    int IndexOfProperty(const Reflection::CPropertyInfo* property) const;
    // RemoveController(i), SetController, and a link at index i. True.
    bool ReplaceController(int i, ControllerPtr controller);
    // The first sub-anim (or, with pairsOnly, pair) of that name, else -1.
    int IndexOfSubAnimName(const char* name, bool pairsOnly = false) const;
    // Gives every pair the default controller of its value type, then
    // Record(0, true). Throws CException "Can't find default controller for
    // type '%s'" for a value type without one.
    void CreateDefaultControllers();
    int GetPairCount() const { return int(m_properties.size()); }

    const Reflection::CValue& GetTargetValue() const { return m_targetValue; }
    void SetTargetValue(const Reflection::CValue& value) { m_targetValue = value; }
    int32_t GetFlags() const { return m_flags; }
    void SetFlags(int32_t flags) { m_flags = flags; }
    bool IsDirty() const { return (m_flags & kFlagDirty) != 0; }
    uint32_t GetObjectId() const { return m_objectId; }
    void SetObjectId(uint32_t id);
    bool IsStored() const { return m_bStored; }
    void SetStored(bool stored) { m_bStored = stored; }

    static uint32_t GetObjectCounter();
    static void SetObjectCounter(uint32_t value);
    // The highest ID a live animatable holds, leaving out one object (null:
    // none); 0 when there is none. A counter above it gives no live ID again.
    static uint32_t GetHighestLiveObjectId(const CAnimatable* except);
    static bool IsForcedEvaluation();
    static void SetForcedEvaluation(bool forced);

private:
    // Writes every changing controller's value at time into its property.
    void EvaluatePairs(double time);

    struct SPropertyPair
    {
        Reflection::CPropertyInfo* property = nullptr;
        ControllerPtr controller;
    };

    bool m_bStored = true;
    Reflection::CValue m_targetValue;
    int32_t m_flags = 0;
    uint32_t m_objectId;
    std::vector<SPropertyPair> m_properties;
    // The evaluation pass that last evaluated the object; 0 for none.
    uint64_t m_evaluatedIn = 0;
};

// Sets the forced-evaluation flag for a scope and puts back what it was,
// also when an evaluation throws.
class CForcedEvaluationScope
{
public:
    CForcedEvaluationScope() : m_bPrevious(CAnimatable::IsForcedEvaluation())
    {
        CAnimatable::SetForcedEvaluation(true);
    }
    ~CForcedEvaluationScope() { CAnimatable::SetForcedEvaluation(m_bPrevious); }
    CForcedEvaluationScope(const CForcedEvaluationScope&) = delete;
    CForcedEvaluationScope& operator=(const CForcedEvaluationScope&) = delete;

private:
    bool m_bPrevious;
};

} // namespace Scene
} // namespace Engine
