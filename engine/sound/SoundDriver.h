// The sound driver interface. The application starts one driver at start-up
// (the device driver, or the silent one when the device will not start),
// hands it to the sound manager, and at shutdown calls Done and deletes it.
#pragma once

#include <cstdint>

namespace Engine::Sound {

class CDriverParams;
class CSampleImpl;
class CSoundManager;

class CSoundDriver
{
public:
    // Called by a device driver's worker on each wake-up with the elapsed
    // seconds; the first argument is the callback value.
    using TickCallback = void (*)(uint32_t value, float seconds);

    explicit CSoundDriver(CSoundManager* soundManager) : m_pSoundManager(soundManager) {}
    virtual ~CSoundDriver() = default;
    CSoundDriver(const CSoundDriver&) = delete;
    CSoundDriver& operator=(const CSoundDriver&) = delete;

    // Re-entrant; every Lock is paired with an Unlock on the same thread.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // rate in Hz; flags: bit 0 mono (else stereo), bit 1 16-bit (else 8-bit).
    // True when the driver runs.
    virtual bool Init(const CDriverParams& params, int32_t rate, int32_t flags) = 0;
    virtual void Done() = 0;
    // A new sample implementation owned by the caller.
    virtual CSampleImpl* CreateSampleImpl() = 0;

    CSoundManager* GetSoundManager() const { return m_pSoundManager; }
    // The hook a device driver's worker calls on each wake-up (null: none).
    void SetTickCallback(TickCallback callback, uint32_t value)
    {
        Lock();
        m_pTickCallback = callback;
        m_tickValue = value;
        Unlock();
    }

protected:
    uint32_t m_tickValue = 0;
    TickCallback m_pTickCallback = nullptr;
    CSoundManager* m_pSoundManager; // the owner; voices read the group volumes through it
};

} // namespace Engine::Sound
