/*
 * Shows a message as separate letters that fly in from a circle, overshoot their size, settle and
 * shrink away. The first Update starts a clock and builds one scale sequence for each letter, each
 * a little later than the last. Draw joins a letter's scale with a progress value common to all
 * letters, which sets both opacity and the way from the circle. Before that first update nothing
 * is drawn.
 */
#include "game/dialogs/PuzzleMessageLettersDlg.h"

#include "engine/controls/DrawContext.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/reflection/Color.h"
#include "engine/resources/PlaceObject.h"
#include "game/dialogs/MessageDrawing.h"

#include <algorithm>
#include <cmath>

namespace Game {

CPuzzleMessageLettersDlg::~CPuzzleMessageLettersDlg()
{
    m_pLettersTime = nullptr;
    m_LetterScales.clear();
    m_Curves.clear();
}

int CPuzzleMessageLettersDlg::GetLetterCount() const
{
    // Without letters the count is 0, so the timeline stays empty and Draw returns at once.
    return m_pLetters ? m_pLetters->GetObjectCount() : 0;
}

Engine::Graphics::PlaceFile::CPlaceObject* CPuzzleMessageLettersDlg::GetLetter(int index) const
{
    return m_pLetters->GetObjectAt(index);
}

float CPuzzleMessageLettersDlg::GetLetterScale(int index) const
{
    return index >= 0 && index < int(m_LetterScales.size()) ? m_LetterScales[size_t(index)]->GetValue() : 0.0f;
}

// Also true before the first update, when no clock exists yet.
bool CPuzzleMessageLettersDlg::IsFinished() const
{
    return !m_pLettersTime || m_pLettersTime->AreChildrenFinished();
}

void CPuzzleMessageLettersDlg::AddCurve(CurveList* sequence, double start, double duration, float from, float to,
                                        double easeIn, double easeOut)
{
    m_Curves.push_back(new Curve(sequence, start, duration, from, to, easeIn, easeOut));
}

void CPuzzleMessageLettersDlg::BuildLetter(int index, CurveList* sequence)
{
    // Each letter runs 0.03 s behind the one before. Letter 10 waits until 0.3, peaks at 1.3,
    // settles by 1.8, holds until 2.3 and is gone at 2.9.
    const double d = 0.03 * index;
    // Keeps the letter at scale 0 during its delay, which for letter 0 has no length.
    AddCurve(sequence, 0.0, d, 0.0f, 0.0f, 1.0, 1.0);
    AddCurve(sequence, d, 1.0, 0.0f, 1.4f, 1.0, 1.0);
    AddCurve(sequence, d + 1.0, 0.5, 1.4f, 0.85f, 1.0, 1.0);
    AddCurve(sequence, d + 1.5, 0.5, 0.85f, 0.85f, 1.0, 1.0);
    AddCurve(sequence, d + 2.0, 0.6, 0.85f, 0.0f, 1.0, 1.0);
}

void CPuzzleMessageLettersDlg::BuildTimeline()
{
    for (int i = 0; i < GetLetterCount(); ++i) {
        // Added in letter order, because Draw uses one index for both the scale and the letter.
        m_LetterScales.push_back(new CurveList(m_pLettersTime, 0.0));
        BuildLetter(i, m_LetterScales.back().get_raw());
    }
}

float CPuzzleMessageLettersDlg::GetLettersProgress(double elapsed) const
{
    // The smaller of a rise from 0 and a fall towards 5 s, held within 0 and 1. It is 0.45 at 0.5
    // s, full from about 1.1 to 3.9 s, 0.45 again at 4.5 s and 0 from 5 s on.
    return float(std::clamp(std::min(0.9 * elapsed, 0.9 * (5.0 - elapsed)), 0.0, 1.0));
}

void CPuzzleMessageLettersDlg::Update(double time, double step)
{
    if (!m_pLettersTime) {
        m_pLettersTime = new Clock(nullptr, time);
        m_pLettersTime->SetTime(time, step);
        BuildTimeline();
    }
    m_pLettersTime->SetTime(time, step);
}

void CPuzzleMessageLettersDlg::DrawLetter(Engine::Controls::CDrawContext& context, int index, float x, float y,
                                          float scale, uint32_t color)
{
    Engine::Graphics::PlaceFile::CPlaceSpriteObject* letter = GetLetter(index)->GetSpriteObject();
    if (Engine::Graphics::CAnimSprite* sprite = letter->GetAnimSprite())
        DrawMessageSprite(context, *this, *sprite, x, y, scale, color);
}

void CPuzzleMessageLettersDlg::DrawLetter(Engine::Controls::CDrawContext& context, int index, float x, float y,
                                          float scale)
{
    Engine::Graphics::PlaceFile::CPlaceSpriteObject* letter = GetLetter(index)->GetSpriteObject();
    if (Engine::Graphics::CAnimSprite* sprite = letter->GetAnimSprite())
        DrawMessageSprite(context, *this, *sprite, x, y, scale);
}

void CPuzzleMessageLettersDlg::Draw(Engine::Controls::CDrawContext& context)
{
    // Scales are added only once the clock exists, so this test also covers the use of
    // m_pLettersTime below.
    if (m_LetterScales.empty())
        return;
    context.EnableFeature(Engine::Graphics::Switch_AlphaBlend);
    const float p = GetLettersProgress(m_pLettersTime->GetElapsedTime());
    const uint32_t color = Engine::CColor(1.0f, 1.0f, 1.0f, p).GetPacked();
    for (int i = 0; i < int(m_LetterScales.size()); ++i) {
        const float s = m_LetterScales[size_t(i)]->GetValue();
        const Engine::Geometry::CVector2 c = GetLetter(i)->GetCenterF();
        // Each letter starts on a circle round the screen's centre, at an
        // angle of i radians.
        const float startX = float(std::sin(double(i)) * 300.0 + 400.0);
        const float startY = float(std::cos(double(i)) * 300.0 + 300.0);
        // At p = 1 the circle drops out and the letter's centre is scaled about (400, 300): a
        // centre at x = 500 is drawn at 540 with scale 1.4 and at 485 with 0.85. At p = 0 and
        // scale 0 only the starting point counts, (400, 600) for letter 0.
        DrawLetter(context, i, (c.x - 400.0f) * s + p * 400.0f + (1.0f - p) * startX,
                   (c.y - 300.0f) * s + p * 300.0f + (1.0f - p) * startY, s, color);
    }
    context.FlushSprites();
    Engine::Controls::CBaseControl::Draw(context);
}

} // namespace Game
