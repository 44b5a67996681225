/*
 * Answers each question with a fresh getenv, so nothing is cached between calls.
 */
#include "engine/platform/Environment.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace Engine::Platform {

std::string GetEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    // A std::string cannot be built from null, so unset reads the same as empty.
    return value ? std::string(value) : std::string();
}

bool IsEnvironmentSet(const char* name)
{
    return std::getenv(name) != nullptr;
}

bool IsSwitchOn(const char* name)
{
    const char* value = std::getenv(name);
    // Only the exact text "0" counts as off: "00" and "false" are on.
    return value && *value && std::strcmp(value, "0") != 0;
}

void StopIfAsked(const char* what)
{
    const char* asked = std::getenv(Switch::kStopAfter);
    if (asked && what && std::strcmp(asked, what) == 0)
        std::raise(SIGSTOP);
}

bool IsDisplayAvailable()
{
    return !GetEnvironment("DISPLAY").empty() || !GetEnvironment("WAYLAND_DISPLAY").empty();
}

} // namespace Engine::Platform
