// The silent sound driver: every call succeeds and nothing is heard, so the
// game runs unchanged on a machine whose sound device will not start. It has
// no thread and needs no lock.
#pragma once

#include "engine/sound/SoundDriver.h"

namespace Engine::Sound::SoundDriver_NoSound {

class CSoundDriver_NoSound : public CSoundDriver
{
public:
    explicit CSoundDriver_NoSound(CSoundManager* soundManager) : CSoundDriver(soundManager) {}

    void Lock() override {}
    void Unlock() override {}
    // Always true; the arguments are ignored.
    bool Init(const CDriverParams& params, int32_t rate, int32_t flags) override;
    void Done() override {}
    // A CSample_NoSound with no voices.
    CSampleImpl* CreateSampleImpl() override;
};

} // namespace Engine::Sound::SoundDriver_NoSound
