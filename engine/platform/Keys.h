// The keys the engine and the game name in code, by their DirectInput key
// codes (0..255), the one way keys are numbered above this layer. KeyCodes.h
// turns SDL's scancodes into these codes; the names are for the code that
// reads them (the controls, the board's debug keys, the autotest script).
#pragma once

#include <cstdint>

namespace Engine::Platform::Key {

constexpr int32_t Escape = 1;
// The digit row runs 1..9 and then 0: Digit1 + n - 1 for the digit n > 0.
constexpr int32_t Digit1 = 2;
constexpr int32_t Digit0 = 11;
constexpr int32_t Backspace = 14;
constexpr int32_t Tab = 15;
// The letter rows, each numbered left to right from its first key: Q W E R
// T Y U I O P, A S D F G H J K L, Z X C V B N M.
constexpr int32_t Q = 16;
constexpr int32_t Enter = 28; // both Enter keys
constexpr int32_t LControl = 29;
constexpr int32_t A = 30;
constexpr int32_t LShift = 42;
constexpr int32_t Z = 44;
constexpr int32_t RShift = 54;
constexpr int32_t LAlt = 56;
constexpr int32_t Space = 57;
// F1 to F10 follow each other; F11 and F12 do not follow them.
constexpr int32_t F1 = 59;
constexpr int32_t F2 = 60;
constexpr int32_t F3 = 61;
constexpr int32_t F4 = 62;
constexpr int32_t F10 = 68;
constexpr int32_t F11 = 87;
constexpr int32_t F12 = 88;
constexpr int32_t RControl = 157;
constexpr int32_t RAlt = 184;
constexpr int32_t Home = 199;
constexpr int32_t Up = 200;
constexpr int32_t PageUp = 201;
constexpr int32_t Left = 203;
constexpr int32_t Right = 205;
constexpr int32_t End = 207;
constexpr int32_t Down = 208;
constexpr int32_t PageDown = 209;
constexpr int32_t Insert = 210;
constexpr int32_t Delete = 211;

} // namespace Engine::Platform::Key
