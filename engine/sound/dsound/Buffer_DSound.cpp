/*
 * Plays one voice, either as a fully decoded sound in a device buffer or as a stream through a
 * four-segment ring. For a stream, m_staging holds the sound one segment ahead of the ring: Play
 * seeks the decoders, fills the ring and reads one segment more. Each Refill then writes the
 * staged segment over the one just played and reads the next. Play and Stop take the driver lock,
 * which the worker also holds around Refill, so ring, staging copy and counters change together.
 * CreateBuffer or DuplicateFrom has to succeed before Play does anything.
 */
#include "engine/sound/dsound/Buffer_DSound.h"

#include "engine/core/Log.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/Event.h"
#include "engine/platform/Time.h"
#include "engine/sound/dsound/Sample_DSound.h"
#include "engine/sound/dsound/SoundDriver_DSound.h"

#include <algorithm>
#include <cstring>

namespace Engine::Sound::SoundDriver_DSound {

namespace {

// A non-looping stream keeps playing this many segment starts after its
// last read found nothing: the last data sits one ring (four segments)
// behind the cursor.
constexpr int32_t kSegmentsToDrain = 4;

// Formats 0 and 1 are mono, 2 and up stereo; 0 and 2 have 8 bits, the others 16. So format 2 gives
// 8-bit stereo and format 3 gives 16-bit stereo.
Platform::SAudioFormat FormatOf(int32_t format, int32_t rate)
{
    Platform::SAudioFormat result;
    result.channels = format >= 2 ? 2 : 1;
    result.rate = rate;
    result.bits = (format == 0 || format == 2) ? 8 : 16;
    return result;
}

// 8-bit samples are unsigned with their middle at 0x80, so zero bytes would be a full negative
// swing there; 16-bit samples are signed and rest at 0.
uint8_t SilenceOf(const Platform::SAudioFormat& format)
{
    return format.bits == 8 ? 0x80 : 0;
}

} // namespace

CBuffer_DSound::CBuffer_DSound()
{
    m_stampTime = Platform::GetMonotonicMilliseconds();
}

CBuffer_DSound::~CBuffer_DSound()
{
    Release();
}

CSample_DSound* CBuffer_DSound::Owner() const
{
    return static_cast<CSample_DSound*>(m_pOwner);
}

bool CBuffer_DSound::IsStream() const
{
    return Owner() != nullptr && Owner()->IsStreamed();
}

bool CBuffer_DSound::CreateBuffer(CSample_DSound* owner)
{
    auto* driver = static_cast<CSoundDriver_DSound*>(m_pDriver);
    Platform::IAudioDevice* device = driver != nullptr ? driver->GetDevice() : nullptr;
    if (device == nullptr || owner == nullptr)
        return false;
    const bool stream = owner->IsStreamed();
    if (!owner->PrepareDecoders())
        return false;
    m_pOwner = owner;
    const Platform::SAudioFormat format = FormatOf(owner->GetDecodersFormat(), owner->GetDecodersRate());
    const uint32_t bpf = uint32_t(format.GetBytesPerFrame());
    uint32_t size;
    if (stream) {
        // With 4 bytes per frame a segment is 17640 * 4 = 70560 bytes and the ring 282240, which
        // lasts 1.6 s at 44100 Hz.
        m_segmentBytes = bpf * kSegmentFrames;
        m_staging.assign(m_segmentBytes, SilenceOf(format));
        size = 4 * m_segmentBytes;
    } else {
        owner->DecodeAll(m_staging);
        if (owner->GetDecoderCount() > 0)
            owner->GetDecoder(0)->Close();
        // Drops a partial frame at the end: with 4 bytes per frame, 10 decoded bytes become 8.
        m_staging.resize(m_staging.size() / bpf * bpf);
        size = uint32_t(m_staging.size());
    }
    CLog& log = CLog::GetInstance();
    m_pDSB = device->CreateBuffer(format, size);
    if (!m_pDSB) {
        log.WriteLine("CSoundOutput_DSound::Init() : CreateSoundBuffer(...) [Software] : FAILED");
        m_pDSB = device->CreateBuffer(format, size);
        if (!m_pDSB) {
            log.WriteLine("CSoundOutput_DSound::Init() : CreateSoundBuffer(...) [Hardware] : FAILED");
            m_staging.clear();
            return false;
        }
    }
    if (stream) {
        m_pNotifyEvent = std::make_shared<Platform::CEvent>();
        // All four segment starts set the same event, so the signal doesn't tell which segment
        // began; Refill works that out from the cursor.
        const uint32_t offsets[4] = {0, m_segmentBytes, 2 * m_segmentBytes, 3 * m_segmentBytes};
        if (!m_pDSB->SetNotificationPositions(offsets, 4, m_pNotifyEvent.get())) {
            m_pDSB.reset();
            m_pNotifyEvent.reset();
            log.WriteLine("m_pDSB->Release() : %d", 0);
            m_staging.clear();
            return false;
        }
    }
    // Set only once the buffer, and for a stream its notifications, exist. Release does nothing
    // while this is false, so the failure paths above clean up for themselves.
    m_valid = true;
    void* data = nullptr;
    uint32_t locked = 0;
    if (m_pDSB->Lock(0, size, &data, &locked)) {
        if (stream)
            std::memset(data, SilenceOf(format), locked);
        else
            std::memcpy(data, m_staging.data(), std::min<size_t>(locked, m_staging.size()));
        m_pDSB->Unlock();
    }
    // The device buffer now has the sound, so the static copy can go. A stream keeps m_staging for
    // its read-ahead.
    if (!stream) {
        m_staging.clear();
        m_staging.shrink_to_fit();
    }
    return true;
}

// m_segmentBytes stays 0 and no event is made, so Refill ignores a copied voice. If voice 0 has no
// device buffer, this one keeps the owner but stays invalid.
bool CBuffer_DSound::DuplicateFrom(CBuffer_DSound& first)
{
    m_pOwner = first.m_pOwner;
    auto* driver = static_cast<CSoundDriver_DSound*>(m_pDriver);
    if (!first.m_pDSB || driver == nullptr || driver->GetDevice() == nullptr)
        return false;
    m_pDSB = driver->GetDevice()->DuplicateBuffer(*first.m_pDSB);
    m_valid = m_pDSB != nullptr;
    return m_valid;
}

// Moves only the bookkeeping that GetPosition counts from; neither the decoders nor the device
// cursor are touched. All four segment starts are set, whichever segment the cursor is in.
void CBuffer_DSound::SetPosition(uint32_t frame)
{
    CDriverLock hold(m_pDriver);
    std::fill(std::begin(m_segmentStart), std::end(m_segmentStart), int32_t(frame));
    m_stampedPosition = int32_t(frame);
    m_stampTime = Platform::GetMonotonicMilliseconds();
}

bool CBuffer_DSound::Play(CSamplePlayParams params)
{
    if (!m_pDSB)
        return false;
    CDriverLock hold(m_pDriver);
    if (IsStopped() != 1)
        Stop();
    bool looping = params.m_Loop;
    if (IsStream()) {
        // The ring itself must go round even for a sound that plays once; Refill ends such a
        // stream through m_drainLeft. The caller's loop flag goes to the decoders in ReadSegment
        // instead.
        looping = true;
        Owner()->SeekDecoders(params.m_StartFrame);
        m_nextDataFrame = Owner()->GetDecodersPosition();
        SetPosition(uint32_t(m_nextDataFrame));
    }
    SetVolumeFactor1(params.m_GainA);
    SetVolumeFactor2(params.m_GainB);
    SetFadeLevel(params.m_Fade);
    SetVolume(params.m_Volume);
    SetPan(params.m_Pan);
    SetFrequency(params.m_Pitch);
    m_segment = -1;
    m_drainLeft = 0;
    m_pDSB->SetCurrentPosition(0);
    // Both must be set before FillRing: ReadSegment takes the loop flag from m_params, and an
    // m_endOfStream left over from the last play would give nothing but silence.
    m_params = params;
    m_endOfStream = false;
    if (IsStream())
        FillRing();
    m_pDSB->Play(looping);
    return true;
}

void CBuffer_DSound::WriteSegment(int32_t segment)
{
    void* data = nullptr;
    uint32_t locked = 0;
    if (m_pDSB->Lock(uint32_t(segment) * m_segmentBytes, m_segmentBytes, &data, &locked)) {
        if (locked != m_segmentBytes)
            CLog::GetInstance().WriteLine(
                "Engine::Sound::CSoundDriver_DSound::CBuffer_DSound::Update() : Lock() : Locked %d bytes, but "
                "requested %d",
                int(locked), int(m_segmentBytes));
        std::memcpy(data, m_staging.data(), std::min<size_t>(locked, m_staging.size()));
        m_pDSB->Unlock();
    }
}

// Only a read of zero bytes ends the stream; a shorter read than asked for still counts as data.
// Once m_endOfStream is set, later calls give silence without asking the decoders.
bool CBuffer_DSound::ReadSegment()
{
    int32_t bytes = int32_t(m_segmentBytes);
    if (!m_endOfStream)
        Owner()->ReadDecoders(m_staging.data(), bytes, m_params.m_Loop);
    if (m_endOfStream || bytes == 0) {
        std::fill(m_staging.begin(), m_staging.end(), SilenceOf(m_pDSB->GetFormat()));
        m_endOfStream = true;
        return false;
    }
    return true;
}

void CBuffer_DSound::FillRing()
{
    // The whole ring holds sound before the cursor moves, so the sound
    // starts with the play; the device sets no event for offset 0 at the
    // start, only when the cursor comes round to it.
    int32_t withData = 0;
    for (int32_t segment = 0; segment < 4; ++segment) {
        m_segmentStart[segment] = Owner()->GetDecodersPosition();
        withData += ReadSegment() ? 1 : 0;
        WriteSegment(segment);
    }
    // Segment 3 counts as served, so a Refill while the cursor is still in segment 0 does nothing;
    // the first real one comes when segment 1 starts. m_nextDataFrame is taken before the extra
    // read, so it is the first frame of the staged segment.
    m_segment = 3;
    m_nextDataFrame = Owner()->GetDecodersPosition();
    if (m_endOfStream) {
        // Stops when the first segment without sound starts.
        m_drainLeft = withData;
    } else if (!ReadSegment()) {
        m_drainLeft = kSegmentsToDrain;
    }
}

// Clears the staging copy along with the ring, so no sound from before the stop is left in either.
void CBuffer_DSound::FillWithSilence()
{
    const uint8_t silence = SilenceOf(m_pDSB->GetFormat());
    void* data = nullptr;
    uint32_t locked = 0;
    if (m_pDSB->Lock(0, m_pDSB->GetSize(), &data, &locked)) {
        std::memset(data, silence, locked);
        m_pDSB->Unlock();
    }
    std::fill(m_staging.begin(), m_staging.end(), silence);
}

bool CBuffer_DSound::Stop()
{
    if (!m_pDSB)
        return false;
    CDriverLock hold(m_pDriver);
    const bool stopped = m_pDSB->Stop();
    if (IsStream())
        FillWithSilence();
    return stopped;
}

// A voice with no device buffer, or whose status can't be read, counts as stopped.
// CSample_DSound::Play can therefore choose it, and its Play then returns false.
int32_t CBuffer_DSound::IsStopped()
{
    uint32_t status = 0;
    if (!m_pDSB || !m_pDSB->GetStatus(&status) || !(status & Platform::AudioStatus_Playing))
        return 1;
    return 0;
}

void CBuffer_DSound::Refill()
{
    if (!m_valid || IsStopped() == 1 || m_segmentBytes == 0)
        return;
    const uint32_t bpf = m_pDSB->GetFormat().GetBytesPerFrame();
    uint32_t cursor = 0;
    m_pDSB->GetCurrentPosition(&cursor);
    // With 70560-byte segments and 4-byte frames, a cursor at 150000 is in segment 2, 8880 bytes
    // or 2220 frames in. The position is then m_segmentStart[2] + 2220, and the segment to refill
    // is 1.
    const int32_t playing = int32_t(cursor / m_segmentBytes) % 4;
    m_stampTime = Platform::GetMonotonicMilliseconds();
    m_stampedPosition = int32_t(cursor % m_segmentBytes / bpf) + m_segmentStart[playing];
    // The segment just played, three ahead of the cursor; "playing - 1" would
    // be -1 for segment 0.
    const int32_t segment = (playing + 3) % 4;
    if (segment == m_segment)
        return; // this segment start was served already
    m_segment = segment;
    // Writes what was staged last time, so the slot gets the start frame noted before that read;
    // m_nextDataFrame moves on only afterwards.
    m_segmentStart[m_segment] = m_nextDataFrame;
    WriteSegment(m_segment);
    if (m_endOfStream) {
        // The last data has to come round under the cursor before the stop.
        if (--m_drainLeft <= 0)
            m_pDSB->Stop();
        std::fill(m_staging.begin(), m_staging.end(), SilenceOf(m_pDSB->GetFormat()));
        return;
    }
    m_nextDataFrame = Owner()->GetDecodersPosition();
    if (!ReadSegment())
        m_drainLeft = kSegmentsToDrain;
}

// Safe to repeat, since m_valid turns false at the end: the sample's destructor calls it, and the
// voice's own destructor calls it again. The first call needs the owner alive, as it closes the
// owner's decoder.
void CBuffer_DSound::Release()
{
    if (!m_valid)
        return;
    m_staging.clear();
    m_staging.shrink_to_fit();
    // The device buffer goes first: it stops setting the event.
    m_pDSB.reset();
    m_pNotifyEvent.reset();
    if (Owner() != nullptr && Owner()->GetDecoderCount() > 0)
        Owner()->GetDecoder(0)->Close();
    m_valid = false;
}

int32_t CBuffer_DSound::GetPosition()
{
    if (IsStream()) {
        CDriverLock hold(m_pDriver);
        const uint32_t elapsed = Platform::GetMonotonicMilliseconds() - m_stampTime;
        if (elapsed > 1000000)
            return m_stampedPosition;
        // Estimates from the clock between refills: a stamp of 17640 at 44100 Hz, 200 ms old,
        // gives 17640 + 8820 = 26460. The product needs 64 bits, as 44100 * 1000000 does not fit
        // in 32. A looping sound wraps at its length, others stop there.
        const int64_t position = int64_t(m_stampedPosition) + int64_t(Owner()->GetRate()) * elapsed / 1000;
        const int64_t length = Owner()->GetLength();
        if (m_params.m_Loop)
            return length > 0 ? int32_t(position % length) : m_stampedPosition;
        return int32_t(std::min(position, length));
    }
    uint32_t cursor = 0;
    if (!m_pDSB || !m_pDSB->GetCurrentPosition(&cursor))
        return 0;
    return int32_t(cursor / uint32_t(m_pDSB->GetFormat().GetBytesPerFrame()));
}

bool CBuffer_DSound::SetVolume(float volume)
{
    if (!m_pDSB)
        return false;
    return m_pDSB->SetVolume(ComputeDeviceVolume(volume));
}

bool CBuffer_DSound::SetPan(float pan)
{
    if (!m_pDSB)
        return false;
    return m_pDSB->SetPan(PanToDevice(pan));
}

bool CBuffer_DSound::SetFrequency(float ratio)
{
    if (!m_pDSB || m_pOwner == nullptr)
        return false;
    return m_pDSB->SetFrequency(PitchToFrequency(ratio, m_pOwner->GetRate()));
}

} // namespace Engine::Sound::SoundDriver_DSound
