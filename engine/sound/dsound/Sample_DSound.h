// The device driver's side of one sample: its decoders and its voices.
// A requested voice count of 0 makes one streamed voice.
#pragma once

#include "engine/sound/SampleDecoderList.h"
#include "engine/sound/SampleImpl.h"
#include "engine/sound/dsound/Buffer_DSound.h"

#include <deque>

namespace Engine::Sound::SoundDriver_DSound {

class CSoundDriver_DSound;

class CSample_DSound : public CSampleImpl, public CSampleDecoderList
{
public:
    explicit CSample_DSound(CSoundDriver_DSound* driver) : m_pDriver(driver) {}
    // Unregisters and releases the voices, last first.
    ~CSample_DSound() override;
    CSample_DSound(const CSample_DSound&) = delete;
    CSample_DSound& operator=(const CSample_DSound&) = delete;

    void Load(const CString& name) override { AddDecoder(name); }
    void CreateDeviceBuffers() override;
    bool CreateVoices(int32_t count, int32_t group) override;
    // The first stopped voice, else the one furthest on (the first of equals)
    // restarts; true in every case.
    bool Play(const CSamplePlayParams& params) override;
    int32_t GetLength() override { return GetDecodersLength(); }
    int32_t GetRate() override { return GetDecodersRate(); }
    CBuffer* GetBuffer(int32_t index) override;
    int32_t GetBufferCount() override { return int32_t(m_voices.size()); }

    bool IsStreamed() const { return m_requestedVoices == 0; }
    CSoundDriver_DSound* GetDriver() const { return m_pDriver; }

private:
    CSoundDriver_DSound* m_pDriver;
    std::deque<CBuffer_DSound> m_voices; // stable addresses: the driver keeps pointers
    int32_t m_requestedVoices = 0;
};

} // namespace Engine::Sound::SoundDriver_DSound
