// The win, lose and ready messages: their letters' timelines and paths.
#include "game/dialogs/GameLoseDlg.h"
#include "game/dialogs/GameReadyDlg.h"
#include "game/dialogs/GameWinDlg.h"

#include "engine/controls/DrawContext.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/resources/PlaceObject.h"
#include "game/dialogs/MessageDrawing.h"

#include <algorithm>

namespace Game {

// --- win ------------------------------------------------------------------------------------

void CGameWinDlg::BuildTimeline()
{
    // Must be set before the base class builds the letters, since BuildLetter reads it as T.
    m_dLeaveTime = IsRussianLocale(*this) ? 3.0 : 2.0;
    CPuzzleMessageLettersDlg::BuildTimeline();
}

void CGameWinDlg::BuildLetter(int index, CurveList* sequence)
{
    // Letter 2 has d = 0.1: with T = 2.0 it stays at nothing until 0.1, swells to 1.4 by 1.1,
    // settles at 0.85 by 1.6, holds until 2.0 and is gone at 3.0. Letter 11 would settle at 2.05,
    // so its hold is -0.05 long.
    const double d = 0.05 * index;
    const double T = m_dLeaveTime;
    AddCurve(sequence, 0.0, d, 0.0f, 0.0f, 1.0, 1.0);
    AddCurve(sequence, d, 1.0, 0.0f, 1.4f, 1.0, 1.0);
    AddCurve(sequence, d + 1.0, 0.5, 1.4f, 0.85f, 1.0, 1.0);
    // Late letters settle after T: a hold of negative length, finished at
    // once, so they go straight on to the vanish already under way.
    AddCurve(sequence, d + 1.5, T - (d + 1.5), 0.85f, 0.85f, 1.0, 1.0);
    AddCurve(sequence, T, 1.0, 0.85f, 0.0f, 1.0, 1.0);
}

float CGameWinDlg::GetLettersProgress(double elapsed) const
{
    // Rises to 1 at about 1.1 s, stays there until 3.0 s and falls to 0 at 4.0 s; at 3.5 s it is
    // 0.5. These times do not depend on the locale.
    return float(std::clamp(std::min(0.9 * elapsed, 4.0 - elapsed), 0.0, 1.0));
}

// --- lose -----------------------------------------------------------------------------------

void CGameLoseDlg::BuildLetter(int /*index*/, CurveList* sequence)
{
    // The index is ignored, so all letters move together. Each curve starts at the time and value
    // where the one before it ends, and the last reaches nothing at 3.5 s.
    AddCurve(sequence, 0.0, 1.0, 0.0f, 1.4f, 1.0, 1.0);
    AddCurve(sequence, 1.0, 0.5, 1.4f, 0.85f, 1.0, 0.0);
    AddCurve(sequence, 1.5, 1.0, 0.85f, 0.85f, 0.0, 1.0);
    AddCurve(sequence, 2.5, 1.0, 0.85f, 0.0f, 1.0, 1.0);
}

// --- ready ----------------------------------------------------------------------------------

CGameReadyDlg::~CGameReadyDlg()
{
    // The curves are released before the two time lists they were built on.
    m_pDropCurve = nullptr;
    m_pSecondWordSlide = nullptr;
    m_pFirstWordSlide = nullptr;
    m_pFirstWordTime = nullptr;
    m_pSecondWordTime = nullptr;
}

int CGameReadyDlg::GetFirstWordLength() const
{
    return std::min(IsRussianLocale(*this) ? 4 : 3, GetLetterCount());
}

void CGameReadyDlg::BuildTimeline()
{
    const double hold = IsRussianLocale(*this) ? 0.5 : 0.3;
    m_pSecondWordTime = new CurveList(GetLettersTime(), 0.0);
    m_pFirstWordTime = new CurveList(GetLettersTime(), 0.0);
    m_pFirstWordSlide = new Curve(m_pFirstWordTime, 0.0, 0.7, -500.0f, 0.0f, 1.0, 1.0);
    m_pSecondWordSlide = new Curve(m_pSecondWordTime, 0.0, 0.7, 500.0f, 0.0f, 1.0, 1.0);
    // One drop serves both words, though it hangs on the second word's time. It runs from 1.0 to
    // 1.3 s, or from 1.2 to 1.5 s with the longer hold.
    m_pDropCurve = new Curve(m_pSecondWordTime, 0.7 + hold, 0.3, 0.0f, 400.0f, 1.0, 0.0);
}

void CGameReadyDlg::Draw(Engine::Controls::CDrawContext& context)
{
    // The curves are built on the letters' time, so without it there is nothing to read.
    if (!GetLettersTime())
        return;
    context.EnableFeature(Engine::Graphics::Switch_AlphaBlend);
    constexpr float kScale = 0.85f;
    const float drop = m_pDropCurve->GetValue();
    const int firstWord = GetFirstWordLength();
    for (int i = 0; i < GetLetterCount(); ++i) {
        const float slide = i < firstWord ? m_pFirstWordSlide->GetValue() : m_pSecondWordSlide->GetValue();
        const Engine::Geometry::CVector2 c = GetLetter(i)->GetCenterF();
        // Scaling is about the point (400, 300), and the offsets are scaled too: a resting letter
        // at x = 600 is drawn at 570, and a slide of -500 moves it by 425.
        DrawLetter(context, i, (c.x + slide - 400.0f) * kScale + 400.0f, (c.y + drop - 300.0f) * kScale + 300.0f,
                   kScale);
    }
    context.FlushSprites();
    Engine::Controls::CBaseControl::Draw(context);
}

} // namespace Game
