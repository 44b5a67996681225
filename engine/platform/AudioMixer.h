// The mixer behind every audio device: a fixed table of voice slots that the
// mixing thread reads without locks, and the buffers that own the slots.
//
// The mixing side (Mix) takes no lock and allocates nothing. Each slot's
// play state is one 64-bit word {serial, flags, byte cursor}: the owning
// buffer changes it with a new serial, and the mix writes its advanced cursor
// back only when the serial is still the one it read, so a Play, Stop or
// SetCurrentPosition is never lost. The mix counts an epoch up on entry and
// on exit (odd while mixing); a buffer that must know no mix reads its slot
// any more (Stop, release) waits for the epoch to move on. Notifications are
// marked on the slot and set on their events by DeliverNotifications, which
// the owner of the device runs outside the mix.
#pragma once

#include "engine/platform/AudioDevice.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine::Platform {

class CAudioMixer : public std::enable_shared_from_this<CAudioMixer>
{
public:
    static constexpr int kMaxSlots = 4096;

    // maxFrames: the most frames one Mix call may be asked for at once
    // (larger requests are mixed in parts).
    CAudioMixer(const SAudioFormat& output, uint32_t maxFrames);
    ~CAudioMixer();
    CAudioMixer(const CAudioMixer&) = delete;
    CAudioMixer& operator=(const CAudioMixer&) = delete;

    const SAudioFormat& GetOutputFormat() const { return m_output; }
    std::unique_ptr<IAudioBuffer> CreateBuffer(const SAudioFormat& format, uint32_t bytes);
    std::unique_ptr<IAudioBuffer> DuplicateBuffer(IAudioBuffer& original);

    // Interleaved 16-bit output; returns true when a notification became due.
    bool Mix(int16_t* out, uint32_t frames);
    // Sets the events of the due notifications. Never called inside Mix.
    void DeliverNotifications();
    uint64_t GetNotificationCount() const { return m_notificationCount.load(); }

    // Returns once no mix that may have seen the state before the call is
    // still running.
    void WaitForMixers() const;

    struct SSlot;

private:
    friend class CMixerBuffer;

    int AllocateSlot();
    void FreeSlot(int index);
    SSlot& Slot(int index);
    bool MixPart(int16_t* out, uint32_t frames);
    std::mutex& GetSlotMutex() { return m_slotMutex; }

    SAudioFormat m_output;
    uint32_t m_maxFrames;
    std::unique_ptr<SSlot[]> m_slots;
    std::atomic<int> m_slotCount{0}; // slots [0, count) may be in use
    std::vector<int> m_freeSlots; // under m_slotMutex
    std::mutex m_slotMutex; // slot allocation and events; never taken by Mix
    std::atomic<uint64_t> m_epoch{0};
    std::atomic<uint64_t> m_notificationCount{0};
    std::vector<float> m_accumulator; // the mixing side's only
};

} // namespace Engine::Platform
