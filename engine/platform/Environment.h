// Environment variables and the questions the engine asks of them: whether a
// display exists, and the switches tests and CI use to keep the engine from
// opening real message boxes or browsers.
#pragma once

#include <string>

namespace Engine::Platform {

// The value of an environment variable; empty when it is unset.
std::string GetEnvironment(const char* name);
// True when the variable is set, even to an empty value.
bool IsEnvironmentSet(const char* name);

// True when an X11 or Wayland display is named (DISPLAY or WAYLAND_DISPLAY
// set and not empty); says nothing about whether it can be reached.
bool IsDisplayAvailable();

// With ENGINE_STOP_AFTER=WHAT in the environment, the process stops itself
// (SIGSTOP) when it reaches the named point, so that a test sees what the
// display shows there before anything else happens; it goes on when sent
// SIGCONT. The point: "resize" (a mode change gave the window its new
// size, before the renderer drew or presented anything at that size).
void StopIfAsked(const char* what);

} // namespace Engine::Platform
