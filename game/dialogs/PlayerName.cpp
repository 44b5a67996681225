/*
 * Tells whether a UTF-8 name could have come out of the name edit, and rewrites a name the way
 * that edit would. Both functions decode the name first, so lengths and letters are counted in
 * characters and not in bytes.
 */
#include "game/dialogs/PlayerName.h"

#include "engine/controls/Edit.h"
#include "engine/core/StdGamePlayerProfiles.h"
#include "game/dialogs/PuzzleEdit.h"

#include <string>

namespace Game {

ENameFault FindNameFault(const Engine::CString& name, const Engine::CStdGamePlayerProfiles* players)
{
    const Engine::CWString characters = Engine::DecodeUTF8(name);
    if (characters.GetLength() == 0)
        return ENameFault::Empty;
    if (characters.GetLength() > kNameLength)
        return ENameFault::TooLong;
    // The first bad character decides: a small letter followed by a control character is reported
    // as SmallLetter.
    for (int i = 0; i < characters.GetLength(); ++i) {
        if (!Engine::Controls::CEdit::TakesCharacter(characters.GetAt(i)))
            return ENameFault::ControlCharacter;
        if (LatinCapital(characters.GetAt(i)) != characters.GetAt(i))
            return ENameFault::SmallLetter;
    }
    // Asked last, and skipped when there is no player list.
    if (players && players->IsProfileNameUsed(name))
        return ENameFault::Used;
    return ENameFault::None;
}

Engine::CString WriteAsTyped(const Engine::CString& name)
{
    std::u16string typed;
    const Engine::CWString characters = Engine::DecodeUTF8(name);
    for (int i = 0; i < characters.GetLength(); ++i)
        typed += LatinCapital(characters.GetAt(i));
    return Engine::EncodeUTF8(typed.c_str());
}

} // namespace Game
