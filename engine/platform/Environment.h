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

} // namespace Engine::Platform
