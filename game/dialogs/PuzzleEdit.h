// The game's text field: white text, and typed letters in capitals.
#pragma once

#include "engine/controls/Edit.h"

namespace Game {

// The notification a game edit sends its parent when it refuses a printable
// character that its font has no glyph for.
constexpr int32_t kRefusedCharacterNotification = 12001;

// The capital of a letter of Basic Latin, the Latin-1 supplement or Latin
// Extended-A when it has a single one in those blocks; other characters as
// they are.
char16_t LatinCapital(char16_t character);

class CPuzzleEdit : public Engine::Controls::CEdit
{
public:
    uint32_t GetTextColor() override { return 0xFFFFFFFFu; }
    // The engine's filter (printable, with a glyph in the font) on the
    // letter's capital, else on the letter as typed. A printable character
    // refused for want of a glyph is told to the parent
    // (kRefusedCharacterNotification), so that the player sees why nothing
    // appeared.
    char16_t FilterChar(char16_t character) override;
    // A typed character with the name sound. The engine's event routing
    // does not call it: typing stays silent, as the game has always been.
    virtual bool OnTypedChar(int32_t character, int32_t flags);
};

} // namespace Game
