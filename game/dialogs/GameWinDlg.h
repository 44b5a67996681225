// The "level won" message: the letters come in 0.05 s apart and all leave
// together at a fixed time, which is later in the "RU" locale.
#pragma once

#include "game/dialogs/PuzzleMessageLettersDlg.h"

namespace Game {

class CGameWinDlg : public CPuzzleMessageLettersDlg
{
public:
    // When the letters start to leave: 3.0 s in the "RU" locale, else 2.0 s.
    double GetLeaveTime() const { return m_dLeaveTime; }

protected:
    void BuildTimeline() override;
    void BuildLetter(int index, CurveList* sequence) override;
    float GetLettersProgress(double elapsed) const override;

private:
    double m_dLeaveTime = 2.0; // read from the locale at the first update
};

} // namespace Game
