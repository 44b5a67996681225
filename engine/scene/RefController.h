// CRefController<Owner, V>: the base of the compound controllers, which
// animate a value of several float components (a vector, a rotation, a
// colour) with one float controller per component. The components are the
// class's reflected properties and the controller is its own target, so its
// property pairs hold the component controllers.
//
// A value operation holds the component changes back (hold bit) and
// announces them once at its end with one message 16.
#pragma once

#include "engine/reflection/CastValue.h"
#include "engine/reflection/PropertyInfo.h"
#include "engine/scene/Controller.h"
#include "engine/scene/SceneTypes.h"

namespace Engine {
namespace Scene {

// Sets the hold bit and clears the dirty bit for one value operation.
// Finish announces a change that arrived meanwhile; leaving without Finish
// (a conversion that threw) puts the flags back as they were.
class CHoldScope
{
public:
    explicit CHoldScope(CAnimatable& object) : m_object(object), m_saved(object.GetFlags())
    {
        object.SetFlags((m_saved | CAnimatable::kFlagHold) & ~CAnimatable::kFlagDirty);
    }
    ~CHoldScope()
    {
        if (!m_bFinished)
            m_object.SetFlags(m_saved);
    }
    CHoldScope(const CHoldScope&) = delete;
    CHoldScope& operator=(const CHoldScope&) = delete;

    void Finish()
    {
        m_bFinished = true;
        const int32_t flags = m_object.GetFlags() & ~CAnimatable::kFlagHold;
        m_object.SetFlags(flags & ~CAnimatable::kFlagDirty);
        if (flags & CAnimatable::kFlagDirty)
            m_object.NotifyDependents(kMessageValueChanged, true);
    }

private:
    CAnimatable& m_object;
    int32_t m_saved;
    bool m_bFinished = false;
};

template <class Owner, class V> class CRefController : public CController
{
public:
    virtual V GetTypedValue() = 0;
    virtual void SetTypedValue(const V& value) = 0;

    // False as soon as one component changes over time.
    bool IsConstant() const override
    {
        for (int i = 0; i < GetPairCount(); ++i) {
            ControllerPtr component = GetController(i);
            if (component.IsValid() && !component->IsConstantInPass())
                return false;
        }
        return true;
    }

    void GetValue(double time, Reflection::CValue& out) override
    {
        CHoldScope hold(*this);
        for (int i = 0; i < GetPairCount(); ++i) {
            ControllerPtr component = GetController(i);
            Reflection::CPropertyInfo* property = GetProperty(i);
            if (!component.IsValid() || component->IsConstantInPass() || !property || !property->GetSetter())
                continue;
            Reflection::CValue value;
            component->GetValueInPass(time, value);
            if (!value.IsEmpty())
                property->SetValue(GetTargetValue(), value);
        }
        out = Reflection::CValue(GetTypedValue());
        hold.Finish();
    }

    void SetValue(double time, const Reflection::CValue& value, int) override
    {
        CHoldScope hold(*this);
        SetTypedValue(Reflection::CastValue<V>(value));
        StoreComponents(
            [time](CController& component, const Reflection::CValue& part) { component.SetValue(time, part, 1); });
        hold.Finish();
    }

    // Shifts each component's curve by the matching component of delta.
    void OffsetKeyValues(const Reflection::CValue& delta, bool selectedOnly) override
    {
        const V saved = GetTypedValue();
        SetTypedValue(Reflection::CastValue<V>(delta));
        StoreComponents([selectedOnly](CController& component, const Reflection::CValue& part) {
            component.OffsetKeyValues(part, selectedOnly);
        });
        SetTypedValue(saved);
    }

protected:
    // The components GetValue asks, each at time.
    bool FindUnfoundLookup(uint64_t pass, SLookupCursor& cursor, SLookup& next) const override
    {
        for (; cursor.index < GetPairCount(); ++cursor.index) {
            ControllerPtr component = GetController(cursor.index);
            Reflection::CPropertyInfo* property = GetProperty(cursor.index);
            if (!component.IsValid() || component->IsConstantInPass() || !property || !property->GetSetter())
                continue;
            if (!component->FoundValue(pass, cursor.time)) {
                next = SLookup{component.get_raw(), cursor.time};
                return true;
            }
        }
        return false;
    }

    // The controller becomes its own target, one pair per component, each
    // with the default float controller.
    void BuildComponents()
    {
        SetTargetValue(Reflection::CValue(static_cast<Owner*>(this)));
        RebuildProperties();
        CreateDefaultControllers();
    }

    // Hands each component's current value to its controller.
    template <class F> void StoreComponents(const F& store)
    {
        for (int i = 0; i < GetPairCount(); ++i) {
            ControllerPtr component = GetController(i);
            Reflection::CPropertyInfo* property = GetProperty(i);
            if (!component.IsValid() || !property || !property->GetGetter())
                continue;
            Reflection::CValue part;
            property->GetValue(part, GetTargetValue());
            if (!part.IsEmpty())
                store(*component, part);
        }
    }
};

} // namespace Scene
} // namespace Engine
