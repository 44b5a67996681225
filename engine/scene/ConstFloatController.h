// CConstFloatController: the value of its first key at every time, without
// ease curves or out-of-range rules. It always keeps at least one key.
#pragma once

#include "engine/scene/LinearFloatCtrl.h"

namespace Engine {
namespace Scene {

class CConstFloatController : public CLinearFloatCtrl
{
public:
    // One key (0, 0).
    explicit CConstFloatController(IAnimatableTarget* target = nullptr);

    void GetValue(double time, Reflection::CValue& out) override;
    // Refused: answers -1 and frees the key.
    int AddKey(IKey* key) override;
    // Key times are never mapped.
    void TransformKeyTimes(const KeyTimeTransform& transform, int flags) override;
    // Deleting the last key leaves the key (0, 0).
    void DeleteKeys(int mode) override;
    void DeleteKey(int i) override;
    void DeleteKeysAt(double time) override;
    // A chunk without keys loads as the key (0, 0).
    void SerializeKeys(CArchive& archive) override;

private:
    void KeepOneKey();
};

} // namespace Scene
} // namespace Engine
