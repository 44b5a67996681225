#include "engine/platform/KeyCodes.h"

#include <SDL_keyboard.h>
#include <SDL_scancode.h>

#include <gtest/gtest.h>

using namespace Engine::Platform;

TEST(KeyCodes, ScancodesBecomeDirectInputCodes)
{
    const struct
    {
        int scancode;
        int code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},
        {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_TAB, 15},
        {SDL_SCANCODE_LCTRL, 29},
        {SDL_SCANCODE_RCTRL, 157},
        {SDL_SCANCODE_LSHIFT, 42},
        {SDL_SCANCODE_RSHIFT, 54},
        {SDL_SCANCODE_LALT, 56},
        {SDL_SCANCODE_RALT, 184},
        {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F10, 68},
        {SDL_SCANCODE_F12, 88},
        {SDL_SCANCODE_UP, 200},
        {SDL_SCANCODE_LEFT, 203},
        {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_DOWN, 208},
        {SDL_SCANCODE_A, 30},
        {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_KP_ENTER, 28},
        {SDL_SCANCODE_MUTE, -1},
        {-1, -1},
        {SDL_NUM_SCANCODES, -1},
        {100000, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScancodeToDirectInputKey(c.scancode), c.code) << "scancode " << c.scancode;
}

TEST(KeyCodes, ControlKeysMakeTheirCharacters)
{
    const struct
    {
        int scancode, keycode;
        bool ctrl, alt;
        char16_t character;
    } cases[] = {
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false, false, 8},
        {SDL_SCANCODE_TAB, SDLK_TAB, false, false, 9},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, false, false, 13},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false, false, 13},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, false, 27},
        {SDL_SCANCODE_C, SDLK_c, true, false, 3},
        {SDL_SCANCODE_V, SDLK_v, true, false, 22},
        {SDL_SCANCODE_X, SDLK_x, true, false, 24},
        {SDL_SCANCODE_J, SDLK_x, true, false, 24}, // the layout's letter counts
        {SDL_SCANCODE_C, SDLK_c, false, false, 0}, // SDL sends the text itself
        {SDL_SCANCODE_A, SDLK_a, true, false, 0},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, false, true, 0}, // Alt+Enter is the toggle
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(ControlCharacterForKey(c.scancode, c.keycode, c.ctrl, c.alt)), int(c.character))
            << "scancode " << c.scancode;
}
