#include "engine/platform/MessageBox.h"

#include "engine/platform/Environment.h"

#include <SDL.h>

#include <cstdio>

namespace Engine::Platform {

namespace {

Uint32 GetBoxFlags(EMessageBoxKind kind)
{
    switch (kind) {
    case EMessageBoxKind::Warning:
        return SDL_MESSAGEBOX_WARNING;
    case EMessageBoxKind::Information:
        return SDL_MESSAGEBOX_INFORMATION;
    case EMessageBoxKind::Error:
        break;
    }
    return SDL_MESSAGEBOX_ERROR;
}

} // namespace

bool ShowMessageBox(const std::string& title, const std::string& text, EMessageBoxKind kind, std::string* why)
{
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    const char* reason = nullptr;
    if (!IsDisplayAvailable())
        reason = "no display";
    else if (IsEnvironmentSet(Switch::kNoMessageBox))
        reason = "message boxes are switched off (ENGINE_NO_MESSAGEBOX)";
    else if (SDL_ShowSimpleMessageBox(GetBoxFlags(kind), title.c_str(), text.c_str(), nullptr) == 0)
        return true;
    else
        reason = SDL_GetError();
    if (why)
        *why = reason;
    return false;
}

} // namespace Engine::Platform
