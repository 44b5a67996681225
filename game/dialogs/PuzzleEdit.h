// The game's text field: white text, and typed letters in capitals.
#pragma once

#include "engine/controls/Edit.h"

namespace Game {

class CPuzzleEdit : public Engine::Controls::CEdit
{
public:
    uint32_t GetTextColor() override { return 0xFFFFFFFFu; }
    // The engine's filter first (printable, with a glyph in the font); what
    // passes is upper-cased.
    char16_t FilterChar(char16_t character) override;
    // A typed character with the name sound. The engine's event routing
    // does not call it: typing stays silent, as the game has always been.
    virtual bool OnTypedChar(int32_t character, int32_t flags);
};

} // namespace Game
