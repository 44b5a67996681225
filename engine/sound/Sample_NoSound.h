// The silent driver's sample: it keeps silent voices and answers every query
// with a harmless value (length and rate 0), so callers see a valid sample
// that never sounds.
#pragma once

#include "engine/sound/Buffer_NoSound.h"
#include "engine/sound/SampleImpl.h"

#include <vector>

namespace Engine::Sound::SoundDriver_NoSound {

class CSample_NoSound : public CSampleImpl
{
public:
    void Load(const CString& /*name*/) override {}
    void CreateDeviceBuffers() override {}
    // Appends count voices (one when count is 0); always true.
    bool CreateVoices(int32_t count, int32_t group) override;
    bool Play(const CSamplePlayParams& /*params*/) override { return true; }
    int32_t GetLength() override { return 0; }
    int32_t GetRate() override { return 0; }
    CBuffer* GetBuffer(int32_t index) override;
    int32_t GetBufferCount() override { return static_cast<int32_t>(m_voices.size()); }

private:
    std::vector<CBuffer_NoSound> m_voices;
};

} // namespace Engine::Sound::SoundDriver_NoSound
