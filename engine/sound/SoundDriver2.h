// Base of the device drivers that run a worker thread: the driver lock and
// the worker's state.
//
// The lock is one re-entrant mutex. The main thread, the driver's worker and
// a device callback thread may all take it; nested Lock/Unlock pairs on one
// thread only count, and another thread waits until the holder's outermost
// Unlock. (A lock that keeps one count for the worker and one shared count
// for "everyone else" lets two non-worker threads in at once.)
#pragma once

#include "engine/core/CriticalSection.h"
#include "engine/core/Thread.h"
#include "engine/sound/SoundDriver.h"

#include <cstdint>
#include <vector>

namespace Engine::Sound {

class CBuffer;

class CSoundDriver2 : public CSoundDriver
{
public:
    enum ERequest : int32_t
    {
        REQUEST_NONE = 0,
        REQUEST_QUIT = 1,
        REQUEST_REBUILD = 2, // rebuild the worker's wait list
    };

    explicit CSoundDriver2(CSoundManager* soundManager) : CSoundDriver(soundManager) {}

    // Usable for the whole life of the driver, before Init and after Done too.
    void Lock() override;
    void Unlock() override;

    bool IsStarted() const { return m_started; }

protected:
    CCriticalSection m_lock;
    std::vector<CBuffer*> m_buffers; // voices the worker serves; not owned; under m_lock
    bool m_started = false; // between a successful Init and Done
    CThread m_worker;
    int32_t m_request = REQUEST_NONE; // under m_lock
};

} // namespace Engine::Sound
