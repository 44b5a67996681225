// One voice of a sample, as every sound driver hands it out. A sample owns
// its voices; callers reach them through CSample::GetBuffer, e.g. to fade the
// music's voice 0.
#pragma once

#include "engine/sound/SamplePlayParams.h"

#include <cstdint>

namespace Engine::Sound {

class CBuffer
{
public:
    // Maps a fade level (0..1) to a volume factor.
    using FadeCurve = float (*)(float level);

    virtual ~CBuffer() = default;

    virtual void SetPosition(uint32_t frame) = 0;
    virtual bool Play(CSamplePlayParams params) = 0;
    virtual bool Stop() = 0;
    // The device buffer exists.
    virtual bool IsCreated() = 0;
    virtual bool IsLoaded() = 0;
    // 1 when the voice is not playing, else 0.
    virtual int32_t IsStopped() = 0;
    // Streams the next segment in; runs on the driver's worker under its lock.
    virtual void Refill() = 0;
    virtual void Release() = 0;
    // Play position in frames.
    virtual int32_t GetPosition() = 0;
    // A null curve uses the fade level itself.
    virtual void SetFadeCurve(FadeCurve curve) = 0;
    virtual bool SetVolume(float volume) = 0;
    virtual bool SetPan(float pan) = 0;
    virtual bool SetFrequency(float ratio) = 0;
    virtual void FadeOut(float seconds, bool stopAtEnd) = 0;
    virtual void FadeIn(float seconds) = 0;
    // Clamped to 0..1.
    virtual void SetFadeLevel(float level) = 0;
    virtual float GetVolumeFactor2() = 0;
    virtual void SetVolumeFactor1(float factor) = 0;
    virtual void SetVolumeFactor2(float factor) = 0;
    // No fade is running.
    virtual bool IsFadeFinished() = 0;

    // The parameters of the voice's current (or last) play; the sound manager
    // re-applies their volume when a group volume changes.
    const CSamplePlayParams& GetPlayParams() const { return m_params; }

protected:
    CSamplePlayParams m_params;
};

} // namespace Engine::Sound
