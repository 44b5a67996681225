// How one sample is played: the record a caller fills and hands to
// CSample::Play, copied into the voice that plays it.
#pragma once

#include <cstdint>

namespace Engine::Sound {

struct CSamplePlayParams
{
    float m_Pitch = 1.0f; // frequency ratio: the voice plays at ratio x the sample's rate
    float m_Volume = 1.0f; // linear, 0..1
    float m_Pan = 0.0f; // -1 left .. +1 right
    bool m_Loop = false; // repeat the sound
    int32_t m_StartFrame = 0; // first frame to play; streamed samples only
    float m_Fade = 1.0f; // fade level the voice starts with
    float m_GainA = 1.0f; // extra volume factors
    float m_GainB = 1.0f;

    // Each setter returns the record, so calls chain.
    CSamplePlayParams& SetPitch(float pitch)
    {
        m_Pitch = pitch;
        return *this;
    }
    CSamplePlayParams& SetVolume(float volume)
    {
        m_Volume = volume;
        return *this;
    }
    CSamplePlayParams& SetPan(float pan)
    {
        m_Pan = pan;
        return *this;
    }
    CSamplePlayParams& SetLoop(bool loop)
    {
        m_Loop = loop;
        return *this;
    }
    CSamplePlayParams& SetStartFrame(int32_t frame)
    {
        m_StartFrame = frame;
        return *this;
    }
};

} // namespace Engine::Sound
