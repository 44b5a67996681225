/*
 * Mixes playing voices into 16-bit output by adding each one, resampled and scaled, to a float
 * accumulator that is clamped at the end. A buffer owns one slot in the mixer's table and steers
 * it through the slot's atomic control word, while the sample data may be shared with duplicates.
 * Mix reads those words, advances the cursors and marks notifications that fell due;
 * DeliverNotifications must follow to signal the events. Only one thread may mix at a time,
 * because the accumulator, the epoch's parity and the per-slot fraction have no other protection.
 */
#include "engine/platform/AudioMixer.h"

#include "engine/platform/Event.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace Engine::Platform {

namespace {

constexpr uint64_t kPlaying = 0x1;
constexpr uint64_t kLooping = 0x2;

// Packs the serial into bits 40 to 63, the flags into 32 to 39 and the byte cursor into 0 to 31.
// Serial 5, flags 3 and cursor 0x100 give 0x0000050300000100. The serial is masked to 24 bits and
// wraps to 0.
constexpr uint64_t MakeControl(uint32_t serial, uint64_t flags, uint32_t cursor)
{
    return (uint64_t(serial & 0xFFFFFF) << 40) | ((flags & 0xFF) << 32) | cursor;
}
constexpr uint32_t SerialOf(uint64_t control)
{
    return uint32_t(control >> 40);
}
constexpr uint64_t FlagsOf(uint64_t control)
{
    return (control >> 32) & 0xFF;
}
constexpr uint32_t CursorOf(uint64_t control)
{
    return uint32_t(control);
}

// Keeps out whatever the readers below have no template for: MixRunFor treats any depth but 16 as
// 8-bit, and any channel count but 1 as stereo.
bool IsValidFormat(const SAudioFormat& format)
{
    return (format.channels == 1 || format.channels == 2) && (format.bits == 8 || format.bits == 16) &&
        format.rate > 0 && uint32_t(format.rate) <= kAudioFrequencyMax;
}

// An amplitude ratio from hundredths of a decibel: 0 gives 1.0 and -2000 gives 10^-1 = 0.1. The
// minimum is cut to true silence instead of a tiny gain.
float DecibelsToGain(int32_t hundredths)
{
    return hundredths <= kAudioVolumeMin ? 0.0f : float(std::pow(10.0, double(hundredths) / 2000.0));
}

// One source frame as two float channels (mono repeats its sample).
template <int Bits, int Channels> struct SFrameReader
{
    static void Read(const uint8_t* data, uint32_t frame, float& left, float& right)
    {
        if constexpr (Bits == 16) {
            int16_t s[Channels];
            std::memcpy(s, data + size_t(frame) * 2 * Channels, sizeof(s));
            left = float(s[0]);
            right = float(s[Channels - 1]);
        } else {
            const uint8_t* p = data + size_t(frame) * Channels;
            // 8-bit samples are unsigned around 128 and are brought to the 16-bit scale: 0 becomes
            // -32768, 128 becomes 0 and 255 becomes 32512.
            left = float((int(p[0]) - 128) * 256);
            right = float((int(p[Channels - 1]) - 128) * 256);
        }
    }
};

struct SRun
{
    const uint8_t* data;
    uint32_t frameCount; // frames in the buffer
    uint32_t position; // first frame of the run
    uint32_t fraction; // 32-bit fraction of a frame
    uint64_t step; // 32.32 source frames per output frame
    bool looping;
    float gainLeft, gainRight;
};

// The common case, kept free of aliasing doubts so that it vectorises: the
// buffers are 16-bit aligned and written only through memcpy.
template <int Channels, int OutChannels>
void MixUnitStep16(const int16_t* __restrict source, float* __restrict acc, uint32_t frames, float gl, float gr)
{
    // size_t indices: 32-bit ones may wrap, which keeps the loop scalar.
    for (size_t i = 0; i < frames; ++i) {
        const float l = float(source[i * Channels]);
        const float r = float(source[i * Channels + Channels - 1]);
        if constexpr (OutChannels == 2) {
            acc[2 * i] += l * gl;
            acc[2 * i + 1] += r * gr;
        } else {
            // Mono output takes the mean of both sides after their gains, so panning still affects
            // the level.
            acc[i] += 0.5f * (l * gl + r * gr);
        }
    }
}

// Adds one run to the accumulator. The caller keeps the run short enough that no output frame
// starts beyond the buffer's end, so only the interpolation neighbour needs a bounds check.
template <int Bits, int Channels, int OutChannels> void MixRun(const SRun& run, float* acc, uint32_t frames)
{
    using Reader = SFrameReader<Bits, Channels>;
    const float gl = run.gainLeft;
    const float gr = run.gainRight;
    if constexpr (Bits == 16) {
        if (run.step == (uint64_t(1) << 32) && run.fraction == 0) {
            MixUnitStep16<Channels, OutChannels>(
                reinterpret_cast<const int16_t*>(run.data) + size_t(run.position) * Channels, acc, frames, gl, gr);
            return;
        }
    }
    // Only 8-bit sources get this far at unit step, since 16-bit ones have returned above. No
    // interpolation is needed, as each output frame falls exactly on a source frame.
    if (run.step == (uint64_t(1) << 32) && run.fraction == 0) {
        for (uint32_t i = 0; i < frames; ++i) {
            float l, r;
            Reader::Read(run.data, run.position + i, l, r);
            if constexpr (OutChannels == 2) {
                acc[2 * i] += l * gl;
                acc[2 * i + 1] += r * gr;
            } else {
                acc[i] += 0.5f * (l * gl + r * gr);
            }
        }
        return;
    }
    // Position and fraction join into one 32.32 number, so a single addition per output frame
    // carries from the fraction into the frame index.
    uint64_t at = (uint64_t(run.position) << 32) | run.fraction;
    for (uint32_t i = 0; i < frames; ++i, at += run.step) {
        const uint32_t frame = uint32_t(at >> 32);
        const float t = float(uint32_t(at)) * (1.0f / 4294967296.0f);
        uint32_t next = frame + 1;
        // The last frame has no right neighbour. A loop blends towards frame 0 so that the seam is
        // smooth; a one-shot holds its last sample.
        if (next >= run.frameCount)
            next = run.looping ? 0 : frame;
        float l0, r0, l1, r1;
        Reader::Read(run.data, frame, l0, r0);
        Reader::Read(run.data, next, l1, r1);
        // Linear interpolation: between samples 100 and 200 at t = 0.25 the result is 125.
        const float l = l0 + (l1 - l0) * t;
        const float r = r0 + (r1 - r0) * t;
        if constexpr (OutChannels == 2) {
            acc[2 * i] += l * gl;
            acc[2 * i + 1] += r * gr;
        } else {
            acc[i] += 0.5f * (l * gl + r * gr);
        }
    }
}

// Picks the template once per run, which keeps format tests out of the per-sample loops.
template <int OutChannels> void MixRunFor(int bits, int channels, const SRun& run, float* acc, uint32_t frames)
{
    if (bits == 16)
        channels == 1 ? MixRun<16, 1, OutChannels>(run, acc, frames) : MixRun<16, 2, OutChannels>(run, acc, frames);
    else
        channels == 1 ? MixRun<8, 1, OutChannels>(run, acc, frames) : MixRun<8, 2, OutChannels>(run, acc, frames);
}

} // namespace

struct CAudioMixer::SSlot
{
    std::atomic<bool> active{false};
    std::atomic<uint64_t> control{0};
    // Written while inactive, published by the store of active.
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    SAudioFormat format;
    std::atomic<int32_t> volume{0};
    std::atomic<int32_t> pan{0};
    std::atomic<uint32_t> frequency{0};
    // Written only while stopped (and no mix runs it).
    uint32_t notify[kAudioMaxNotifications] = {};
    int notifyCount = 0;
    // Set by the mix and cleared by DeliverNotifications. Several crossings before a delivery
    // merge into one signal.
    std::atomic<bool> notifyDue{false};
    CEvent* event = nullptr; // under the slot mutex
    // The mixing side's own.
    uint32_t seenSerial = ~0u;
    // Carries the sub-frame position from one part to the next; the control word holds whole
    // frames only.
    uint32_t fraction = 0;
};

// A buffer and its duplicates share the data; each has a slot of its own.
class CMixerBuffer : public IAudioBuffer
{
public:
    // Expects a slot from AllocateSlot that is still inactive. The serial continues from the
    // slot's last user instead of restarting, so the mix notices the change and drops the old
    // fraction. Setting active comes last, because from then on the mix may read all the other
    // fields.
    CMixerBuffer(std::shared_ptr<CAudioMixer> mixer, int slot, std::shared_ptr<std::vector<uint8_t>> data,
                 const SAudioFormat& format)
        : m_mixer(std::move(mixer)), m_slot(slot), m_data(std::move(data)), m_format(format)
    {
        CAudioMixer::SSlot& s = Slot();
        s.data = m_data->data();
        s.size = uint32_t(m_data->size());
        s.format = format;
        s.volume = 0;
        s.pan = 0;
        s.frequency = 0;
        s.notifyCount = 0;
        s.notifyDue = false;
        s.control = MakeControl(SerialOf(s.control.load()) + 1, 0, 0);
        s.active = true;
    }
    ~CMixerBuffer() override
    {
        {
            // DeliverNotifications signals events under this same mutex, so once the pointer is
            // cleared here the caller's event is no longer used for this slot.
            std::lock_guard<std::mutex> hold(m_mixer->GetSlotMutex());
            Slot().event = nullptr;
        }
        Slot().active = false;
        // A mix under way may already have seen the slot as active. Waiting keeps the sample data
        // alive for it and keeps the slot from being handed out again too early.
        m_mixer->WaitForMixers();
        m_mixer->FreeSlot(m_slot);
    }

    const SAudioFormat& GetFormat() const override { return m_format; }
    uint32_t GetSize() const override { return uint32_t(m_data->size()); }
    const std::shared_ptr<std::vector<uint8_t>>& GetData() const { return m_data; }
    const std::shared_ptr<CAudioMixer>& GetMixer() const { return m_mixer; }

    // Returns one region that stops at the buffer's end and does not wrap: with 1000 bytes, offset
    // 900 and 200 requested, lockedBytes is 100. The pointer leads straight into the shared data,
    // so duplicates play what is written and Unlock has nothing to copy back.
    bool Lock(uint32_t offset, uint32_t bytes, void** data, uint32_t* lockedBytes) override
    {
        if (data == nullptr || lockedBytes == nullptr || offset >= GetSize())
            return false;
        *data = m_data->data() + offset;
        *lockedBytes = std::min(bytes, GetSize() - offset);
        return true;
    }
    void Unlock() override {}

    bool Play(bool looping) override
    {
        // The cursor is kept, so playing resumes where Stop left it. Calling it on a playing
        // buffer just changes the loop flag and resets the fraction.
        Change([&](uint64_t, uint32_t cursor) { return std::make_pair(kPlaying | (looping ? kLooping : 0), cursor); });
        return true;
    }
    bool Stop() override
    {
        Change([](uint64_t, uint32_t cursor) { return std::make_pair(uint64_t(0), cursor); });
        // After this wait the mix no longer reads the slot for the stopped play.
        m_mixer->WaitForMixers();
        return true;
    }
    bool GetCurrentPosition(uint32_t* playCursor) override
    {
        if (playCursor == nullptr)
            return false;
        *playCursor = CursorOf(Slot().control.load());
        return true;
    }
    bool SetCurrentPosition(uint32_t playCursor) override
    {
        if (playCursor >= GetSize())
            return false;
        const uint32_t bpf = uint32_t(m_format.GetBytesPerFrame());
        // Rounds down to a whole frame: with 4 bytes per frame, 10 becomes 8. The flags are kept,
        // so a playing buffer jumps without stopping.
        Change([&](uint64_t flags, uint32_t) { return std::make_pair(flags, playCursor / bpf * bpf); });
        return true;
    }
    bool GetStatus(uint32_t* status) override
    {
        if (status == nullptr)
            return false;
        const uint64_t flags = FlagsOf(Slot().control.load());
        *status = 0;
        if (flags & kPlaying)
            *status = AudioStatus_Playing | ((flags & kLooping) ? uint32_t(AudioStatus_Looping) : 0u);
        return true;
    }
    bool SetVolume(int32_t hundredthsDb) override
    {
        if (hundredthsDb < kAudioVolumeMin || hundredthsDb > kAudioVolumeMax)
            return false;
        Slot().volume = hundredthsDb;
        return true;
    }
    bool SetPan(int32_t hundredthsDb) override
    {
        if (hundredthsDb < kAudioPanLeft || hundredthsDb > kAudioPanRight)
            return false;
        Slot().pan = hundredthsDb;
        return true;
    }
    bool SetFrequency(uint32_t hz) override
    {
        if (hz != 0 && (hz < kAudioFrequencyMin || hz > kAudioFrequencyMax))
            return false;
        // Zero is stored as it is and makes the mix use the format's own rate.
        Slot().frequency = hz;
        return true;
    }
    bool SetNotificationPositions(const uint32_t* offsets, int count, CEvent* event) override
    {
        CAudioMixer::SSlot& s = Slot();
        if (count < 0 || count > kAudioMaxNotifications || (count > 0 && (offsets == nullptr || event == nullptr)))
            return false;
        // The mix reads the offsets without a lock, so they may change only while stopped. The
        // wait further down covers a mix that loaded the playing state just before the stop.
        if (FlagsOf(s.control.load()) & kPlaying)
            return false;
        for (int i = 0; i < count; ++i) {
            if (offsets[i] >= GetSize())
                return false;
        }
        m_mixer->WaitForMixers();
        std::lock_guard<std::mutex> hold(m_mixer->GetSlotMutex());
        std::copy(offsets, offsets + count, s.notify);
        s.notifyCount = count;
        // A count of zero removes the notifications and forgets the event.
        s.event = count > 0 ? event : nullptr;
        // The next Play publishes the offsets to the mix with a new serial.
        Change([](uint64_t flags, uint32_t cursor) { return std::make_pair(flags, cursor); });
        return true;
    }

private:
    CAudioMixer::SSlot& Slot() { return m_mixer->Slot(m_slot); }

    // Replaces flags and cursor under a new serial.
    template <class F> void Change(F change)
    {
        std::atomic<uint64_t>& control = Slot().control;
        uint64_t old = control.load();
        for (;;) {
            auto [flags, cursor] = change(FlagsOf(old), CursorOf(old));
            if (control.compare_exchange_weak(old, MakeControl(SerialOf(old) + 1, flags, cursor)))
                return;
        }
    }

    std::shared_ptr<CAudioMixer> m_mixer;
    int m_slot;
    std::shared_ptr<std::vector<uint8_t>> m_data;
    SAudioFormat m_format;
};

// The accumulator gets its full size here, 8192 floats for 4096 stereo frames, so that mixing
// never has to allocate.
CAudioMixer::CAudioMixer(const SAudioFormat& output, uint32_t maxFrames)
    : m_output(output), m_maxFrames(std::max<uint32_t>(maxFrames, 64)), m_slots(new SSlot[kMaxSlots]),
      m_accumulator(size_t(m_maxFrames) * size_t(output.channels))
{}

CAudioMixer::~CAudioMixer() = default;

CAudioMixer::SSlot& CAudioMixer::Slot(int index)
{
    return m_slots[size_t(index)];
}

// Freed slots are reused before the table grows. The count never shrinks, and the mix skips free
// slots by their active flag. Returns -1 when all kMaxSlots are taken.
int CAudioMixer::AllocateSlot()
{
    std::lock_guard<std::mutex> hold(m_slotMutex);
    if (!m_freeSlots.empty()) {
        const int index = m_freeSlots.back();
        m_freeSlots.pop_back();
        return index;
    }
    const int index = m_slotCount.load();
    if (index >= kMaxSlots)
        return -1;
    m_slotCount.store(index + 1);
    return index;
}

void CAudioMixer::FreeSlot(int index)
{
    std::lock_guard<std::mutex> hold(m_slotMutex);
    m_freeSlots.push_back(index);
}

std::unique_ptr<IAudioBuffer> CAudioMixer::CreateBuffer(const SAudioFormat& format, uint32_t bytes)
{
    // Requiring whole frames and at least one of them lets the mix divide by the frame count.
    if (!IsValidFormat(format) || bytes == 0 || bytes % uint32_t(format.GetBytesPerFrame()) != 0)
        return nullptr;
    const int slot = AllocateSlot();
    if (slot < 0)
        return nullptr;
    // Filled with silence, which is the midpoint 0x80 for unsigned 8-bit samples and 0 for 16-bit
    // ones.
    auto data = std::make_shared<std::vector<uint8_t>>(bytes, uint8_t(format.bits == 8 ? 0x80 : 0));
    return std::make_unique<CMixerBuffer>(shared_from_this(), slot, std::move(data), format);
}

// Shares the sample data but not the play state: the copy starts stopped at cursor 0 with default
// volume, pan and frequency. Buffers of another mixer or another class are refused.
std::unique_ptr<IAudioBuffer> CAudioMixer::DuplicateBuffer(IAudioBuffer& original)
{
    auto* source = dynamic_cast<CMixerBuffer*>(&original);
    if (source == nullptr || source->GetMixer().get() != this)
        return nullptr;
    const int slot = AllocateSlot();
    if (slot < 0)
        return nullptr;
    return std::make_unique<CMixerBuffer>(shared_from_this(), slot, source->GetData(), source->GetFormat());
}

// An even epoch means no mix is running, and one that starts later sees the state already stored.
// For an odd one any change is enough, since that mix has then finished. Calling this from the
// mixing thread inside a mix would spin forever.
void CAudioMixer::WaitForMixers() const
{
    const uint64_t epoch = m_epoch.load();
    if ((epoch & 1) == 0)
        return;
    while (m_epoch.load() == epoch)
        std::this_thread::yield();
}

bool CAudioMixer::Mix(int16_t* out, uint32_t frames)
{
    bool due = false;
    const int channels = m_output.channels;
    while (frames > 0) {
        const uint32_t part = std::min(frames, m_maxFrames);
        // MixPart stands on the left of the || so that it runs even when an earlier part was
        // already due. A request for 10000 frames with a limit of 4096 becomes 4096, 4096 and
        // 1808.
        due = MixPart(out, part) || due;
        out += size_t(part) * size_t(channels);
        frames -= part;
    }
    return due;
}

bool CAudioMixer::MixPart(int16_t* out, uint32_t frames)
{
    m_epoch.fetch_add(1); // odd: mixing
    const int outChannels = m_output.channels;
    float* acc = m_accumulator.data();
    std::fill(acc, acc + size_t(frames) * size_t(outChannels), 0.0f);
    bool due = false;
    const int count = m_slotCount.load();
    for (int index = 0; index < count; ++index) {
        SSlot& s = m_slots[size_t(index)];
        if (!s.active.load())
            continue;
        const uint64_t control = s.control.load();
        const uint64_t flags = FlagsOf(control);
        if (!(flags & kPlaying))
            continue;
        // A new serial means a buffer call came in between, so the old sub-frame position no
        // longer applies. The initial ~0u cannot equal a 24-bit serial, so a fresh slot resets as
        // well.
        if (SerialOf(control) != s.seenSerial) {
            s.seenSerial = SerialOf(control);
            s.fraction = 0;
        }
        const uint32_t bpf = uint32_t(s.format.GetBytesPerFrame());
        const uint32_t frameCount = s.size / bpf;
        const bool looping = (flags & kLooping) != 0;
        uint32_t position = CursorOf(control) / bpf;
        const uint32_t frequency = s.frequency.load();
        const uint32_t rate = frequency != 0 ? frequency : uint32_t(s.format.rate);
        // A 22050 Hz source on a 44100 Hz output steps by 0.5, or 2^31 in 32.32. The lower bound
        // of 1 prevents a division by zero when reach is computed.
        const uint64_t step = std::max<uint64_t>((uint64_t(rate) << 32) / uint32_t(m_output.rate), 1);
        const float gain = DecibelsToGain(s.volume.load());
        const int32_t pan = s.pan.load();
        SRun run{s.data,
                 frameCount,
                 0,
                 s.fraction,
                 step,
                 looping,
                 pan > 0 ? gain * DecibelsToGain(-pan) : gain,
                 pan < 0 ? gain * DecibelsToGain(pan) : gain};
        bool ended = false;
        bool crossed = false;
        uint32_t done = 0;
        while (done < frames) {
            if (position >= frameCount) {
                if (!looping) {
                    ended = true;
                    break;
                }
                // A modulo, not a subtraction, since a large step can jump over a short loop
                // several times: position 10 in a 3-frame buffer becomes 1.
                position %= frameCount;
            }
            const uint64_t sourceLeft = (uint64_t(frameCount - position) << 32) - run.fraction;
            // Rounded up, this is the number of output frames that start before the buffer's end.
            // With 5 source frames left and a step of 2.0 it is 3, reading at 0, 2 and 4; the
            // position then ends one frame past the end.
            const uint64_t reach = (sourceLeft + step - 1) / step;
            const uint32_t n = uint32_t(std::min<uint64_t>(frames - done, reach));
            run.position = position;
            if (outChannels == 2)
                MixRunFor<2>(s.format.bits, s.format.channels, run, acc + size_t(done) * 2, n);
            else
                MixRunFor<1>(s.format.bits, s.format.channels, run, acc + done, n);
            const uint64_t advanced = uint64_t(run.fraction) + step * n;
            const uint32_t from = position * bpf;
            position += uint32_t(advanced >> 32);
            run.fraction = uint32_t(advanced);
            const uint32_t to = std::min(position, frameCount) * bpf;
            for (int k = 0; k < s.notifyCount; ++k) {
                // Offset 0 counts as the buffer's end, so it fires when the play reaches the end
                // or loops. The range excludes from and includes to, so an offset lying on the
                // border of two runs fires once.
                const uint32_t at = s.notify[k] == 0 ? s.size : s.notify[k];
                crossed = crossed || (from < at && at <= to);
            }
            done += n;
        }
        s.fraction = run.fraction;
        uint64_t newFlags = flags;
        uint32_t cursor = position >= frameCount ? (looping ? position % frameCount * bpf : 0) : position * bpf;
        // A one-shot that has run out is stopped and rewound, whether it ended within this part or
        // exactly on its last frame.
        if (ended || (!looping && position >= frameCount)) {
            newFlags = 0;
            cursor = 0;
        }
        uint64_t expected = control;
        // A buffer call since the load wins; its new serial restarts the mix.
        s.control.compare_exchange_strong(expected, MakeControl(SerialOf(control), newFlags, cursor));
        if (crossed) {
            s.notifyDue.store(true);
            due = true;
        }
    }
    const size_t samples = size_t(frames) * size_t(outChannels);
    for (size_t i = 0; i < samples; ++i) {
        // Loud voices can add up beyond the 16-bit range; clamping before the conversion makes
        // them saturate instead of wrapping.
        const float v = std::clamp(acc[i], -32768.0f, 32767.0f);
        out[i] = int16_t(std::lrint(v));
    }
    // Makes the epoch even again, which releases whoever spins in WaitForMixers. Nothing after
    // this may touch a slot.
    m_epoch.fetch_add(1);
    return due;
}

// Holds the slot mutex while signalling, so a buffer being destroyed cannot withdraw its event
// halfway. The exchange clears the mark even when there is no event left to set.
void CAudioMixer::DeliverNotifications()
{
    std::lock_guard<std::mutex> hold(m_slotMutex);
    const int count = m_slotCount.load();
    for (int index = 0; index < count; ++index) {
        SSlot& s = m_slots[size_t(index)];
        if (s.notifyDue.exchange(false) && s.event != nullptr) {
            s.event->Set();
            m_notificationCount.fetch_add(1);
        }
    }
}

// --- the virtual device ----------------------------------------------------------

CVirtualAudioDevice::CVirtualAudioDevice(int rate, int channels)
{
    SAudioFormat output;
    output.rate = rate;
    output.channels = channels;
    output.bits = 16;
    m_mixer = std::make_shared<CAudioMixer>(output, 4096);
}

CVirtualAudioDevice::~CVirtualAudioDevice() = default;

const SAudioFormat& CVirtualAudioDevice::GetOutputFormat() const
{
    return m_mixer->GetOutputFormat();
}

std::unique_ptr<IAudioBuffer> CVirtualAudioDevice::CreateBuffer(const SAudioFormat& format, uint32_t bytes)
{
    return m_mixer->CreateBuffer(format, bytes);
}

std::unique_ptr<IAudioBuffer> CVirtualAudioDevice::DuplicateBuffer(IAudioBuffer& original)
{
    return m_mixer->DuplicateBuffer(original);
}

// Mixes on the calling thread and appends to m_output: 100 stereo frames add 200 samples. Due
// events are set before it returns, after Mix has finished, so time moves only by these calls.
void CVirtualAudioDevice::Advance(uint32_t frames)
{
    const size_t channels = size_t(m_mixer->GetOutputFormat().channels);
    const size_t start = m_output.size();
    m_output.resize(start + size_t(frames) * channels);
    if (m_mixer->Mix(m_output.data() + start, frames))
        m_mixer->DeliverNotifications();
}

uint64_t CVirtualAudioDevice::GetNotificationCount() const
{
    return m_mixer->GetNotificationCount();
}

} // namespace Engine::Platform
