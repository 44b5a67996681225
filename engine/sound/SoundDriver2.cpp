/*
 * Forwards the driver lock to one critical section for all threads.
 */
#include "engine/sound/SoundDriver2.h"

namespace Engine::Sound {

void CSoundDriver2::Lock()
{
    m_lock.Enter();
}

void CSoundDriver2::Unlock()
{
    m_lock.Leave();
}

} // namespace Engine::Sound
