// The "level lost" message (and the game-over and no-moves messages built
// from its layer with other letters): every letter swells and shrinks in
// place, fully opaque, all together.
#pragma once

#include "game/dialogs/PuzzleMessageLettersDlg.h"

namespace Game {

class CGameLoseDlg : public CPuzzleMessageLettersDlg
{
protected:
    void BuildLetter(int index, CurveList* sequence) override;
    float GetLettersProgress(double /*elapsed*/) const override { return 1.0f; }
};

} // namespace Game
