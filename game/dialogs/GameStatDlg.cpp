/*
 * Counts up a match bonus and a time bonus along two curves and writes the figures into four child
 * texts. The first Update creates the curves and the tick event from the values set so far, so the
 * setters must run before it. Later updates advance them, Tick plays a sound while a bonus is
 * still counting, and Draw rewrites the texts from the current values. The done button only sets a
 * flag for the owner to read.
 */
#include "game/dialogs/GameStatDlg.h"

#include "engine/core/Exception.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SamplePlayParams.h"
#include "game/dialogs/InterfaceSounds.h"
#include "game/dialogs/PuzzleStatic.h"

#include <algorithm>
#include <cmath>

namespace Game {

using Curve = Engine::KeyFramer::COneTimeEasyCurve<float>;

namespace {

// A curve's value, where one of no length ends at its end value at once
// instead of showing its start value at its start time.
float CurveValue(const Curve* curve)
{
    // Before the first update there are no curves, so both bonuses show 0 and the shown total is
    // the plain score.
    if (!curve)
        return 0.0f;
    if (curve->GetDuration() <= 0.0 && !curve->IsBeforeStart())
        return curve->GetEndValue();
    return curve->GetValue();
}

bool IsRunning(const Curve* curve)
{
    // With no time left the bonus curve has no length and must not keep the ticking going.
    return curve && curve->IsRunning() && curve->GetDuration() > 0.0;
}

} // namespace

CGameStatDlg::~CGameStatDlg()
{
    m_pTickEvent = nullptr;
    m_pTimeBonusCurve = nullptr;
    m_pMatchCountCurve = nullptr;
}

bool CGameStatDlg::OnCommand(int32_t id, int32_t /*notification*/)
{
    if (id != kDoneId)
        return false;
    m_bDone = true;
    return true;
}

void CGameStatDlg::OnInitDialog()
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* text = dynamic_cast<CPuzzleStatic*>(GetChild(i).get_raw()))
            text->SetTextColor(0xFFFFFFFFu);
}

int CGameStatDlg::GetTotal() const
{
    // Each second left is worth one point: 12 matches, 45 seconds and a score of 300 give 120 + 45
    // + 300 = 465.
    return GetPointsPerMatch() * m_nMatchCount + m_nTimeLeft + m_nScore;
}

int CGameStatDlg::GetShownMatchCount() const
{
    // The curve ends half a match too high, so the last number appears before the curve stops. For
    // 12 matches it ends at 12.5, which rounds to 13 and is cut back to 12.
    const int shown = int(std::floor(double(CurveValue(m_pMatchCountCurve.get_raw())) + 0.5));
    return std::min(shown, m_nMatchCount);
}

float CGameStatDlg::GetTimeBonusProgress() const
{
    return CurveValue(m_pTimeBonusCurve.get_raw());
}

int CGameStatDlg::GetShownTimeBonus() const
{
    return int(std::floor(double(GetTimeBonusProgress()) * m_nTimeLeft + 0.5));
}

int CGameStatDlg::GetShownTotal() const
{
    return std::min(GetTotal(), m_nScore + GetPointsPerMatch() * GetShownMatchCount() + GetShownTimeBonus());
}

void CGameStatDlg::Tick()
{
    // A hidden dialog neither sounds nor advances the tick count, so the pitch does not climb
    // unheard.
    const bool counting = IsRunning(m_pTimeBonusCurve.get_raw()) || IsRunning(m_pMatchCountCurve.get_raw());
    if (!counting || !(GetStyle() & Engine::Controls::CS_VISIBLE))
        return;
    CGameApplication* application = FindGameApplication(*this);
    CGameApplication::CSounds* sounds = application ? application->GetSounds() : nullptr;
    if (sounds && sounds->m_pScores) {
        // An eighth of a semitone higher per tick, from 15/8 below to 20/8
        // above the sample's pitch.
        const int m = std::clamp(m_nTicks - 25, -15, 20);
        Engine::Sound::CSamplePlayParams params;
        // The base is the twelfth root of two, one semitone. Ticks 0 to 10 play at about 0.90 of
        // the sample's pitch, tick 25 at 1.0, and from tick 45 on it stays at about 1.16.
        params.SetPitch(float(std::pow(1.0594630943592953, 0.125 * m)));
        sounds->m_pScores->Play(params);
    }
    if (m_pTimeBonusCurve)
        ++m_nTicks;
}

void CGameStatDlg::Update(double time, double step)
{
    // A missing tick event marks the first update.
    const bool first = !m_pTickEvent;
    if (first) {
        m_pTickEvent = new Engine::KeyFramer::COneTimeEvent(nullptr, time + m_dTickPeriod);
        m_nTicks = 0;
    }
    m_pTickEvent->SetTime(time, step);
    if (m_pTickEvent->IsTriggered()) {
        Tick();
        // An event fires once, so each tick needs a new one. It is timed from this update, so a
        // long frame gives one tick and the missed ones are not made up.
        m_pTickEvent = new Engine::KeyFramer::COneTimeEvent(nullptr, time + m_dTickPeriod);
        m_pTickEvent->SetTime(time, step);
    }
    if (first) {
        m_pMatchCountCurve = new Curve(nullptr, time, 0.5, 0.0f, float(m_nMatchCount) + 0.5f, 0.0, 0.0);
        // Starts half a second after the matches have finished and takes 0.02 s per second left:
        // 45 seconds count up in 0.9 s.
        m_pTimeBonusCurve = new Curve(nullptr, time + 1.0, 0.02 * m_dTimeLeft, 0.0f, 1.0f, 0.0, 0.0);
    }
    m_pMatchCountCurve->SetTime(time, step);
    m_pTimeBonusCurve->SetTime(time, step);
}

void CGameStatDlg::WriteTexts()
{
    // 125 seconds are written as 2:05.
    GetChildByID(kTimeUsedId)->SetText(Engine::FormatString("%d:%02d", m_nTimeUsed / 60, m_nTimeUsed % 60).c_str());
    GetChildByID(kTimeBonusId)->SetText(Engine::FormatString("%d", GetShownTimeBonus()).c_str());
    GetChildByID(kMatchesId)->SetText(Engine::FormatString("%d", GetShownMatchCount()).c_str());
    GetChildByID(kTotalId)->SetText(Engine::FormatString("%d", GetShownTotal()).c_str());
}

void CGameStatDlg::Draw(Engine::Controls::CDrawContext& context)
{
    WriteTexts();
    CPuzzleDlg::Draw(context);
}

} // namespace Game
