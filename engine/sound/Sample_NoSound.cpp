/*
 * Keeps its silent voices by value in one vector, so a later CreateVoices may move them and void
 * every pointer GetBuffer gave out.
 */
#include "engine/sound/Sample_NoSound.h"

namespace Engine::Sound::SoundDriver_NoSound {

bool CSample_NoSound::CreateVoices(int32_t count, int32_t group)
{
    m_group = group;
    const int32_t n = count > 0 ? count : 1;
    m_voices.resize(m_voices.size() + static_cast<size_t>(n));
    return true;
}

CBuffer* CSample_NoSound::GetBuffer(int32_t index)
{
    if (index < 0 || index >= GetBufferCount())
        return nullptr;
    return &m_voices[static_cast<size_t>(index)];
}

} // namespace Engine::Sound::SoundDriver_NoSound
