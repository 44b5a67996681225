// CNoiseFloatControl: a smooth pseudo-random float from the engine's
// one-dimensional noise, scaled by a strength (the animatable property
// "Strenght", as the files spell it), with an optional fade-in from time 0.
// The controller base applies the out-of-range rules around it; its range
// covers every practical time.
#pragma once

#include "engine/scene/ControllerTags.h"
#include "engine/scene/StdController.h"

namespace Engine {
namespace Scene {

class IAnimatableTarget;

class CNoiseFloatControl : public CStdController, public IFloatController
{
public:
    explicit CNoiseFloatControl(IAnimatableTarget* target = nullptr);

    CString GetName() const override;
    // The controller chunks and the noise chunk (no ease or multiplier list).
    bool Serialize(CArchive& archive, int version) override;
    // Always false: noise changes over time.
    bool IsConstant() const override;
    SKeyRange GetKeyRange(int flags) const override;
    void GetOwnValue(double time, Reflection::CValue& out) override;
    float NoiseAt(double time) const;

    float GetStrenght() { return m_strength; }
    void SetStrenght(float value) { m_strength = value; }

    // The noise chunk (0x01CE): five floats, the positive flag as one byte
    // and, from version 258 on, the offset. A chunk with another id throws
    // CException.
    void SerializeNoise(CArchive& archive);

    float m_phase = 1000.0f;
    float m_frequency = 1.0f;
    float m_strength = 10.0f;
    float m_fadeInTime = 0.0f;
    float m_reserved = 0.0f;
    float m_offset = 0.0f;
    bool m_bPositive = false;
};

} // namespace Scene
} // namespace Engine
