/*
 * Fills in the play parameters for the common ways to start a sample and hands them to the
 * driver's side, if there is one.
 */
#include "engine/sound/Sample.h"

#include "engine/sound/SampleListener.h"

namespace Engine::Sound {

bool CSample::Play(CSamplePlayParams& params)
{
    // The listener hears of the start first, even when there is no driver side or the play then
    // fails.
    if (ISampleListener* listener = GetSampleListener())
        listener->OnSampleStarted(GetName());
    CSampleImpl* impl = GetImpl();
    return impl != nullptr && impl->Play(params);
}

void CSample::PlayOnce()
{
    CSamplePlayParams params;
    params.SetVolume(1.0f).SetPan(0.0f).SetLoop(false);
    Play(params);
}

void CSample::PlayLoopedFrom(int32_t frame)
{
    CSamplePlayParams params;
    params.SetVolume(1.0f).SetPan(0.0f).SetLoop(true).SetStartFrame(frame);
    Play(params);
}

void CSample::PlayLooped()
{
    CSamplePlayParams params;
    params.SetVolume(1.0f).SetPan(0.0f).SetLoop(true);
    Play(params);
}

CBuffer* CSample::GetBuffer(int32_t index) const
{
    CSampleImpl* impl = GetImpl();
    return impl != nullptr ? impl->GetBuffer(index) : nullptr;
}

} // namespace Engine::Sound
