/*
 * Starts without opening a device and hands out empty silent samples, which the caller owns and
 * must delete.
 */
#include "engine/sound/SoundDriver_NoSound.h"

#include "engine/sound/Sample_NoSound.h"

namespace Engine::Sound::SoundDriver_NoSound {

bool CSoundDriver_NoSound::Init(const CDriverParams& /*params*/, int32_t /*rate*/, int32_t /*flags*/)
{
    return true;
}

CSampleImpl* CSoundDriver_NoSound::CreateSampleImpl()
{
    return new CSample_NoSound();
}

} // namespace Engine::Sound::SoundDriver_NoSound
