/*
 * Builds the two step controllers and gives the bool one its conversions between values and float
 * keys, along with the two bulk edits of key values. The lookup of the key in force comes from the
 * inherited table.
 */
#include "engine/reflection/CastValue.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/StepBoolCtrl.h"
#include "engine/scene/StepFloatCtrl.h"

#include <algorithm>

namespace Engine {
namespace Scene {

using Reflection::CastValue;
using Reflection::CValue;
using Reflection::GetType;

CStepFloatCtrl::CStepFloatCtrl(IAnimatableTarget*) {}

CStepBoolCtrl::CStepBoolCtrl(IAnimatableTarget*) {}

float CStepBoolCtrl::ToKeyValue(const CValue& value) const
{
    if (value.GetType() == GetType<bool>())
        return CastValue<bool>(value) ? 1.0f : 0.0f;
    // Not clamped, so a key can hold a float such as 0.3.
    return CastValue<float>(value);
}

void CStepBoolCtrl::WriteKeyValue(CValue& out, float value, bool outOfRange) const
{
    // A key of 0.3 reads false inside the range but true outside it.
    out.Assign(outOfRange ? value != 0.0f : value > 0.5f);
}

void CStepBoolCtrl::OffsetKeyValues(const CValue& delta, bool selectedOnly)
{
    const bool isBool = delta.GetType() == GetType<bool>();
    if (!isBool && delta.GetType() != GetType<float>())
        return;
    const float amount = isBool ? (CastValue<bool>(delta) ? 1.0f : 0.0f) : CastValue<float>(delta);
    for (auto& key : m_keys) {
        if (selectedOnly && !(key->flags & IKey::kSelected))
            continue;
        // Two true offsets take a key from 0 to 2; SnapKeyValues brings it back to 1.
        key->value += amount;
        if (!isBool)
            key->value = std::min(1.0f, std::max(0.0f, key->value));
    }
}

void CStepBoolCtrl::SnapKeyValues(bool selectedOnly)
{
    for (auto& key : m_keys) {
        if (!selectedOnly || (key->flags & IKey::kSelected))
            key->value = key->value >= 0.5f ? 1.0f : 0.0f;
    }
}

} // namespace Scene
} // namespace Engine
