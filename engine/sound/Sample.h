// The sample as screens and the board play it.
#pragma once

#include "engine/sound/SampleBase.h"
#include "engine/sound/SamplePlayParams.h"

namespace Engine::Sound {

class CBuffer;

class CSample : public CSampleBase
{
public:
    using CSampleBase::CSampleBase;

    // The driver picks a voice; false only when the sample has no driver side.
    bool Play(CSamplePlayParams& params);
    // Volume 1, pan 0, once.
    void PlayOnce();
    // Volume 1, pan 0, looped; the result is dropped (music starts this way
    // right after loading).
    void PlayLooped();
    // Looped from a frame (a streamed sample seeks its decoders there; a
    // static one starts at its beginning).
    void PlayLoopedFrom(int32_t frame);
    // The voice at index, or null outside 0..voice count - 1.
    CBuffer* GetBuffer(int32_t index) const;
};

} // namespace Engine::Sound
