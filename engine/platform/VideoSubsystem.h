// Starting SDL's video subsystem for the window and the display-mode source
// (internal to the platform layer).
#pragma once

namespace Engine::Platform {

// Starts (or counts one more user of) the video subsystem; false when the
// display cannot be reached. Each true is matched by one SDL_QuitSubSystem.
bool StartVideoSubsystem();

} // namespace Engine::Platform
