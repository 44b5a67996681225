/*
 * Keeps a sample's voices and picks one for each play. CreateVoices only makes the voice objects;
 * CreateDeviceBuffers must follow, giving voice 0 the decoded sound or stream ring and the others
 * copies of its buffer, then registering those that worked with the driver.
 */
#include "engine/sound/dsound/Sample_DSound.h"

#include "engine/sound/dsound/SoundDriver_DSound.h"

namespace Engine::Sound::SoundDriver_DSound {

CSample_DSound::~CSample_DSound()
{
    for (auto it = m_voices.rbegin(); it != m_voices.rend(); ++it) {
        // Taken off the driver's list before release, so the worker can't refill a voice whose
        // buffer is going.
        if (it->IsCreated() && m_pDriver != nullptr)
            m_pDriver->RemoveBuffer(&*it);
        it->Release();
    }
    m_voices.clear();
}

bool CSample_DSound::CreateVoices(int32_t count, int32_t group)
{
    m_group = group;
    m_requestedVoices = count;
    // A count of 0 still needs one voice; m_requestedVoices keeps the 0, which marks the sample as
    // streamed.
    const int32_t n = count > 0 ? count : 1;
    for (int32_t i = 0; i < n; ++i) {
        m_voices.emplace_back();
        m_voices.back().SetDriver(m_pDriver);
    }
    return true;
}

void CSample_DSound::CreateDeviceBuffers()
{
    if (m_voices.empty())
        return;
    CBuffer_DSound& first = m_voices.front();
    first.CreateBuffer(this);
    for (size_t i = 1; i < m_voices.size(); ++i)
        m_voices[i].DuplicateFrom(first);
    for (CBuffer_DSound& voice : m_voices) {
        if (voice.IsCreated() && m_pDriver != nullptr)
            m_pDriver->AddBuffer(&voice);
    }
}

bool CSample_DSound::Play(const CSamplePlayParams& params)
{
    if (m_voices.empty())
        return true;
    CBuffer_DSound* chosen = nullptr;
    for (CBuffer_DSound& voice : m_voices) {
        if (voice.IsStopped() == 1) {
            chosen = &voice;
            break;
        }
    }
    if (chosen == nullptr) {
        int32_t furthest = 0;
        for (CBuffer_DSound& voice : m_voices) {
            const int32_t position = voice.GetPosition();
            // The strict comparison keeps the earlier voice on a tie: positions 300, 900 and 900
            // choose the second.
            if (chosen == nullptr || position > furthest) {
                chosen = &voice;
                furthest = position;
            }
        }
    }
    chosen->Play(params);
    return true;
}

CBuffer* CSample_DSound::GetBuffer(int32_t index)
{
    if (index < 0 || index >= GetBufferCount())
        return nullptr;
    return &m_voices[size_t(index)];
}

} // namespace Engine::Sound::SoundDriver_DSound
