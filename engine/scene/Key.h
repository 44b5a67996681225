// IKey: the base record of the keys of a key table, and the entry of a key
// hit list. Tables own their keys and free them through the virtual
// destructor.
#pragma once

#include <cstdint>

namespace Engine {
class CArchive;

namespace Scene {

class IKey
{
public:
    // Bits of flags.
    static constexpr int32_t kSelected = 0x1;
    static constexpr int32_t kInHandleSelected = 0x20;
    static constexpr int32_t kOutHandleSelected = 0x40;

    IKey() = default;
    IKey(double t, int32_t f) : time(t), flags(f) {}
    virtual ~IKey() = default;
    // The key's record in a key-table chunk, by the archive's direction.
    virtual void Serialize(CArchive& archive) = 0;

    double time = 0.0;
    int32_t flags = 0;
};

// One entry of a hit list: a key index and the part hit (0 the key,
// 1 its in-handle, 2 its out-handle).
struct SKeyHit
{
    int32_t index = 0;
    int32_t part = 0;
    bool operator==(const SKeyHit& other) const { return index == other.index && part == other.part; }
};

} // namespace Scene
} // namespace Engine
