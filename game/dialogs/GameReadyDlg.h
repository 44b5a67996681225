// The "get ready" message: two words slide in from the left and from the
// right, wait, and drop off the screen. The first word has three letters
// (four in the "RU" locale); the rest of the layer is the second word.
#pragma once

#include "game/dialogs/PuzzleMessageLettersDlg.h"

namespace Game {

class CGameReadyDlg : public CPuzzleMessageLettersDlg
{
public:
    ~CGameReadyDlg() override;

    void Draw(Engine::Controls::CDrawContext& context) override;

    // The letters of the first word: 4 in the "RU" locale, else 3, never
    // more than the layer holds.
    int GetFirstWordLength() const;

protected:
    void BuildTimeline() override;

private:
    Engine::ref_ptr<CurveList> m_pSecondWordTime;
    Engine::ref_ptr<CurveList> m_pFirstWordTime;
    Engine::ref_ptr<Curve> m_pFirstWordSlide;
    Engine::ref_ptr<Curve> m_pSecondWordSlide;
    Engine::ref_ptr<Curve> m_pDropCurve;
};

} // namespace Game
