/*
 * Turns a voice's linear volume, pan and pitch into device units and runs its fades. The setters
 * only record state under the driver's lock; FadeStep then moves the level as time passes. A
 * changed gain or a fade step that moves the level raises the dirty flag, which marks the device
 * volume as due to be computed again.
 */
#include "engine/sound/Buffer2.h"

#include "engine/sound/SampleImpl.h"
#include "engine/sound/SoundDriver.h"
#include "engine/sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace Engine::Sound {

int32_t CBuffer2::VolumeToDevice(float x)
{
    // Written as a negated comparison so that NaN is silent too, and log10 never sees zero or a
    // negative number.
    if (!(x >= 0.0001f))
        return -10000;
    // Half volume gives 2000 x -0.30103 = -602.06, cut towards zero to -602.
    const double db = std::trunc(2000.0 * std::log10(double(x)));
    return int32_t(std::clamp(db, -10000.0, 0.0));
}

int32_t CBuffer2::PanToDevice(float pan)
{
    if (!(std::fabs(pan) >= 0.001f))
        return 0;
    // A pan of -1 gives 2000 log10(2) = 602.06, so -602; +1 gives 602.
    const double magnitude = std::trunc(2000.0 * std::log10(1.0 + std::fabs(double(pan))));
    return int32_t(std::clamp(pan < 0 ? -magnitude : magnitude, -10000.0, 10000.0));
}

uint32_t CBuffer2::PitchToFrequency(float ratio, int32_t rate)
{
    if (ratio == 1.0f)
        return uint32_t(std::max(rate, 0));
    const double hz = double(ratio) * double(rate) + 0.5;
    // Limited before the cast, because converting a double outside the 32-bit range is undefined.
    // 1.5 x 44100 + 0.5 becomes 66150.
    return hz <= 0.0 ? 0u : hz >= 4294967295.0 ? 4294967295u : uint32_t(hz);
}

int32_t CBuffer2::ComputeDeviceVolume(float volume) const
{
    float group = 1.0f;
    if (m_pDriver != nullptr && m_pDriver->GetSoundManager() != nullptr && m_pOwner != nullptr)
        group = m_pDriver->GetSoundManager()->GetGroupVolume(m_pOwner->GetGroup());
    float fade;
    if (m_fadeLevel < 0.0f)
        fade = 0.0f;
    else if (m_fadeLevel > 1.0f)
        fade = 1.0f;
    else
        fade = m_pFadeCurve != nullptr ? m_pFadeCurve(m_fadeLevel) : m_fadeLevel;
    const float a = std::clamp(m_gainA, 0.0f, 1.0f);
    const float b = std::clamp(m_gainB, 0.0f, 1.0f);
    return VolumeToDevice(fade * group * a * b * volume);
}

CBuffer2::CDriverLock::CDriverLock(CSoundDriver* driver) : m_pDriver(driver)
{
    if (m_pDriver != nullptr)
        m_pDriver->Lock();
}

CBuffer2::CDriverLock::~CDriverLock()
{
    if (m_pDriver != nullptr)
        m_pDriver->Unlock();
}

void CBuffer2::SetFadeCurve(FadeCurve curve)
{
    CDriverLock hold(m_pDriver);
    m_pFadeCurve = curve;
}

void CBuffer2::FadeOut(float seconds, bool stopAtEnd)
{
    CDriverLock hold(m_pDriver);
    m_fadeDone = false;
    m_stopAtFadeEnd = stopAtEnd;
    // The rate is for a full fade: over 2 seconds it is -0.5 per second, so a voice already at
    // level 0.5 is silent after 1 second.
    m_fadeRate = -1.0f / seconds;
}

void CBuffer2::FadeIn(float seconds)
{
    CDriverLock hold(m_pDriver);
    m_fadeDone = false;
    m_stopAtFadeEnd = false;
    m_fadeRate = 1.0f / seconds;
}

void CBuffer2::SetFadeLevel(float level)
{
    CDriverLock hold(m_pDriver);
    m_fadeLevel = std::clamp(level, 0.0f, 1.0f);
}

float CBuffer2::GetFadeLevel()
{
    CDriverLock hold(m_pDriver);
    return m_fadeLevel;
}

float CBuffer2::GetVolumeFactor2()
{
    CDriverLock hold(m_pDriver);
    return m_gainB;
}

void CBuffer2::SetVolumeFactor1(float factor)
{
    CDriverLock hold(m_pDriver);
    // The factor is stored as given and clamped only in ComputeDeviceVolume.
    if (factor != m_gainA) {
        m_gainA = factor;
        m_volumeDirty = true;
    }
}

void CBuffer2::SetVolumeFactor2(float factor)
{
    CDriverLock hold(m_pDriver);
    if (factor != m_gainB) {
        m_gainB = factor;
        m_volumeDirty = true;
    }
}

bool CBuffer2::IsFadeFinished()
{
    CDriverLock hold(m_pDriver);
    return m_fadeDone;
}

void CBuffer2::FadeStep(float seconds)
{
    if (!IsCreated() || m_fadeRate == 0.0f)
        return;
    const float before = m_fadeLevel;
    const float next = m_fadeLevel + m_fadeRate * seconds;
    // Landing exactly on 0 does not finish the fade; the next step, which would go below, does.
    if (m_fadeRate < 0.0f && next < 0.0f) {
        m_fadeLevel = 0.0f;
        m_fadeRate = 0.0f;
        m_fadeDone = true;
        // The fade is already marked finished when the voice stops.
        if (m_stopAtFadeEnd)
            Stop();
    } else if (m_fadeRate > 0.0f && next > 1.0f) {
        m_fadeLevel = 1.0f;
        m_fadeRate = 0.0f;
        m_fadeDone = true;
    } else {
        m_fadeLevel = next;
    }
    if (m_fadeLevel != before)
        m_volumeDirty = true;
}

} // namespace Engine::Sound
