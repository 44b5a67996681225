// What every device voice shares: the fades and gains advanced by the
// driver's timed update, and the mapping of linear volume, pan and pitch to
// device units (hundredths of a decibel, Hz).
#pragma once

#include "engine/sound/Buffer.h"

#include <cstdint>
#include <vector>

namespace Engine::Sound {

class CSampleImpl;
class CSoundDriver;

class CBuffer2 : public CBuffer
{
public:
    // x: the product of every volume factor. Below 0.0001 silent (-10000);
    // otherwise 2000 log10(x), truncated, within -10000..0.
    static int32_t VolumeToDevice(float x);
    // 0 below 0.001 either way; otherwise the sign of pan times
    // 2000 log10(1 + |pan|), truncated, within -10000..10000.
    static int32_t PanToDevice(float pan);
    // Exactly 1 gives the rate itself; otherwise ratio x rate rounded half up.
    static uint32_t PitchToFrequency(float ratio, int32_t rate);

    void SetDriver(CSoundDriver* driver) { m_pDriver = driver; }
    CSoundDriver* GetDriver() const { return m_pDriver; }
    void SetOwner(CSampleImpl* owner) { m_pOwner = owner; }
    CSampleImpl* GetOwner() const { return m_pOwner; }

    // The device volume for a linear volume: the group's volume, the fade
    // level through the curve, both gains (each clamped to 0..1) and volume.
    int32_t ComputeDeviceVolume(float volume) const;

    void SetFadeCurve(FadeCurve curve) override;
    void FadeOut(float seconds, bool stopAtEnd) override;
    // From the current level: callers set it to 0 first for a fade from silence.
    void FadeIn(float seconds) override;
    void SetFadeLevel(float level) override;
    float GetVolumeFactor2() override;
    void SetVolumeFactor1(float factor) override;
    void SetVolumeFactor2(float factor) override;
    bool IsFadeFinished() override;
    float GetFadeLevel();

    // The timed update's parts, run by the driver's worker under its lock.
    void ClearVolumeDirty() { m_volumeDirty = false; }
    bool IsVolumeDirty() const { return m_volumeDirty; }
    // Advances a running fade by seconds; a fade out that ends with its stop
    // flag stops the voice.
    void FadeStep(float seconds);

protected:
    // Held while fade state changes, so the worker's update never sees half
    // of a change; nothing without a driver.
    class CDriverLock
    {
    public:
        explicit CDriverLock(CSoundDriver* driver);
        ~CDriverLock();
        CDriverLock(const CDriverLock&) = delete;
        CDriverLock& operator=(const CDriverLock&) = delete;

    private:
        CSoundDriver* m_pDriver;
    };

    CSoundDriver* m_pDriver = nullptr;
    CSampleImpl* m_pOwner = nullptr;
    bool m_volumeDirty = false;
    std::vector<uint8_t> m_staging; // static: the decoded sound; stream: the next segment
    bool m_endOfStream = false;
    bool m_valid = false; // the device buffer exists
    float m_fadeLevel = 1.0f;
    float m_fadeRate = 0.0f; // level per second
    bool m_fadeDone = true;
    bool m_stopAtFadeEnd = false;
    float m_gainA = 1.0f;
    float m_gainB = 1.0f;
    FadeCurve m_pFadeCurve = nullptr;
};

} // namespace Engine::Sound
