// CController: an animatable that gives a value of one type for a time, with
// the out-of-range rules for times before and after the range it covers.
//
// Out-of-range types: 0 hold the nearer end, 1 and 2 cycle, 3 ping-pong,
// 4 and 6 extrapolate (GetExtrapolatedValue), 5 and any other code give no
// value.
#pragma once

#include "engine/scene/Animatable.h"
#include "engine/scene/SceneTypes.h"

#include <cstdint>

namespace Engine {
namespace Scene {

// A key range in seconds; kTimeNone marks a missing end.
struct SKeyRange
{
    double start = kTimeNone;
    double end = kTimeNone;
};

class CController : public CAnimatable
{
public:
    // Out-of-range sides.
    static constexpr int kBefore = 1;
    static constexpr int kAfter = 2;

    CString GetName() const override;
    // The animatable chunk, then the out-of-range types (chunk 0x1080).
    bool Serialize(CArchive& archive, int version) override;

    // Appends an ease curve; nothing here.
    virtual void AddEaseCurve(ControllerPtr curve);
    // 1 for every controller; no value is scaled by it.
    virtual float GetMultiplier(double time);
    // The value type named by the class's IValueTypeAttribute. Throws
    // CException "Controller \"%s\" Value Type Attribute not Defined".
    virtual SAnimType GetValueType() const;
    virtual SKeyRange GetKeyRange(int flags) const;
    // Side kBefore or kAfter; other sides change nothing.
    virtual void SetOutOfRangeType(int type, int side);
    // -1 for another side.
    virtual int GetOutOfRangeType(int side) const;
    // Writes the value at time into out; out is left alone where there is none.
    virtual void GetValue(double time, Reflection::CValue& out) = 0;
    virtual void SetValue(double time, const Reflection::CValue& value, int flag) = 0;

    // GetValue and IsConstant as the evaluation asks them: once per
    // evaluation pass (for GetValueInPass, once per time asked in turn); a
    // controller reached again in the pass answers what it answered before.
    // Each opens a pass of its own when none is open. out must be empty.
    void GetValueInPass(double time, Reflection::CValue& out);
    bool IsConstantInPass() const;

private:
    int32_t m_outOfRangeBefore = 0;
    int32_t m_outOfRangeAfter = 0;
    // The last answers and the passes they were given in (0: none).
    uint64_t m_valuePass = 0;
    double m_valueTime = 0.0;
    Reflection::CValue m_value;
    mutable uint64_t m_constantPass = 0;
    mutable bool m_bConstant = false;
};

} // namespace Scene
} // namespace Engine
