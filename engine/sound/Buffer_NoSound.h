// The silent driver's voice: plays nothing, always reports itself stopped at
// position 0 with its fade finished, and keeps the default play parameters.
#pragma once

#include "engine/sound/Buffer.h"

namespace Engine::Sound::SoundDriver_NoSound {

class CBuffer_NoSound : public CBuffer
{
public:
    void SetPosition(uint32_t /*frame*/) override {}
    bool Play(CSamplePlayParams /*params*/) override { return true; }
    bool Stop() override { return true; }
    bool IsCreated() override { return true; }
    bool IsLoaded() override { return true; }
    int32_t IsStopped() override { return 1; }
    void Refill() override {}
    void Release() override {}
    int32_t GetPosition() override { return 0; }
    void SetFadeCurve(FadeCurve /*curve*/) override {}
    bool SetVolume(float /*volume*/) override { return true; }
    bool SetPan(float /*pan*/) override { return true; }
    bool SetFrequency(float /*ratio*/) override { return true; }
    void FadeOut(float /*seconds*/, bool /*stopAtEnd*/) override {}
    void FadeIn(float /*seconds*/) override {}
    void SetFadeLevel(float /*level*/) override {}
    float GetVolumeFactor2() override { return 0.0f; }
    void SetVolumeFactor1(float /*factor*/) override {}
    void SetVolumeFactor2(float /*factor*/) override {}
    bool IsFadeFinished() override { return true; }
};

} // namespace Engine::Sound::SoundDriver_NoSound
