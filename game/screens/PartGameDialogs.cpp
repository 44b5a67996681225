// The level screen's dialogs: built by class name from the layers of the
// game place under the desktop, polled by the screen, closed by it.
#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/PlaceObject.h"
#include "game/app/GameApplication.h"
#include "game/screens/PartGame.h"

namespace Game {

CPartGame::Control CPartGame::OpenDialog(const char* layer)
{
    Engine::Controls::CControlsBuilder* builder = m_pApplication->GetControlsBuilder();
    Engine::Controls::CControlsManager* controls = m_pApplication->GetControlsManager();
    if (!builder || !controls)
        return nullptr;
    return builder->CreateControlsFromLayer(*m_pGamePlace->GetLayer(layer), controls->GetDesktop().get_raw());
}

CPartGame::Control CPartGame::OpenMessage(const char* layer, const char* letters)
{
    Control dialog = OpenDialog(layer);
    m_lastMessageLetters = letters;
    return dialog;
}

void CPartGame::CloseDialog(Control& dialog)
{
    if (!dialog)
        return;
    dialog->Close();
    dialog = nullptr;
}

bool CPartGame::IsMessageFinished(const Control& /*dialog*/)
{
    return true;
}

int CPartGame::TakeTopMenuCommand()
{
    return 0;
}

int CPartGame::GetMenuCommand() const
{
    return 0;
}

void CPartGame::FillStatistics() {}

bool CPartGame::IsStatisticsDone() const
{
    return true;
}

double CPartGame::GetStatisticsProgress() const
{
    return 1.0;
}

int CPartGame::GetStatisticsRunningScore() const
{
    return m_pBoard ? m_pBoard->GetScore() : 0;
}

int CPartGame::GetStatisticsFinalScore() const
{
    return m_pBoard ? m_pBoard->GetScore() : 0;
}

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

void CPartGame::DescribeStatistics(CPartState& /*state*/) const {}

bool CPartGame::HasOnlyTopMenu() const
{
    Engine::Controls::CControlsManager* controls = m_pApplication->GetControlsManager();
    if (!controls || !controls->GetDesktop())
        return true;
    return controls->GetDesktop()->GetChildCount() <= 1;
}

} // namespace Game

namespace Game {

Engine::ref_ptr<IFieldHintDialog> CPartGame::CreateHintDialog(const char* /*layer*/)
{
    return nullptr;
}

} // namespace Game
