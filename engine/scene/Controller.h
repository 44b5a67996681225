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
#include <unordered_map>
#include <utility>
#include <vector>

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
    // evaluation pass (for GetValueInPass, once per time asked); a controller
    // reached again in the pass answers what it answered before. Each opens a
    // pass of its own when none is open. Neither recurses down the curves and
    // components it asks, however long their chain. out must be empty.
    // GetValueInPass throws CException, naming the controller, when the
    // lookup would take the pass past the work it may do (CEvaluationPass).
    void GetValueInPass(double time, Reflection::CValue& out);
    bool IsConstantInPass() const;
    // The value found for time in pass (empty while it is being found, or
    // when there is none); null when the controller was not asked at time.
    const Reflection::CValue* FoundValue(uint64_t pass, double time) const;
    // The controllers of the document this one was read from, which bound
    // the work of an evaluation that asks it (CEvaluationPass); 0 for a
    // controller made in code. The scene reader sets it.
    uint32_t GetDocumentControllers() const { return m_documentControllers; }
    void SetDocumentControllers(uint32_t controllers) { m_documentControllers = controllers; }

protected:
    // A lookup that GetValue at time makes of another controller.
    struct SLookup
    {
        CController* controller = nullptr;
        double time = 0.0;
    };
    // Where the search for the lookups of one GetValue stands: the lookups
    // before index are found, and time is what they made of the time asked
    // (an ease list's time so far). A list of many curves is walked once.
    struct SLookupCursor
    {
        int index = 0;
        double time = 0.0;
    };
    // The first lookup GetValue at the cursor's time would make that pass
    // has not seen yet, from the cursor on, which it moves up to that
    // lookup (nothing here: this class asks no other controller).
    virtual bool FindUnfoundLookup(uint64_t pass, SLookupCursor& cursor, SLookup& next) const;

private:
    struct SFound
    {
        double time;
        Reflection::CValue value;
    };
    // Notes a lookup at time as begun in pass.
    void BeginLookup(uint64_t pass, double time);
    // The value noted for time in the pass m_foundPass, or null.
    const SFound* FindFound(double time) const;
    SFound* FindFound(double time) { return const_cast<SFound*>(std::as_const(*this).FindFound(time)); }
    // Finds the value at time, and first, without recursion, each value it
    // needs from the controllers it asks.
    void LookUp(uint64_t pass, double time);
    void FindConstancy(uint64_t pass) const;

    int32_t m_outOfRangeBefore = 0;
    int32_t m_outOfRangeAfter = 0;
    // The values found in the pass m_foundPass (0: none). A curve shared by
    // many objects, each easing it by a delay of its own, is asked at as
    // many times: past a few, the times are indexed by their keys.
    uint64_t m_foundPass = 0;
    std::vector<SFound> m_found;
    std::unordered_map<uint64_t, size_t> m_foundIndex;
    mutable uint64_t m_constantPass = 0;
    mutable bool m_bConstant = false;
    uint32_t m_documentControllers = 0;
};

} // namespace Scene
} // namespace Engine
