// The key records of the float key tables: a value key (linear and step
// tables), a bool key kept as a float (0 false, 1 true) and a Bezier key with
// a tangent, a handle length and a type on each side. Each reads and writes
// its own record of a key-table chunk (16 bytes; 40 for a Bezier key, whose
// stored order differs from the field order).
#pragma once

#include "engine/scene/Key.h"

namespace Engine {
namespace Scene {

class ILinFloatKey : public IKey
{
public:
    using IKey::IKey;
    void Serialize(CArchive& archive) override;

    float value = 0.0f;
};

class IBoolFloatKey : public IKey
{
public:
    using IKey::IKey;
    void Serialize(CArchive& archive) override;

    float value = 0.0f;
};

class IBezFloatKey : public IKey
{
public:
    // Handle types.
    static constexpr int32_t kHandleFree = 0;
    static constexpr int32_t kHandleStraight = 1;
    static constexpr int32_t kHandleStep = 2; // out side only
    // The length of a new key's handles: four digits, not 1/3.
    static constexpr float kDefaultLength = 0.3333f;

    using IKey::IKey;
    void Serialize(CArchive& archive) override;

    float inTangent = 0.0f;
    float outTangent = 0.0f;
    float value = 0.0f;
    float inLength = kDefaultLength;
    float outLength = kDefaultLength;
    int32_t inType = kHandleFree;
    int32_t outType = kHandleFree;
};

} // namespace Scene
} // namespace Engine
