// Keyboard and mouse-button translation from SDL's terms into the engine's.
//
// The engine names keys by DirectInput key codes (0..255) everywhere (the
// ones code speaks of have names in Keys.h); SDL names physical keys by
// scancode. SDL also sends no text for control keys,
// so the character calls that a Windows window would get for them are made
// here. Arguments are SDL's numeric values, so no SDL header is needed.
#pragma once

namespace Engine::Platform {

// The DirectInput code of an SDL scancode; -1 for keys the engine has no
// code for.
int ScancodeToDirectInputKey(int scancode);

// The character a key press stands for when SDL sends no text for it:
// Backspace 8, Tab 9, Enter 13, Esc 27, and Ctrl+C/V/X as 3/22/24 (taken from
// the layout's key code, so they follow the letters printed on the keys).
// 0 when the press makes no such character. Presses with Alt held make none.
char16_t ControlCharacterForKey(int scancode, int keycode, bool ctrlHeld, bool altHeld);

// The engine's number of an SDL mouse button (left 1, middle 2, right 3, then
// the side buttons): left 0, right 1, middle 2 as the engine numbers its
// buttons, then the side buttons from 3 as the polled mouse's eight button
// bytes hold them; -1 for none. The window's button calls, like the window
// messages they stand for, know only the first three.
int MouseButtonIndex(int button);
constexpr int kWindowMouseButtons = 3;

} // namespace Engine::Platform
