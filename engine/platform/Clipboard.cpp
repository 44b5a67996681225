/*
 * Passes clipboard text between std::string and SDL; reading copies SDL's buffer and then frees
 * it, so callers own only the returned string.
 */
#include "engine/platform/Clipboard.h"

#include <SDL.h>

namespace Engine::Platform {

bool SetClipboardText(const std::string& utf8)
{
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

std::string GetClipboardText()
{
    if (!SDL_HasClipboardText())
        return std::string();
    char* text = SDL_GetClipboardText(); // never null; "" on failure
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

} // namespace Engine::Platform
