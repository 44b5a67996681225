// The level screen's dialogs: built by class name from the layers of the
// game place under the desktop, polled by the screen, closed by it; and
// the board's hint bubble.
#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/core/Exception.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/PlaceObject.h"
#include "game/app/GameApplication.h"
#include "game/dialogs/GameHintDlg.h"
#include "game/dialogs/GameMenuDlgs.h"
#include "game/dialogs/GameStatDlg.h"
#include "game/dialogs/PuzzleMessageLettersDlg.h"
#include "game/screens/PartGame.h"

#include <typeinfo>

namespace Game {

namespace {

using Engine::CException;
using Engine::FormatString;

// The board's side of the hint bubble.
class CHintBubble : public IFieldHintDialog
{
public:
    // Shares ownership of the dialog, but only borrows the sprite file, so whoever passes tips
    // must keep it loaded for as long as the bubble may call LoadTipSprites.
    CHintBubble(Engine::ref_ptr<CGameHintDlg> dialog, Engine::Graphics::CSprFile* tips)
        : m_dialog(std::move(dialog)), m_tips(tips)
    {}
    // The bubble's tiles come from the screen's game sprite file, which is
    // the one the board names.
    void LoadTipSprites(IFieldSprites* /*gameSprites*/) override { m_dialog->LoadTipSprites(m_tips); }
    void SetTextFont(Engine::Graphics::CFont* font) override { m_dialog->SetTextFont(font); }
    void SetHintText(const Engine::CString& text) override
    {
        // The board hands over UTF-8 while the control takes wide text, hence the decoding. The
        // bubble's layer must hold a child with kTextId.
        m_dialog->GetChildByID(CGameHintDlg::kTextId)->SetTextW(Engine::DecodeUTF8(text).c_str());
    }
    void FitToText() override { m_dialog->FitToText(); }
    void StartFadeIn() override { m_dialog->StartFadeIn(); }
    void PlaceAt(const std::vector<CVector2>& targets) override
    {
        // The board's float positions become whole pixels by dropping the fraction toward zero:
        // (120.9, 64.2) becomes (120, 64).
        std::vector<Engine::Geometry::CPoint> points;
        for (const CVector2& target : targets)
            points.emplace_back(int32_t(target.x), int32_t(target.y));
        m_dialog->PlaceAt(points);
    }
    int GetResult() const override { return m_dialog->GetCommand(); }
    void Close() override { m_dialog->Close(); }

private:
    Engine::ref_ptr<CGameHintDlg> m_dialog;
    Engine::Graphics::CSprFile* m_tips;
};

// Gives null both for an empty reference and for a control of another class, so one test covers
// both cases. The pointer is borrowed: the caller's reference has to outlive its use.
template <class T> T* As(const Engine::ref_ptr<Engine::Controls::CBaseControl>& control)
{
    return dynamic_cast<T*>(control.get_raw());
}

} // namespace

// The new controls become children of the desktop, while the returned reference lets the screen
// poll the dialog and close it later.
CPartGame::Control CPartGame::OpenDialog(const char* layer)
{
    Engine::Controls::CControlsBuilder* builder = m_pApplication->GetControlsBuilder();
    Engine::Controls::CControlsManager* controls = m_pApplication->GetControlsManager();
    if (!builder || !controls)
        throw CException(FormatString("CPartGame : no controls to build the dialog of layer '%s'", layer));
    return builder->CreateControlsFromLayer(*m_pGamePlace->GetLayer(layer), controls->GetDesktop().get_raw());
}

CPartGame::Control CPartGame::OpenMessage(const char* layer, const char* letters)
{
    Control dialog = OpenDialog(layer);
    auto* message = As<CPuzzleMessageLettersDlg>(dialog);
    if (!message)
        throw CException(FormatString("CPartGame : the dialog of layer '%s' in '%s' is no letters message", layer,
                                      m_pGamePlace->GetPath().c_str()));
    // The letters come from a second layer of the same game place, so a message needs both layers
    // there.
    message->SetLettersLayer(m_pGamePlace->GetLayer(letters));
    return dialog;
}

// Takes the member itself by reference and empties it, because the rest of the screen reads a
// non-null member as an open dialog. A second call finds null and does nothing.
void CPartGame::CloseDialog(Control& dialog)
{
    if (!dialog)
        return;
    dialog->Close();
    dialog = nullptr;
}

bool CPartGame::IsMessageFinished(const Control& dialog)
{
    const auto* message = As<CPuzzleMessageLettersDlg>(dialog);
    // A missing dialog, or one of another class, counts as finished, so a caller waiting for the
    // message does not wait for something that is not there.
    return !message || message->IsFinished();
}

int CPartGame::GetTopMenuCommand() const
{
    const auto* bar = As<CGameTopMenuDlg>(m_pTopMenuDlg);
    // 0 stands for no command, also while the bar is absent. Dropping a command is a separate
    // step, ClearTopMenuCommand.
    return bar ? bar->GetCommand() : 0;
}

void CPartGame::ClearTopMenuCommand()
{
    if (auto* bar = As<CGameTopMenuDlg>(m_pTopMenuDlg))
        bar->ClearCommand();
}

int CPartGame::GetMenuCommand() const
{
    const auto* menu = As<CGameMenuDlg>(m_pGameMenuDlg);
    return menu ? menu->GetCommand() : 0;
}

// The figures are kept in m_statistics as well as passed to the dialog, so they can still be
// reported after it closes.
void CPartGame::FillStatistics(double timeLimit)
{
    auto* stat = As<CGameStatDlg>(m_pStatDlg);
    if (!stat)
        throw CException(FormatString("CPartGame : the dialog of layer 'stat_dlg' in '%s' is no statistics",
                                      m_pGamePlace->GetPath().c_str()));
    m_statistics.matches = m_pBoard->GetRemovalWaves();
    m_statistics.timeLeft = int(m_dTimeLeft);
    // Taken from the exact time left, not the truncated one, so the two whole numbers may add up
    // to less than the limit: with 90 s and 42.7 s left, timeLeft is 42 and timeUsed is int(47.3)
    // = 47, together 89.
    m_statistics.timeUsed = int(timeLimit - m_dTimeLeft);
    m_statistics.score = m_pBoard->GetScore();
    stat->SetMatchCount(m_statistics.matches);
    stat->SetTimeUsed(m_statistics.timeUsed);
    stat->SetTimeLeftExact(m_dTimeLeft);
    stat->SetTimeLeft(m_statistics.timeLeft);
    stat->SetScore(m_statistics.score);
}

bool CPartGame::IsStatisticsDone() const
{
    const auto* stat = As<CGameStatDlg>(m_pStatDlg);
    // Without a dialog the answer is false, the opposite of IsMessageFinished.
    return stat && stat->IsDone();
}

double CPartGame::GetStatisticsProgress() const
{
    const auto* stat = As<CGameStatDlg>(m_pStatDlg);
    return stat ? stat->GetTimeBonusProgress() : 0.0;
}

int CPartGame::GetStatisticsRunningScore() const
{
    const auto* stat = As<CGameStatDlg>(m_pStatDlg);
    return stat ? stat->GetShownTotal() : 0;
}

int CPartGame::GetStatisticsFinalScore() const
{
    const auto* stat = As<CGameStatDlg>(m_pStatDlg);
    // The total lives in the dialog alone, so it has to be read before CloseDialog; afterwards
    // this gives 0.
    return stat ? stat->GetTotal() : 0;
}

// Goes by which members are set, not by the objects' real classes. The order of the tests is the
// priority: with both the win and the statistics dialogs open, the answer is CGameWinDlg.
const char* CPartGame::GetOpenDialogName() const
{
    if (m_pReadyDlg)
        return "CGameReadyDlg";
    if (m_pGoDlg)
        return "CGameGoDlg";
    if (m_pWinDlg)
        return "CGameWinDlg";
    if (m_pLoseDlg)
        return "CGameLoseDlg";
    if (m_pStatDlg)
        return "CGameStatDlg";
    return "-";
}

void CPartGame::DescribeStatistics(CPartState& state) const
{
    // These four values are zero until the first FillStatistics and then keep the last figures
    // given.
    state.emplace_back("stat_matches", std::to_string(m_statistics.matches));
    state.emplace_back("stat_timeleft", std::to_string(m_statistics.timeLeft));
    state.emplace_back("stat_timeused", std::to_string(m_statistics.timeUsed));
    state.emplace_back("stat_score", std::to_string(m_statistics.score));
    // Unlike the four above, this is asked of the live dialog and falls back to 0 when it is gone.
    state.emplace_back("stat_total", std::to_string(GetStatisticsFinalScore()));
}

bool CPartGame::HasOnlyTopMenu() const
{
    Engine::Controls::CControlsManager* controls = m_pApplication->GetControlsManager();
    if (!controls || !controls->GetDesktop())
        return true;
    // Counts the desktop's direct children without looking at their classes; an empty desktop
    // passes too.
    return controls->GetDesktop()->GetChildCount() <= 1;
}

void CPartGame::MarkBoardInPlay(bool inPlay) const
{
    // The application pointer starts as null, so it is tested here first; without an application
    // or a desktop the call does nothing.
    Engine::Controls::CControlsManager* controls = m_pApplication ? m_pApplication->GetControlsManager() : nullptr;
    if (controls && controls->GetDesktop())
        controls->GetDesktop()->SetInPlay(inPlay);
}

Engine::ref_ptr<IFieldHintDialog> CPartGame::CreateHintDialog(const char* layer)
{
    Control dialog = OpenDialog(layer);
    Engine::ref_ptr<CGameHintDlg> hint(As<CGameHintDlg>(dialog));
    if (!hint)
        throw CException(FormatString("CPartGame : the dialog of layer '%s' in '%s' is no hint bubble", layer,
                                      m_pGamePlace->GetPath().c_str()));
    // The bubble holds its own reference to the dialog, which therefore outlives the local ones.
    // The game sprites must already be loaded here, since their raw pointer is stored now and used
    // later.
    return Engine::ref_ptr<IFieldHintDialog>(new CHintBubble(hint, m_pGameSprites.get_raw()));
}

} // namespace Game
