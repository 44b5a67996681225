/*
 * Stores the one listener in a plain global; a second set silently replaces the first.
 */
#include "engine/sound/SampleListener.h"

namespace Engine::Sound {

namespace {
ISampleListener* g_listener = nullptr;
}

void SetSampleListener(ISampleListener* listener)
{
    g_listener = listener;
}

ISampleListener* GetSampleListener()
{
    return g_listener;
}

} // namespace Engine::Sound
