// Who hears of samples starting and being let go: the game's autotest mode
// prints a line for each. Main thread only; at most one listener.
#pragma once

#include "engine/core/String.h"

namespace Engine::Sound {

class ISampleListener
{
public:
    virtual ~ISampleListener() = default;
    // A sample was asked to play (whether or not a voice was free).
    virtual void OnSampleStarted(const CString& name) = 0;
    // An owner gave back its last load of a sample, which stops its voices.
    virtual void OnSampleStopped(const CString& name) = 0;
};

// Null removes the listener. Not owned: it must stay until removed.
void SetSampleListener(ISampleListener* listener);
ISampleListener* GetSampleListener();

} // namespace Engine::Sound
