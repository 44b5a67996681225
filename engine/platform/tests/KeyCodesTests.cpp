/*
 * Pins down the key and mouse translation as tables of SDL input and expected result, each walked
 * by a loop. Scancodes are checked twice through the same function, once against literal numbers
 * and once against the Key constants, so a constant and the translation cannot drift together
 * unnoticed for the keys both tables hold. Control characters and mouse buttons have tables of
 * their own. The tests share no state and may run in any order.
 */
#include "engine/platform/KeyCodes.h"
#include "engine/platform/Keys.h"

#include <SDL_keyboard.h>
#include <SDL_mouse.h>
#include <SDL_scancode.h>

#include <gtest/gtest.h>

using namespace Engine::Platform;

// Left and right modifiers must stay distinct: right Ctrl is 157, which is left Ctrl's 29 plus
// 128, and right Alt is 184, or 56 plus 128. Keypad Enter shares 28 with Return. A key without a
// code gives -1, as do values outside SDL's range on either side.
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
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // scancode tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(ScancodeToDirectInputKey(c.scancode), c.code) << "scancode " << c.scancode;
}

// With Ctrl held, a letter gives its place in the alphabet: c is 3, v is 22, x is 24. Ctrl+A gives
// 0 rather than 1, so the rule does not extend to every letter. Here 0 means no character.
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

TEST(KeyCodes, EveryNamedKeyIsTheCodeItsKeySends)
{
    const struct
    {
        int scancode;
        int32_t named;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, Key::Escape},  {SDL_SCANCODE_1, Key::Digit1},
        {SDL_SCANCODE_0, Key::Digit0},       {SDL_SCANCODE_BACKSPACE, Key::Backspace},
        {SDL_SCANCODE_TAB, Key::Tab},        {SDL_SCANCODE_Q, Key::Q},
        {SDL_SCANCODE_RETURN, Key::Enter},   {SDL_SCANCODE_KP_ENTER, Key::Enter},
        {SDL_SCANCODE_LCTRL, Key::LControl}, {SDL_SCANCODE_A, Key::A},
        {SDL_SCANCODE_LSHIFT, Key::LShift},  {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_RSHIFT, Key::RShift},  {SDL_SCANCODE_LALT, Key::LAlt},
        {SDL_SCANCODE_SPACE, Key::Space},    {SDL_SCANCODE_F1, Key::F1},
        {SDL_SCANCODE_F2, Key::F2},          {SDL_SCANCODE_F3, Key::F3},
        {SDL_SCANCODE_F4, Key::F4},          {SDL_SCANCODE_F10, Key::F10},
        {SDL_SCANCODE_F11, Key::F11},        {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_RCTRL, Key::RControl}, {SDL_SCANCODE_RALT, Key::RAlt},
        {SDL_SCANCODE_HOME, Key::Home},      {SDL_SCANCODE_UP, Key::Up},
        {SDL_SCANCODE_PAGEUP, Key::PageUp},  {SDL_SCANCODE_LEFT, Key::Left},
        {SDL_SCANCODE_RIGHT, Key::Right},    {SDL_SCANCODE_END, Key::End},
        {SDL_SCANCODE_DOWN, Key::Down},      {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
        {SDL_SCANCODE_INSERT, Key::Insert},  {SDL_SCANCODE_DELETE, Key::Delete},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScancodeToDirectInputKey(c.scancode), c.named) << "scancode " << c.scancode;
    // The rows the names stand at the head of run on key by key.
    EXPECT_EQ(ScancodeToDirectInputKey(SDL_SCANCODE_9), Key::Digit1 + 8);
    // P is the tenth key of its row, nine after Q. F12 is named separately because the run breaks
    // before it: its code is 88, not 59 + 11 = 70.
    EXPECT_EQ(ScancodeToDirectInputKey(SDL_SCANCODE_P), Key::Q + 9);
    EXPECT_EQ(ScancodeToDirectInputKey(SDL_SCANCODE_L), Key::A + 8);
    EXPECT_EQ(ScancodeToDirectInputKey(SDL_SCANCODE_M), Key::Z + 6);
    EXPECT_EQ(ScancodeToDirectInputKey(SDL_SCANCODE_F9), Key::F1 + 8);
}

// SDL counts buttons from 1 with middle before right, so subtracting one would swap those two.
// Numbers outside the five known buttons give -1.
TEST(KeyCodes, MouseButtonsTakeTheEnginesNumbers)
{
    const struct
    {
        int button, index;
    } cases[] = {
        {SDL_BUTTON_LEFT, 0},    {SDL_BUTTON_RIGHT, 1},
        {SDL_BUTTON_MIDDLE, 2},  {SDL_BUTTON_X1, 3},
        {SDL_BUTTON_X2, 4},      {0, -1},
        {SDL_BUTTON_X1 + 5, -1}, {255, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MouseButtonIndex(c.button), c.index) << "button " << c.button;
    // The side buttons' indices, 3 and 4, are not below this count, so an array of this size has
    // no place for them.
    EXPECT_EQ(kWindowMouseButtons, 3);
}
