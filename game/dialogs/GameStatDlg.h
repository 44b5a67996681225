// The statistics of a won sub-level: the time used, a match bonus and a
// time bonus that count up with a ticking sound of rising pitch, and the
// running total the level screen shows as the score while it counts. The
// level screen fills it before its first update and closes it once its
// button 1010 was pressed. Its own clock replaces the base fade.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/OneTimeEasyCurve.h"
#include "engine/scene/OneTimeEvent.h"
#include "game/dialogs/PuzzleDlg.h"

namespace Game {

class CGameStatDlg : public CPuzzleDlg
{
public:
    static constexpr int32_t kDoneId = 1010;
    static constexpr int32_t kMatchesId = 1001;
    static constexpr int32_t kTimeUsedId = 1002;
    static constexpr int32_t kTimeBonusId = 1003;
    static constexpr int32_t kTotalId = 1004;

    ~CGameStatDlg() override;

    bool OnCommand(int32_t id, int32_t notification) override;
    void OnInitDialog() override;
    void Update(double time, double step) override;
    void Draw(Engine::Controls::CDrawContext& context) override;

    void SetMatchCount(int count) { m_nMatchCount = count; }
    void SetTimeUsed(int seconds) { m_nTimeUsed = seconds; }
    void SetTimeLeft(int seconds) { m_nTimeLeft = seconds; }
    void SetTimeLeftExact(double seconds) { m_dTimeLeft = seconds; }
    void SetScore(int score) { m_nScore = score; }

    bool IsDone() const { return m_bDone; }
    static int GetPointsPerMatch() { return 10; }
    // The sub-level's final score.
    int GetTotal() const;
    int GetShownMatchCount() const;
    // 0 to 1 while the time bonus counts.
    float GetTimeBonusProgress() const;
    int GetShownTimeBonus() const;
    // What the level screen shows as the score while the dialog is open.
    int GetShownTotal() const;
    int GetTicks() const { return m_nTicks; }
    // The texts of the four children: time used, matches, time bonus, total.
    void WriteTexts();

private:
    void Tick();

    bool m_bDone = false;
    int m_nMatchCount = 0;
    int m_nTimeUsed = 0;
    int m_nScore = 0;
    int m_nTimeLeft = 0;
    int m_nTicks = 0;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>> m_pMatchCountCurve;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>> m_pTimeBonusCurve;
    double m_dTimeLeft = 0.0;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEvent> m_pTickEvent;
    double m_dTickPeriod = 0.1;
};

} // namespace Game
