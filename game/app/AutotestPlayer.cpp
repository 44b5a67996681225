/*
 * Plays the game in place of a person, sending at most one press, pointer move or typed character
 * a tick, and also finds and names controls. Tick first carries on with the plan of queued board
 * inputs, then lets any wait run out, and then has Decide read the current part's described state
 * and pick the next click, character or board action. Decisions are made afresh from that state,
 * while the plan, the wait and the held tool or bonus carry over between ticks. Button releases
 * are handed back through the caller's list, which must be run before the next press. An empty
 * result means play goes on; other text is the reason for failing.
 */
#include "game/app/AutotestPlayer.h"

#include "engine/controls/BaseControl.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlsManager.h"
#include "engine/core/String.h"
#include "game/app/GameApplication.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/board/GameField.h"

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <iterator>
#include <sstream>
#include <typeinfo>

namespace Game {

namespace {

using Engine::Controls::CBaseControl;

// A dialog that has just come up fades in and ignores the pointer: the
// player looks before pressing.
constexpr int kSettleTicks = 20;
// Between two presses of the same dialog's buttons.
constexpr int kClickTicks = 10;
// The board must rest this long before the next move: a match left on a
// board that looks idle is taken in the tick after.
constexpr int kRestTicks = 3;
// A tool that finds no work under the pointer in 10 s is put back.
constexpr int kToolTicks = 300;
// How long an accepted name may take to close the name dialog.
constexpr int kNameTicks = 90;

// Searches depth first, the root before its children, so the first match in child order wins when
// an id occurs twice. A control that fails the visibility test does not end the search: its
// children are still looked at.
CBaseControl* FindVisible(CBaseControl& root, int id)
{
    if (root.GetID() == id && root.IsVisible(true))
        return &root;
    for (int i = 0; i < root.GetChildCount(); ++i)
        if (CBaseControl* found = FindVisible(*root.GetChild(i), id))
            return found;
    return nullptr;
}

// A missing key gives an empty string, the same as a key with an empty value, so callers can
// compare without checking first.
std::string Field(const CPartState& state, const char* key)
{
    for (const auto& field : state)
        if (field.first == key)
            return field.second;
    return std::string();
}

// Whether the comma-separated list of the state holds the id.
bool Listed(const std::string& list, int id)
{
    std::istringstream items(list);
    // Whole items are compared, so id 100 is not found in "1001,1003". An empty list holds
    // nothing.
    for (std::string item; std::getline(items, item, ',');)
        if (item == std::to_string(id))
            return true;
    return false;
}

// The button a player presses to answer a dialog: its default button, else
// its first visible button.
CBaseControl* AnswerButton(CBaseControl& dialog)
{
    if (CBaseControl* button = dialog.GetDefaultButton())
        if (button->IsVisible(true) && !button->IsDisabled())
            return button;
    // Only direct children are tried; a button nested deeper is not found. A default button that
    // is hidden or disabled also ends up here.
    for (int i = 0; i < dialog.GetChildCount(); ++i) {
        CBaseControl* child = dialog.GetChild(i).get_raw();
        if (dynamic_cast<Engine::Controls::CButton*>(child) && child->IsVisible(true) && !child->IsDisabled())
            return child;
    }
    return nullptr;
}

// The dialogs whose buttons the screens' own rules press.
bool IsKnownDialog(const std::string& name)
{
    for (const char* known : {"CEditNameDlg", "CContinueMenuDlg", "CGameMenuDlg", "CGameHintDlg", "CGameStatDlg"})
        if (name == known)
            return true;
    return false;
}

// Rounds to the nearest pixel: edges at 10 and 21 have their middle at 15.5, which becomes 16.
CPoint Centre(const Engine::Geometry::CFloatRect& rect)
{
    return CPoint(int(std::lround((rect.left + rect.right) / 2.0f)), int(std::lround((rect.top + rect.bottom) / 2.0f)));
}

CPoint CellPoint(const CGameField& board, int col, int row)
{
    const CVector2 centre = board.GetCellCenter(col, row);
    return CPoint(int(std::lround(centre.x)), int(std::lround(centre.y)));
}

// The index must lie between 0 and the list's size. The size itself gives null, which callers take
// as nothing to pick; a larger index would advance past the end.
template <class TList> auto At(const TList& list, int index)
{
    auto it = list.begin();
    std::advance(it, index);
    return it == list.end() ? nullptr : it->get_raw();
}

} // namespace

// Gives the class of the actual object, not of the reference, without its namespace:
// "Game::CMainMenuDlg" becomes "CMainMenuDlg". The demangler allocates its result with malloc,
// hence the free once it has been copied. If demangling fails, the raw type name is used.
std::string AutotestClassName(const CBaseControl& control)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(control).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(control).name();
    std::free(demangled);
    const size_t at = name.rfind("::");
    return at == std::string::npos ? name : name.substr(at + 2);
}

namespace {

std::string AutotestControlName(const Engine::Controls::CControlsManager& controls, const CBaseControl* control)
{
    if (!control)
        return "-";
    const CBaseControl* desktop = controls.GetDesktop().get_raw();
    if (control == desktop)
        return "desktop";
    // Climbs to the ancestor directly below the desktop, so control 1001 anywhere inside the main
    // menu reads "CMainMenuDlg/1001". A control not attached to the desktop stops at its topmost
    // ancestor.
    const CBaseControl* dialog = control;
    while (dialog->GetParent() && dialog->GetParent().get_raw() != desktop)
        dialog = dialog->GetParent().get_raw();
    return AutotestClassName(*dialog) + "/" + std::to_string(control->GetID());
}

} // namespace

std::string AutotestFocusName(const Engine::Controls::CControlsManager* controls)
{
    return controls ? AutotestControlName(*controls, controls->GetFocus()) : "-";
}

std::string AutotestCaptureName(const Engine::Controls::CControlsManager* controls)
{
    return controls ? AutotestControlName(*controls, controls->GetCapture()) : "-";
}

// Searches the modal window first, then the desktop's children from last to first, so that a
// control in front of the player is preferred when several dialogs use the same id. An empty
// dialogClass accepts every dialog. The modal window may be searched twice, which changes nothing.
CBaseControl* FindAutotestControl(Engine::Controls::CControlsManager& controls, int id, const std::string& dialogClass)
{
    std::vector<CBaseControl*> dialogs;
    if (CBaseControl* modal = controls.GetModalWindow())
        dialogs.push_back(modal);
    if (const Engine::ref_ptr<Engine::Controls::CDesktop> desktop = controls.GetDesktop())
        for (int i = desktop->GetChildCount(); i-- > 0;)
            dialogs.push_back(desktop->GetChild(i).get_raw());
    for (CBaseControl* dialog : dialogs) {
        if (!dialogClass.empty() && AutotestClassName(*dialog) != dialogClass)
            continue;
        if (CBaseControl* found = FindVisible(*dialog, id))
            return found;
    }
    return nullptr;
}

void CAutotestPlayer::Reset()
{
    *this = CAutotestPlayer();
}

// A negative button only moves the pointer. Otherwise the position is set before the button goes
// down, so that the press lands on the point, and the release is queued instead of sent. It
// captures the button by value because it runs after this call has returned; app must still exist
// then.
void CAutotestPlayer::Press(CGameApplication& app, int x, int y, int button, CReleases& releases)
{
    app.SendScriptInput([&] {
        app.SetCursorPosition(x, y);
        if (button >= 0)
            app.OnMouseButtonDown(button);
    });
    if (button >= 0)
        releases.push_back([&app, button] { app.OnMouseButtonUp(button); });
}

// Returns false and leaves the wait alone when the control is not found, so the caller can simply
// try again on a later tick. After a click the next ten ticks pass without a decision.
bool CAutotestPlayer::Click(CGameApplication& app, int id, const std::string& dialogClass, CReleases& releases)
{
    Engine::Controls::CControlsManager* controls = app.GetControlsManager();
    CBaseControl* control = controls ? FindAutotestControl(*controls, id, dialogClass) : nullptr;
    if (!control)
        return false;
    const Engine::Geometry::CPoint centre = control->GetScreenRect().GetCenter();
    Press(app, centre.x, centre.y, 0, releases);
    m_wait = kClickTicks;
    return true;
}

std::string CAutotestPlayer::Tick(CGameApplication& app, const std::string& name, CReleases& releases)
{
    // The plan comes before the wait, so its inputs follow each other tick by tick and the wait
    // does not count down while they run.
    if (FollowPlan(app, releases))
        return std::string();
    if (m_wait > 0) {
        --m_wait;
        return std::string();
    }
    return Decide(app, name, releases);
}

// Returns true when it has used this tick's input. Once the plan is empty it looks after the tool
// or bonus that the plan picked up, and puts it back if it was left unused.
bool CAutotestPlayer::FollowPlan(CGameApplication& app, CReleases& releases)
{
    const CGamePart* part = app.GetCurrentPart();
    CGameField* board = part ? part->GetBoard() : nullptr;
    // Without a board the planned points mean nothing and the remembered tool and bonus may be
    // gone, so all are dropped.
    if (!board) {
        m_plan.clear();
        m_tool = m_bonus = nullptr;
        return false;
    }
    if (m_next < m_plan.size()) {
        const SInput& input = m_plan[m_next++];
        Press(app, input.x, input.y, input.button, releases);
        return true;
    }
    m_plan.clear();
    m_next = 0;
    if (m_tool) {
        // The tool works while it is held over its target.
        CCollectedTool* held = board->GetSelectedTool();
        // The remembered pointer is only compared, never followed; calls go through the one the
        // board has just returned. At 30 ticks a second, the limit of 300 ticks is the 10 seconds.
        if (held == m_tool && ++m_toolTicks < kToolTicks) {
            Press(app, m_toolX, m_toolY, -1, releases);
            return true;
        }
        // Cleared before the call below, so that call finds the new plan and sends its first input
        // instead of coming back here. A busy tool is left alone. The second entry has no button
        // and gives the release its tick.
        m_tool = nullptr;
        if (held && held == board->GetSelectedTool() && !held->IsBusy()) {
            m_plan.push_back({m_toolX, m_toolY, 1});
            m_plan.push_back({m_toolX, m_toolY, -1});
            return FollowPlan(app, releases);
        }
    }
    if (m_bonus) {
        CCollectedBonus* aimed = board->GetSelectedBonus();
        // Reached on the tick after the click on the target. A bonus still selected but not in use
        // means the click had no effect, so it is put back like a tool.
        const bool idle = aimed == m_bonus && !aimed->IsInUse();
        m_bonus = nullptr;
        if (idle) {
            m_plan.push_back({m_toolX, m_toolY, 1});
            m_plan.push_back({m_toolX, m_toolY, -1});
            return FollowPlan(app, releases);
        }
    }
    return false;
}

std::string CAutotestPlayer::Decide(CGameApplication& app, const std::string& name, CReleases& releases)
{
    CGamePart* part = app.GetCurrentPart();
    Engine::Controls::CControlsManager* controls = app.GetControlsManager();
    if (!part || !controls)
        return std::string();
    CPartState state;
    part->DescribeState(state);
    const std::string dialog = Field(state, "dialog");
    CBaseControl* modal = controls->GetModalWindow();
    const std::string modalClass = modal ? AutotestClassName(*modal) : std::string("-");
    const std::string situation = std::string(part->GetClassName()) + " " + dialog + " " + modalClass;
    // Any change of screen, dialog or modal window restarts the name entry and waits 20 ticks
    // before anything is pressed. The first call takes this path too, as the text built here is
    // never empty.
    if (situation != m_situation) {
        m_situation = situation;
        m_nameStep = 0;
        m_wait = kSettleTicks;
        return std::string();
    }
    if (modal && !IsKnownDialog(modalClass)) {
        // A message box or another dialog that stands in the way: its OK.
        if (CBaseControl* button = AnswerButton(*modal)) {
            const Engine::Geometry::CPoint centre = button->GetScreenRect().GetCenter();
            Press(app, centre.x, centre.y, 0, releases);
            m_wait = kClickTicks;
        }
        return std::string();
    }
    switch (part->GetKind()) {
    case EPartKind::Splash:
        break; // the pictures pass by themselves
    case EPartKind::MainMenu:
        if (dialog == "CEditNameDlg")
            return EnterName(app, name, releases);
        if (dialog == "CContinueMenuDlg")
            Click(app, 1002, "CContinueMenuDlg", releases);
        else if (dialog == "-" && Field(state, "menu") == "idle")
            Click(app, 1001, "CMainMenuDlg", releases);
        break;
    case EPartKind::History: {
        const std::string buttons = Field(state, "buttons");
        if (Field(state, "map") == "1" && Listed(buttons, 1003))
            Click(app, 1003, std::string(), releases);
        else if (Listed(buttons, 1001))
            Click(app, 1001, std::string(), releases);
        // The pages turn at the pace of a player's clicks.
        m_wait = std::min(m_wait, 2);
        break;
    }
    case EPartKind::Game: {
        CGameField* board = part->GetBoard();
        // The order matters: an open hint or menu is dealt with before the statistics and before
        // any move, because the board is played only when nothing covers it.
        if (board && board->IsHintOpen()) {
            Click(app, 1001, "CGameHintDlg", releases);
        } else if (Field(state, "menu_open") == "1") {
            Click(app, 1002, "CGameMenuDlg", releases);
        } else if (dialog == "CGameStatDlg") {
            // Once the statistics have counted up to their total.
            if (Field(state, "board_score") == Field(state, "stat_total"))
                Click(app, 1010, "CGameStatDlg", releases);
        } else if (board && dialog == "-" && Field(state, "playing") == "1" && Field(state, "state") == "0") {
            PlayBoard(app);
            // Sends the first input of a new plan in the same tick. The plan stays empty while the
            // board is not yet rested or has no action to offer.
            if (!m_plan.empty())
                FollowPlan(app, releases);
        }
        break;
    }
    case EPartKind::Wheel: {
        // The ending hides the way back to the menu: the player watches the
        // final picture come before going on.
        const std::string buttons = Field(state, "buttons");
        const bool watched = Listed(buttons, 1001) || Field(state, "final") == "1";
        if (Field(state, "input") == "1" && Listed(buttons, 1002) && watched)
            Click(app, 1002, std::string(), releases);
        break;
    }
    }
    return std::string();
}

// Works as a sequence counted by m_nameStep, one step a tick. For "Ann", step 0 clicks the edit,
// steps 1 to 3 send the letters, step 4 clicks button 1002 and step 5 waits. When the dialog
// closes, the changed situation in Decide sets the step back to 0.
std::string CAutotestPlayer::EnterName(CGameApplication& app, const std::string& name, CReleases& releases)
{
    if (name.empty())
        return "autoplay: the new profile needs a name (name=NAME)";
    const Engine::CWString text = Engine::DecodeUTF8(Engine::CString(name.c_str()));
    const int typed = m_nameStep - 1;
    if (m_nameStep == 0) {
        // The edit takes the typing once it has the focus.
        if (Click(app, 1003, "CEditNameDlg", releases))
            ++m_nameStep;
        // Replaces the ten ticks set by Click: one tick is enough for the release before typing
        // starts. If the edit was not found, the click is tried again after the same pause.
        m_wait = 1;
    } else if (typed < text.GetLength()) {
        const char16_t character = text[typed];
        app.SendScriptInput([&] { app.OnChar(character); });
        ++m_nameStep;
    } else if (typed == text.GetLength()) {
        if (Click(app, 1002, "CEditNameDlg", releases)) {
            ++m_nameStep;
            m_nameWait = 0;
        }
    } else if (++m_nameWait > kNameTicks) {
        // Still open long after the name was accepted: it was refused.
        CPartState state;
        app.GetCurrentPart()->DescribeState(state);
        const std::string message = Field(state, "text1004");
        return "autoplay: the name dialog refused '" + name + "'" + (message.empty() ? "" : ": " + message);
    }
    return std::string();
}

// Called on each tick on which the board may be played, but acts only on the third resting call in
// a row. It only fills the plan; FollowPlan sends the inputs.
void CAutotestPlayer::PlayBoard(CGameApplication& app)
{
    CGameField* board = app.GetCurrentPart()->GetBoard();
    const bool resting = board->IsIdle() && board->IsLevelIdle() && !board->IsHintOpen() &&
        !board->IsAnyStoneMoving() && !board->GetSelectedTool() && !board->GetSelectedBonus();
    m_resting = resting ? m_resting + 1 : 0;
    if (m_resting < kRestTicks)
        return;
    // Starts the count again even when no action is found, so the board is asked again only after
    // three more resting ticks.
    m_resting = 0;
    const SAutoAction action = ChooseAction(*board);
    switch (action.kind) {
    case SAutoAction::kMove: {
        // Two clicks, on the cell and on its neighbour, with a tick between
        // them for the release.
        const CPoint offset = GetDirectionOffset(action.move.direction);
        const CPoint from = CellPoint(*board, action.move.cell.x, action.move.cell.y);
        const CPoint to = CellPoint(*board, action.move.cell.x + offset.x, action.move.cell.y + offset.y);
        m_plan = {{from.x, from.y, 0}, {from.x, from.y, -1}, {to.x, to.y, 0}, {to.x, to.y, -1}};
        break;
    }
    case SAutoAction::kTool: {
        CCollectedTool* tool = At(board->GetToolPanel(), action.index);
        if (!tool)
            return;
        const CPoint at = Centre(board->ToolRect(*tool));
        const CPoint target = CellPoint(*board, action.target.x, action.target.y);
        // One press picks up the tool and a move without a button brings it over the target, where
        // FollowPlan then holds it. The target is stored because the plan is cleared before the
        // holding begins.
        m_plan = {{at.x, at.y, 0}, {target.x, target.y, -1}};
        m_tool = tool;
        m_toolTicks = 0;
        m_toolX = target.x;
        m_toolY = target.y;
        break;
    }
    case SAutoAction::kBonus: {
        CCollectedBonus* bonus = At(board->GetBonusPanel(), action.index);
        if (!bonus)
            return;
        const CPoint at = Centre(board->ItemRect(*bonus));
        const CPoint target = CellPoint(*board, action.target.x, action.target.y);
        // Unlike a tool, a bonus needs a second click on its target. The entries without a button
        // keep the two presses a tick apart.
        m_plan = {{at.x, at.y, 0}, {at.x, at.y, -1}, {target.x, target.y, 0}, {target.x, target.y, -1}};
        m_bonus = bonus;
        m_toolX = target.x;
        m_toolY = target.y;
        break;
    }
    case SAutoAction::kNone:
        break; // a board without a move: the level screen deals it again
    }
    m_next = 0;
}

} // namespace Game
