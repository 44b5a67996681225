// A player's name as the game makes one: the rule its name dialog keeps,
// for the dialogs that take a name and for the tools that write players,
// which must write none the game could not have made.
#pragma once

#include "engine/core/String.h"

#include <cstdint>

namespace Engine {
class CStdGamePlayerProfiles;
} // namespace Engine

namespace Game {

// A player's name is at most this long, in characters.
constexpr int32_t kNameLength = 9;

// What keeps the name dialog from making a name.
enum class ENameFault
{
    None,
    Empty, // refused when accepted
    TooLong, // past kNameLength characters, where the edit stops
    ControlCharacter, // no edit takes one
    SmallLetter, // the edit writes a letter as its capital (LatinCapital)
    Used, // by another player, in any case: refused when accepted
};

// The first of the faults above the name (UTF-8) has, None when the dialog
// could make it; `players` (may be null) are the players there are. The
// font is left aside: a character the game's font has no glyph for cannot
// be typed either, and a letter whose capital it lacks is taken small, but
// only the game's data knows the font.
ENameFault FindNameFault(const Engine::CString& name, const Engine::CStdGamePlayerProfiles* players);

// The name as the edit writes it when typed: each letter as its capital.
Engine::CString WriteAsTyped(const Engine::CString& name);

} // namespace Game
