// The device sound driver: one device buffer per voice (duplicates share a
// static sound's data), streams in a ring of four segments, and a worker
// thread that refills the rings when the device signals a segment start and
// advances the fades.
#pragma once

#include "engine/sound/DriverParams.h"
#include "engine/sound/SoundDriver2.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Engine::Platform {
class CEvent;
class IAudioDevice;
} // namespace Engine::Platform

namespace Engine::Sound::SoundDriver_DSound {

class CBuffer_DSound;

class CSoundDriver_DSound : public CSoundDriver2
{
public:
    class CParams : public CDriverParams
    {
    public:
        // Whether the game window is shown, not minimised and focused; asked
        // on the worker thread. Null for a host without a window, whose
        // fades always run.
        std::function<bool()> m_IsForeground;
    };

    explicit CSoundDriver_DSound(CSoundManager* soundManager);
    ~CSoundDriver_DSound() override;

    // Plays on the shared device of the DirectX loader (CDirectXDrivers),
    // which "dsound.dll" gives: the system device, or one lent to it. rate
    // and flags describe the device's primary format (bit 0 mono, bit 1
    // 16-bit), which is logged: the mixer always mixes in float and plays
    // 16-bit. False when the loader has no device.
    bool Init(const CDriverParams& params, int32_t rate, int32_t flags) override;
    // Ends the worker and lets the device go; again does nothing.
    void Done() override;
    CSampleImpl* CreateSampleImpl() override;

    void AddBuffer(CBuffer_DSound* voice);
    void RemoveBuffer(CBuffer_DSound* voice);
    // The fades and volume updates of every registered voice.
    void TimedUpdate(float seconds);

    Platform::IAudioDevice* GetDevice() const { return m_pDS; }
    int32_t GetBufferCount();
    // How many segment refills the worker has run (for tools and tests that
    // wait for the worker).
    uint64_t GetRefillCount() const { return m_refillCount.load(); }

private:
    static void WorkerMain(uintptr_t driver);
    void Work();
    void PostRequest(int32_t request);
    bool IsForeground() const;

    Platform::IAudioDevice* m_pDS = nullptr; // the loader's, while started
    std::unique_ptr<Platform::CEvent> m_pControlEvent;
    std::function<bool()> m_isForeground;
    std::atomic<uint64_t> m_refillCount{0};
};

} // namespace Engine::Sound::SoundDriver_DSound
