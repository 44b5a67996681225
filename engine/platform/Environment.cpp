#include "engine/platform/Environment.h"

#include <cstdlib>

namespace Engine::Platform {

std::string GetEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool IsEnvironmentSet(const char* name)
{
    return std::getenv(name) != nullptr;
}

bool IsDisplayAvailable()
{
    return !GetEnvironment("DISPLAY").empty() || !GetEnvironment("WAYLAND_DISPLAY").empty();
}

} // namespace Engine::Platform
