// One voice of the device driver: a device buffer holding the whole decoded
// sound, or for a stream a ring of four segments that the worker refills
// one segment behind the play cursor.
#pragma once

#include "engine/sound/Buffer2.h"

#include <cstdint>
#include <memory>

namespace Engine::Platform {
class CEvent;
class IAudioBuffer;
} // namespace Engine::Platform

namespace Engine::Sound::SoundDriver_DSound {

class CSample_DSound;

class CBuffer_DSound : public CBuffer2
{
public:
    // Frames per segment of a stream (0.4 s at 44100 Hz).
    static constexpr uint32_t kSegmentFrames = 17640;

    CBuffer_DSound();
    ~CBuffer_DSound() override;
    CBuffer_DSound(const CBuffer_DSound&) = delete;
    CBuffer_DSound& operator=(const CBuffer_DSound&) = delete;

    // Voice 0 of a sample: decodes (static) or prepares (stream) and makes
    // the device buffer. False leaves the voice silent.
    bool CreateBuffer(CSample_DSound* owner);
    // A later voice: a copy of voice 0's buffer sharing its data.
    bool DuplicateFrom(CBuffer_DSound& first);

    void SetPosition(uint32_t frame) override;
    bool Play(CSamplePlayParams params) override;
    bool Stop() override;
    bool IsCreated() override { return m_valid; }
    bool IsLoaded() override { return m_valid; }
    int32_t IsStopped() override;
    void Refill() override;
    void Release() override;
    int32_t GetPosition() override;
    bool SetVolume(float volume) override;
    bool SetPan(float pan) override;
    bool SetFrequency(float ratio) override;

    bool IsStream() const;
    // Bytes per segment (streams).
    uint32_t GetSegmentBytes() const { return m_segmentBytes; }
    int32_t GetSegment() const { return m_segment; }
    // The event the device sets at each segment start (streams only).
    const std::shared_ptr<Platform::CEvent>& GetNotifyEvent() const { return m_pNotifyEvent; }
    Platform::IAudioBuffer* GetDeviceBuffer() const { return m_pDSB.get(); }

private:
    CSample_DSound* Owner() const;
    void FillWithSilence();
    // Streams: the staging copy into one segment of the ring; the next
    // segment's sound into the staging copy (false, silence, at the end);
    // the whole ring and the staging copy at the start of play.
    void WriteSegment(int32_t segment);
    bool ReadSegment();
    void FillRing();

    std::shared_ptr<Platform::CEvent> m_pNotifyEvent; // the worker's wait list may hold it a little longer
    std::unique_ptr<Platform::IAudioBuffer> m_pDSB;
    uint32_t m_segmentBytes = 0;
    int32_t m_segment = -1;
    int32_t m_drainLeft = 0; // segment starts until a finished stream stops
    int32_t m_nextDataFrame = 0;
    int32_t m_segmentStart[4] = {};
    int32_t m_stampedPosition = 0;
    uint32_t m_stampTime = 0;
};

} // namespace Engine::Sound::SoundDriver_DSound
