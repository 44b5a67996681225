/*
 * Runs a worker thread that refills streams, steps fades and calls the tick callback. Samples
 * register their voices through AddBuffer and RemoveBuffer, which change m_buffers under the
 * driver lock and post a request that wakes the worker to rebuild its wait list. The worker waits
 * without the lock and holds it for the rest of each pass. TimedUpdate takes it again from inside
 * that pass, so the same thread must be able to lock it twice.
 */
#include "engine/sound/dsound/SoundDriver_DSound.h"

#include "engine/core/DirectXDrivers.h"
#include "engine/core/Log.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/Event.h"
#include "engine/platform/Time.h"
#include "engine/sound/dsound/Buffer_DSound.h"
#include "engine/sound/dsound/Sample_DSound.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace Engine::Sound::SoundDriver_DSound {

namespace {

// Longest wait without a signal, so fades and the tick callback go on when no stream is playing.
constexpr int kWaitMs = 100;

} // namespace

CSoundDriver_DSound::CSoundDriver_DSound(CSoundManager* soundManager) : CSoundDriver2(soundManager) {}

CSoundDriver_DSound::~CSoundDriver_DSound()
{
    Done();
}

bool CSoundDriver_DSound::Init(const CDriverParams& params, int32_t rate, int32_t flags)
{
    if (m_started)
        return true;
    CLog& log = CLog::GetInstance();
    const auto* own = dynamic_cast<const CParams*>(&params);
    if (!CDirectXDrivers::DSInit())
        return false;
    m_pDS = CDirectXDrivers::GetDirectSound();
    m_isForeground = own != nullptr ? own->m_IsForeground : nullptr;
    // The primary format of the request is only reported: the mixer adds the
    // voices in float and the device plays the output format.
    const Platform::SAudioFormat& output = m_pDS->GetOutputFormat();
    log.WriteLine("Primary format: %d channels, %d Hz, %d bits; playing %d channels, %d Hz, %d bits",
                  (flags & 1) ? 1 : 2, int(rate), (flags & 2) ? 16 : 8, output.channels, output.rate, output.bits);
    // Must exist before the worker starts, as Work puts it first in its wait list at once.
    m_pControlEvent = std::make_unique<Platform::CEvent>();
    m_request = REQUEST_NONE;
    m_worker.Create(&CSoundDriver_DSound::WorkerMain, reinterpret_cast<uintptr_t>(this));
    m_worker.SetPriority(15);
    m_started = true;
    return true;
}

void CSoundDriver_DSound::Done()
{
    if (!m_started)
        return;
    PostRequest(REQUEST_QUIT);
    // Joined without the driver lock, which the worker needs to finish its pass. The control event
    // can go only after this, since the wait list holds a plain pointer to it.
    m_worker.Join();
    Lock();
    m_buffers.clear();
    Unlock();
    m_pControlEvent.reset();
    CLog::GetInstance().WriteLine("m_pDSBPrimary->Release() : %d", 0);
    m_pDS = nullptr;
    CDirectXDrivers::DSDone();
    m_started = false;
}

CSampleImpl* CSoundDriver_DSound::CreateSampleImpl()
{
    return new CSample_DSound(this);
}

void CSoundDriver_DSound::PostRequest(int32_t request)
{
    // The worker needs no wake-up for its own request: one posted from the tick callback is
    // handled later in the same pass. It must not replace a waiting quit, or Join would go on
    // waiting.
    if (std::this_thread::get_id() == m_worker.GetId()) {
        if (m_request != REQUEST_QUIT)
            m_request = request;
        return;
    }
    Lock();
    m_request = request;
    // The event is missing before Init and after Done, when voices may still be added or removed.
    if (m_pControlEvent)
        m_pControlEvent->Set();
    Unlock();
}

void CSoundDriver_DSound::AddBuffer(CBuffer_DSound* voice)
{
    Lock();
    m_buffers.push_back(voice);
    Unlock();
    PostRequest(REQUEST_REBUILD);
}

void CSoundDriver_DSound::RemoveBuffer(CBuffer_DSound* voice)
{
    Lock();
    auto it = std::find(m_buffers.begin(), m_buffers.end(), voice);
    if (it != m_buffers.end())
        m_buffers.erase(it);
    Unlock();
    PostRequest(REQUEST_REBUILD);
}

int32_t CSoundDriver_DSound::GetBufferCount()
{
    Lock();
    const int32_t count = int32_t(m_buffers.size());
    Unlock();
    return count;
}

void CSoundDriver_DSound::TimedUpdate(float seconds)
{
    Lock();
    // The flags are cleared first, so a set flag at the end means the callback or the fade step
    // changed the volume in this pass, and only those voices are sent to the device.
    for (CBuffer* voice : m_buffers)
        static_cast<CBuffer_DSound*>(voice)->ClearVolumeDirty();
    if (m_pTickCallback != nullptr)
        m_pTickCallback(m_tickValue, seconds);
    for (CBuffer* voice : m_buffers)
        static_cast<CBuffer_DSound*>(voice)->FadeStep(seconds);
    for (CBuffer* voice : m_buffers) {
        auto* own = static_cast<CBuffer_DSound*>(voice);
        if (own->IsVolumeDirty())
            own->SetVolume(own->GetPlayParams().m_Volume);
    }
    Unlock();
}

bool CSoundDriver_DSound::IsForeground() const
{
    return !m_isForeground || m_isForeground();
}

void CSoundDriver_DSound::WorkerMain(uintptr_t driver)
{
    reinterpret_cast<CSoundDriver_DSound*>(driver)->Work();
}

void CSoundDriver_DSound::Work()
{
    // The events are shared with their voices: a voice that goes while the
    // worker still waits on the old list leaves its event alive until the
    // list is built again.
    std::vector<std::shared_ptr<Platform::CEvent>> streamEvents;
    std::vector<CBuffer_DSound*> streams;
    std::vector<Platform::CEvent*> waitList;
    // Call with the driver lock held. The control event takes slot 0, so streams[i] belongs to
    // waitList[i + 1]; a wait result of 2 means streams[1].
    auto build = [&] {
        streamEvents.clear();
        streams.clear();
        waitList.assign(1, m_pControlEvent.get());
        for (CBuffer* voice : m_buffers) {
            auto* own = static_cast<CBuffer_DSound*>(voice);
            if (own->IsStream() && own->GetNotifyEvent()) {
                streams.push_back(own);
                streamEvents.push_back(own->GetNotifyEvent());
                waitList.push_back(own->GetNotifyEvent().get());
            }
        }
    };
    Lock();
    build();
    Unlock();
    uint32_t previous = Platform::GetMonotonicMilliseconds();
    bool leave = false;
    while (!leave) {
        int result = Platform::WaitForAnyEvent(waitList.data(), int(waitList.size()), kWaitMs);
        Lock();
        if (result >= int(waitList.size()))
            result = Platform::kWaitTimeout;
        // Looked up before a rebuild can reorder streams. The voice may be gone by now, so the
        // pointer is only compared with m_buffers until it is found there.
        CBuffer_DSound* signalled = result > 0 ? streams[size_t(result - 1)] : nullptr;
        const uint32_t now = Platform::GetMonotonicMilliseconds();
        const uint32_t elapsed = now - previous;
        // Moves on in the background too, so the first update after coming back to the foreground
        // does not get the whole time away as one step.
        previous = now;
        if (elapsed != 0 && IsForeground())
            TimedUpdate(float(elapsed) * 0.001f);
        if (m_request != REQUEST_NONE) {
            // Handled whatever woke the worker: with a stream's signal too,
            // since the old list may name a voice that is gone.
            if (m_request == REQUEST_QUIT)
                leave = true;
            else if (m_request == REQUEST_REBUILD)
                build();
            m_request = REQUEST_NONE;
        }
        if (signalled != nullptr) {
            if (std::find(m_buffers.begin(), m_buffers.end(), signalled) != m_buffers.end()) {
                signalled->Refill();
                m_refillCount.fetch_add(1);
            }
        }
        Unlock();
    }
}

} // namespace Engine::Sound::SoundDriver_DSound
