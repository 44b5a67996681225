// CStdController: the base of the float and bool controllers. A time first
// passes through the ease list, then the out-of-range rules pick the time at
// which the controller's own value is read.
//
// Sub-anims are numbered: the property pairs, then the ease curves, then the
// multiplier curves. The two lists are linked as references, the multiplier
// list first and the ease list second.
#pragma once

#include "engine/scene/Controller.h"

namespace Engine {
namespace Scene {

class CEaseCurveList;
class CMultCurveList;

class CStdController : public CController
{
public:
    CStdController();
    ~CStdController() override;

    // Gives an empty curve that has keys the identity mapping (0, 0) and
    // (100, 100), then appends it to the ease list. The controller itself is
    // refused.
    void AddEaseCurve(ControllerPtr curve) override;
    // The value at the eased time under the out-of-range rules.
    void GetValue(double time, Reflection::CValue& out) override;
    // Stores value at time itself (no ease mapping).
    void SetValue(double time, const Reflection::CValue& value, int flag) override;

    // The controller chunks, then the ease and multiplier lists as object
    // records (chunk 0x0C0B).
    bool Serialize(CArchive& archive, int version) override;
    int GetControllerCount() const override;
    AnimatablePtr GetSubAnim(int i) const override;
    void SetController(ControllerPtr controller, int i) override;
    void RemoveController(int i) override;
    CString GetSubAnimName(int i) const override;
    SAnimType GetSubAnimType(int i) const override;

    // The value at a time inside the range, without any rule.
    virtual void GetOwnValue(double time, Reflection::CValue& out) = 0;
    virtual void SetOwnValue(double time, const Reflection::CValue& value, int flag);
    // The tagged controllers' own out-of-range evaluation; nothing here.
    virtual void GetOutOfRangeValue(double time, Reflection::CValue& out);
    virtual double GetStartSlope();
    virtual double GetEndSlope();
    virtual double Ease(double time);
    // Types 4 and 6; gives no value here.
    virtual void GetExtrapolatedValue(const SKeyRange& range, double time, Reflection::CValue& out, int type);

    ref_ptr<CEaseCurveList> GetEaseList() const;
    ref_ptr<CMultCurveList> GetMultList() const;
    // Replace a list (as loading does), moving the reference link to it.
    void SetEaseList(ref_ptr<CEaseCurveList> list);
    void SetMultList(ref_ptr<CMultCurveList> list);

    // The time wrapped into [start, end] (t itself for an empty range).
    static double Cycle(const SKeyRange& range, double time);
    // Whole ranges between time and the nearer end (0 inside, 1 for an
    // empty range).
    static double Repeats(const SKeyRange& range, double time);

protected:
    // The ease curves in order, each at the time the one before gave.
    bool FindUnfoundLookup(uint64_t pass, SLookupCursor& cursor, SLookup& next) const override;

private:
    enum class ESubAnimList
    {
        Pairs,
        Ease,
        Mult,
        None
    };
    // Which list index i falls in, and the index within it.
    ESubAnimList Locate(int i, int& local) const;

    ref_ptr<CEaseCurveList> m_pEaseList;
    ref_ptr<CMultCurveList> m_pMultList;
    // Whether the class applies the out-of-range rules itself; -1 until the
    // first evaluation asks (the dynamic class is final only after
    // construction).
    int8_t m_appliesOwnRules = -1;
};

} // namespace Scene
} // namespace Engine
