// The sound device as the engine's sound driver sees it: secondary buffers of
// PCM data that play on their own, each with a play cursor, looping, volume
// and pan in hundredths of a decibel, a frequency, and notification offsets
// that set an engine event when the cursor reaches them.
//
// Our own mixer adds the playing buffers up in floating point and writes
// 16-bit samples. The system device runs it in the SDL audio callback
// (44100 Hz, 16-bit stereo), where nothing blocks or allocates: buffers talk
// to the callback through atomics, and notifications reach their events
// through a thread of the device. The virtual device mixes only when its
// owner advances it and keeps what it mixed, for tests and tools.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Platform {

class CEvent;

struct SAudioFormat
{
    int channels = 2; // 1 or 2
    int rate = 44100; // frames per second
    int bits = 16; // 8 (unsigned) or 16 (signed, little-endian)

    int GetBytesPerFrame() const { return channels * bits / 8; }
};

enum EAudioStatus : uint32_t
{
    AudioStatus_Playing = 0x1,
    AudioStatus_Looping = 0x4,
};

// Volume and pan limits in hundredths of a decibel; frequency limits in Hz.
constexpr int32_t kAudioVolumeMin = -10000;
constexpr int32_t kAudioVolumeMax = 0;
constexpr int32_t kAudioPanLeft = -10000;
constexpr int32_t kAudioPanRight = 10000;
constexpr uint32_t kAudioFrequencyMin = 100;
constexpr uint32_t kAudioFrequencyMax = 200000;
constexpr int kAudioMaxNotifications = 16;

class IAudioBuffer
{
public:
    virtual ~IAudioBuffer() = default;

    virtual const SAudioFormat& GetFormat() const = 0;
    // In bytes.
    virtual uint32_t GetSize() const = 0;
    // The bytes from offset up to offset + bytes, cut at the buffer's end:
    // lockedBytes tells how many. False outside the buffer. Writing where
    // the cursor plays is allowed (the next mix hears it).
    virtual bool Lock(uint32_t offset, uint32_t bytes, void** data, uint32_t* lockedBytes) = 0;
    virtual void Unlock() = 0;
    // From the current cursor; looping wraps at the end, otherwise the buffer
    // stops there with its cursor back at 0.
    virtual bool Play(bool looping) = 0;
    // When it returns, no mix reads the buffer any more.
    virtual bool Stop() = 0;
    // Byte offset of the next frame to play.
    virtual bool GetCurrentPosition(uint32_t* playCursor) = 0;
    virtual bool SetCurrentPosition(uint32_t playCursor) = 0;
    // EAudioStatus bits.
    virtual bool GetStatus(uint32_t* status) = 0;
    // -10000 (silent) .. 0 (as recorded).
    virtual bool SetVolume(int32_t hundredthsDb) = 0;
    // -10000 (right silent) .. 0 .. 10000 (left silent).
    virtual bool SetPan(int32_t hundredthsDb) = 0;
    // kAudioFrequencyMin .. kAudioFrequencyMax, or 0 for the format's rate.
    virtual bool SetFrequency(uint32_t hz) = 0;
    // Only while stopped; up to kAudioMaxNotifications offsets below the
    // size. The event is set each time the cursor moves onto or past one of
    // them and must outlive the buffer (or a later call with count 0).
    virtual bool SetNotificationPositions(const uint32_t* offsets, int count, CEvent* event) = 0;
};

class IAudioDevice
{
public:
    virtual ~IAudioDevice() = default;

    // The mixed output.
    virtual const SAudioFormat& GetOutputFormat() const = 0;
    // Silent (zeroed) data; null for a format outside SAudioFormat's range or
    // a size of 0 or of no whole frame.
    virtual std::unique_ptr<IAudioBuffer> CreateBuffer(const SAudioFormat& format, uint32_t bytes) = 0;
    // A second buffer playing the same data with a cursor and settings of
    // its own; the data lives while any of them does.
    virtual std::unique_ptr<IAudioBuffer> DuplicateBuffer(IAudioBuffer& original) = 0;
};

// The sound card through SDL (44100 Hz, 16-bit stereo). Null when it cannot
// open; the reason goes to error.
std::unique_ptr<IAudioDevice> OpenSystemAudioDevice(std::string* error);

// Result codes of the "dsound.dll" device layer (DirectSound's values, so
// the log names them).
constexpr uint32_t kDS_OK = 0x00000000u;
constexpr uint32_t kDSERR_NOAGGREGATION = 0x80040110u;
constexpr uint32_t kDSERR_INVALIDPARAM = 0x80070057u;
constexpr uint32_t kDSERR_NODRIVER = 0x88780078u;

// The device the "dsound.dll" layer hands out: its maker holds the one
// reference.
class IAudioDeviceObject : public IAudioDevice
{
public:
    // Drops one reference; the references left (0: the device is gone).
    virtual uint32_t Release() = 0;
};

// The "DirectSoundCreate" entry point of the "dsound.dll" device layer:
// the system device for a null device id (the default one), or
// DSERR_NODRIVER when it does not open. No other id and no outer object are
// known here.
using AudioDeviceCreateFunction = uint32_t (*)(const void* deviceId, IAudioDeviceObject** created, void* outer);
uint32_t CreateSystemAudioDevice(const void* deviceId, IAudioDeviceObject** created, void* outer);
// Whether an SDL audio driver starts here: without one, "dsound.dll" does
// not load, as on a machine without a sound card.
bool IsAudioOutputAvailable();

// Puts a device of the caller's (e.g. a virtual one that a test or a tool
// advances) under "dsound.dll" for the life of this object, in place of the
// system device. The device must outlive every object handed out for it.
// Main thread only; one loan at a time.
class CAudioDeviceLoan
{
public:
    explicit CAudioDeviceLoan(IAudioDevice& device);
    ~CAudioDeviceLoan();
    CAudioDeviceLoan(const CAudioDeviceLoan&) = delete;
    CAudioDeviceLoan& operator=(const CAudioDeviceLoan&) = delete;

    // Objects handed out and not yet released.
    int GetLiveObjects() const;
};

class CAudioMixer;

// Mixes only inside Advance, on the caller's thread; notifications are set
// before Advance returns.
class CVirtualAudioDevice : public IAudioDevice
{
public:
    // Output of any rate and 1 or 2 channels, always 16-bit.
    CVirtualAudioDevice(int rate, int channels);
    ~CVirtualAudioDevice() override;

    const SAudioFormat& GetOutputFormat() const override;
    std::unique_ptr<IAudioBuffer> CreateBuffer(const SAudioFormat& format, uint32_t bytes) override;
    std::unique_ptr<IAudioBuffer> DuplicateBuffer(IAudioBuffer& original) override;

    // Mixes the next frames and appends them to the output.
    void Advance(uint32_t frames);
    // Interleaved samples mixed so far.
    const std::vector<int16_t>& GetOutput() const { return m_output; }
    void ClearOutput() { m_output.clear(); }
    // How many times an event was set by a notification so far.
    uint64_t GetNotificationCount() const;

private:
    std::shared_ptr<CAudioMixer> m_mixer; // shared with the buffers it made
    std::vector<int16_t> m_output;
};

} // namespace Engine::Platform
