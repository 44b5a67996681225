// The turn loop: swaps, removal and scoring, falling and refilling.
#include "engine/core/Random.h"
#include "engine/core/Stopwatch.h"
#include "game/board/GameField.h"
#include "game/board/GameSettings.h"
#include "game/board/LevelDesc.h"

#include <algorithm>
#include <cmath>

namespace Game {

using Engine::KeyFramer::CEndlessTimeSpan;
using EaseCurve = Engine::KeyFramer::COneTimeEasyCurve<float>;

namespace {

// True for cells one step apart along one axis: (3,4) and (3,5) are adjacent, while a diagonal
// neighbour or the cell itself is not.
bool Adjacent(CPoint a, CPoint b)
{
    return (a.x == b.x && std::abs(a.y - b.y) == 1) || (a.y == b.y && std::abs(a.x - b.x) == 1);
}

} // namespace

// Returns true if at least one bonus reports that it is acting, which holds the board in
// RunHintsAndPortal. The loop walks a copy whose references keep a bonus alive even if its own
// update takes it off the panel.
bool CGameField::UpdateBonusPanel(const TimeParent& timeParent, double time, double dt)
{
    bool acting = false;
    // A bonus may leave the panel while it updates.
    const std::list<Engine::ref_ptr<CCollectedBonus>> panel = m_bonusPanel;
    for (const auto& bonus : panel)
        if (bonus->Update(timeParent, time, dt, bonus.get_raw() == m_selectedBonus.get_raw()))
            acting = true;
    // Finished bonuses are dropped after the loop, so a bonus still gets the update in which it
    // becomes done.
    m_bonusPanel.remove_if([](const Engine::ref_ptr<CCollectedBonus>& bonus) { return bonus->IsDone(); });
    return acting;
}

void CGameField::UpdateFlyingScores()
{
    for (auto it = m_flyingScores.begin(); it != m_flyingScores.end();) {
        (*it)->Update();
        if ((*it)->IsFinished())
            it = m_flyingScores.erase(it);
        else
            ++it;
    }
}

void CGameField::UpdateTimers(const TimeParent& timeParent, double time, double dt, int /*pointerX*/, int /*pointerY*/)
{
    // The reduced step reads no input: the tools follow the pointer of the
    // last full step.
    UpdateRelicDone();
    // Uses the pointer Think stored, and leaves out hints, swaps, falling and input: just the
    // moving things and a running removal advance.
    UpdateMovingThings(timeParent, time, dt, m_pointer);
    CPoint firstCell{-1, -1};
    RemovalStep(firstCell, time, dt);
}

// Each phase that can end the step says so by returning true.
void CGameField::Think(const TimeParent& timeParent, double time, double dt, int pointerX, int pointerY)
{
    const CVector2 pointer{float(pointerX), float(pointerY)};
    CancelOnRightClick();
    UpdateClocks(timeParent);
    UpdateWalkers(time, dt);
    // Runs ahead of the early returns below, so stones, tools, bonuses and flying scores keep
    // moving while a hint or a portal holds the board.
    const bool bonusActing = UpdateMovingThings(timeParent, time, dt, pointer);
    m_pointer = pointer;
    // A board that was never loaded has nothing to do.
    if (m_cols == 0 || m_rows == 0)
        return;
    // An open hint or an opening portal freezes the board.
    if (RunHintsAndPortal(timeParent, time, bonusActing))
        return;
    BlinkShownMove();
    UpdateHover(time, pointer);
    if (WaitForMatchHint())
        return;
    // A negative cell means that nothing was emptied. RemovalStep replaces it with the first cell
    // it clears, and RunRemovalHint reads it to place the hint.
    CPoint firstCell{-1, -1};
    // True just in the step in which a removal finishes. It is not const because RunRemovalHint
    // sets it again when its dialog closes.
    bool waveEnded = RemovalStep(firstCell, time, dt);
    // The rest waits while a removal runs.
    if (IsRemoving() || RunRemovalHint(waveEnded, firstCell) || OpenPortalOnClearedBoard(timeParent, waveEnded) ||
        RunSwapSection(time, dt))
        return;
    FallingSection(timeParent, time, dt, waveEnded, pointer);
}

// The right button drops a started selection, the chosen tool and the chosen bonus together. A
// tool still on its way or busy, and a bonus flying or in use, stay chosen. The sound plays if
// something was really cancelled.
void CGameField::CancelOnRightClick()
{
    if (!m_host || !m_host->IsMouseButtonPressed(1))
        return;
    bool cancelled = m_selectionActive;
    if (m_selectedTool && m_selectedTool->HasArrived() && !m_selectedTool->IsBusy()) {
        DropSelectedTool();
        cancelled = true;
    }
    m_selectionActive = false;
    if (m_selectedBonus && !m_selectedBonus->IsFlying() && !m_selectedBonus->IsInUse()) {
        m_selectedBonus.Reset();
        cancelled = true;
    }
    if (cancelled)
        PlaySound("bonus_cancel");
}

void CGameField::UpdateClocks(const TimeParent& timeParent)
{
    // The clock is reset when a hint or a shown move ends, so it is made anew here before
    // BlinkShownMove needs it.
    if (!m_highlightClock)
        m_highlightClock = new CEndlessTimeSpan(timeParent, 0.0);
    UpdateRelicDone();
}

void CGameField::UpdateWalkers(double time, double dt)
{
    if (IsHintOpen())
        return;
    for (const auto& walker : m_walkers)
        walker->Update(time, dt);
}

bool CGameField::UpdateMovingThings(const TimeParent& timeParent, double time, double dt, const CVector2& pointer)
{
    UpdateCollectedRelics(timeParent, time, dt);
    for (const auto& stone : m_stones)
        stone->Update(timeParent, time, dt);
    const bool bonusActing = UpdateBonusPanel(timeParent, time, dt);
    // A tool may leave the panel while it updates.
    const std::list<Engine::ref_ptr<CCollectedTool>> tools = m_toolPanel;
    for (const auto& tool : tools)
        tool->Update(timeParent, time, dt, pointer.x, pointer.y);
    UpdateFlyingScores();
    if (m_effectManager)
        m_effectManager->Update(float(time), float(dt));
    // Tools are not part of the result: a busy tool holds the board through its own check in
    // RunHintsAndPortal.
    return bonusActing;
}

// Returns true when the rest of the step must wait. The order matters: a relic hint comes first,
// then a portal, then the other hints and an acting bonus, then a busy tool.
bool CGameField::RunHintsAndPortal(const TimeParent& timeParent, double time, bool bonusActing)
{
    if (RunRelicHint())
        return true;
    const bool portalEnded = EndFinishedPortal();
    // While the portal clock runs, the hint checks are skipped by the short circuit. They learn
    // through portalEnded that the portal ended in this very step.
    if (m_portalClock || RunHintChecks(time, portalEnded) || bonusActing)
        return true;
    // A tool set to work by InputSection is carried on here step by step, and the board waits
    // until it is no longer busy.
    if (m_selectedTool && m_selectedTool->IsBusy()) {
        ApplyTool(time);
        return true;
    }
    // Opening the match hint does not end the step here; WaitForMatchHint stops it later in Think
    // while the dialog is open.
    if (!m_hints[kMatchHint].shown && !m_matchHintDialog)
        OpenMatchHint(timeParent);
    return false;
}

bool CGameField::EndFinishedPortal()
{
    if (!m_portalClock || !m_portalClock->AreChildrenFinished())
        return false;
    EndPortal();
    return true;
}

void CGameField::BlinkShownMove()
{
    if (!m_highlightClock)
        return;
    // The frame is the whole part of rate times elapsed time: at 10 frames a second, 0.25 seconds
    // give frame 2.
    const int frame =
        int(std::floor(m_settings->GetFloatSetting("level_move_highlight_fps") * m_highlightClock->GetElapsedTime()));
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            CFieldItem* item = GetItem(col, row);
            if (item && item->IsHighlighted() && !item->IsDestroying()) {
                // A negative start means no hover animation. As this runs before UpdateHover, a
                // highlighted item away from the pointer gets hover frame -1 there.
                item->SetHoverStart(-1.0);
                item->SetHighlightFrame(frame);
            }
        }
    }
}

// An item under the pointer starts its hover animation, or restarts it once done. Moving the
// pointer away does not clear the start time, so the animation plays on. At 20 frames a second,
// 0.25 seconds after the start give frame 5.
void CGameField::UpdateHover(double time, const CVector2& pointer)
{
    CPoint hover;
    if (FindItemCellAt(pointer, hover)) {
        // Used without a null check: FindItemCellAt must report just cells that hold an item.
        CFieldItem* item = GetItem(hover.x, hover.y);
        if ((item->GetHoverStart() < 0.0 || item->IsHoverDone()) && !item->IsDestroying())
            item->SetHoverStart(time);
    }
    const float fps = m_settings->GetFloatSetting("level_item_hover_fps");
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            CFieldItem* item = GetItem(col, row);
            if (!item)
                continue;
            if (!item->IsDestroying() && item->GetHoverStart() >= 0.0)
                item->SetHoverFrame(int(std::floor((time - item->GetHoverStart()) * fps)));
            else
                item->SetHoverFrame(-1);
        }
    }
}

// Holds the board until the dialog reports that it was closed. The step in which that happens goes
// on as usual, after the highlights and their clock are cleared.
bool CGameField::WaitForMatchHint()
{
    if (!m_matchHintDialog)
        return false;
    if (m_matchHintDialog->GetResult() != IFieldHintDialog::kResultClosed)
        return true;
    CloseDialog(m_matchHintDialog);
    m_hints[kMatchHint].dialog.Reset();
    m_highlightClock.Reset();
    ClearHighlights();
    return false;
}

bool CGameField::RunRemovalHint(bool& waveEnded, CPoint firstCell)
{
    // It opens after the first wave that emptied a cell.
    if (!m_removalHintDialog && waveEnded && !m_hints[kRemovalHint].shown && firstCell.x >= 0)
        OpenRemovalHint(firstCell);
    if (!m_removalHintDialog)
        return false;
    if (m_removalHintDialog->GetResult() != IFieldHintDialog::kResultClosed)
        return true;
    CloseDialog(m_removalHintDialog);
    m_hints[kRemovalHint].dialog.Reset();
    // The wave that opened the hint ended in an earlier step. Setting the flag again lets the
    // portal check and the falling section, which waited for the dialog, treat it as just ended.
    waveEnded = true;
    return false;
}

bool CGameField::OpenPortalOnClearedBoard(const TimeParent& timeParent, bool waveEnded)
{
    // The delayed piece of a board to clear.
    if (m_relicsPlaced != m_relicsCarried || !waveEnded || !m_hints[kRemovalHint].shown || !m_subLevel ||
        !m_subLevel->GetNeedClear() || m_subLevel->GetRelics() <= 0 || !AreAllCellsCleared())
        return false;
    OpenPortal(timeParent);
    return true;
}

// Returns true while the swap goes on. When SwapStep ends it, the step continues into
// FallingSection, so a match made by the swap is handled at once.
bool CGameField::RunSwapSection(double time, double dt)
{
    if (!m_swapping)
        return false;
    SwapStep(time, dt);
    return m_swapping;
}

void CGameField::FallingSection(const TimeParent& timeParent, double time, double dt, bool waveEnded,
                                const CVector2& pointer)
{
    // Marks the matched items first: both the column scan and MatchedPass below read these marks.
    FindMatches();
    // A negative idle time means the wait for a shown move is not running. InputSection starts it
    // again from zero.
    if (!m_fallingColumns.empty())
        m_idleTime = -1.0;
    // A board found without a move is not searched again in the same step
    // unless something left it.
    bool knownWithoutMove = UpdateShownMove(timeParent);
    // Items are picked up while nothing is falling. A picked item leaves a gap whose refill may
    // bring a move, so the earlier search no longer counts.
    if (m_fallingColumns.empty() && PickUpAtBottom(timeParent, time, dt))
        knownWithoutMove = false;
    bool removed = false;
    BuildFallingColumns(timeParent, time, waveEnded, removed);
    // Matches are handled first. If BuildFallingColumns set removed, the segments it built stay in
    // the list and wait until the removal has run; otherwise they move now, unless the board is
    // stuck.
    if (!removed && !DeclareStuckAtRest(knownWithoutMove))
        MoveFallingColumns(timeParent, time, removed);
    // Set by matched items or, in MoveFallingColumns, by glass that broke under a landing segment.
    // The removal started here is advanced by RemovalStep from the next step on.
    if (removed) {
        StartRemoval(time);
        PlaySound("match");
    } else if (!m_swapping && m_fallingColumns.empty()) {
        InputSection(timeParent, time, dt, pointer);
    }
}

// Highlights a possible move after the player has been idle longer than level_think_time, and
// takes it back once the idle time turns negative. Returns true if it searched a board with
// nothing falling and found no move, which saves DeclareStuckAtRest the same search.
bool CGameField::UpdateShownMove(const TimeParent& timeParent)
{
    bool knownWithoutMove = false;
    if (m_settings->GetFloatSetting("level_think_time") < m_idleTime && !m_moveHighlighted) {
        CPoint shown{-1, -1};
        knownWithoutMove = m_fallingColumns.empty() && !HasMove();
        if (!knownWithoutMove && ShowMove(shown)) {
            PlaySound("hint_match");
            // A new clock makes the blinking start at frame 0.
            m_highlightClock = new CEndlessTimeSpan(timeParent, 0.0);
            m_moveHighlighted = true;
        }
    }
    if (m_idleTime < 0.0 && m_moveHighlighted) {
        ClearHighlights();
        m_highlightClock.Reset();
        m_moveHighlighted = false;
    }
    return knownWithoutMove;
}

bool CGameField::DeclareStuckAtRest(bool knownWithoutMove)
{
    // A board with a gap, a rolling stone or an item on its way out still
    // changes: only one at rest can be out of moves.
    if (!m_fallingColumns.empty() || !IsAtRest() || (!knownWithoutMove && HasMove()))
        return false;
    m_fallingColumns.clear();
    // The observer is told once: m_stuck stays set, so later steps on the same board do not report
    // it again.
    if (!m_stuck && m_observer)
        m_observer->OnStuck();
    m_stuck = true;
    return true;
}

// Advances a swap, which has one or two legs. On the first the two items change places; if that
// makes no match, a second leg brings them back. Their cells in the grid change when the first leg
// ends, not while the items slide.
void CGameField::SwapStep(double time, double dt)
{
    m_idleTime = -1.0;
    // References are held because SetItem below replaces the cells' contents while both items are
    // still in use.
    Engine::ref_ptr<CFieldItem> a(GetItem(m_selectedCell.x, m_selectedCell.y));
    Engine::ref_ptr<CFieldItem> b(GetItem(m_swapCell.x, m_swapCell.y));
    if (!a || !b) {
        // Something took an item away mid-swap: nothing is left to move.
        m_swapCurve.Reset();
        m_swapping = m_swapBack = false;
        return;
    }
    // The two cells are adjacent, so they differ in one coordinate, and a single curve can drive
    // both items along that axis.
    const bool horizontal = m_selectedCell.x != m_swapCell.x;
    auto coordinate = [horizontal](const CFieldItem& item) { return horizontal ? item.GetX() : item.GetY(); };
    auto setCoordinate = [horizontal](CFieldItem& item, float value) {
        if (horizontal)
            item.SetPosition(value, item.GetY());
        else
            item.SetPosition(item.GetX(), value);
    };
    // The curve runs from the first item's place to the second's. The first item takes its value
    // and the second its reversed value, so they pass each other.
    if (!m_swapCurve)
        m_swapCurve = new EaseCurve(nullptr, time, m_settings->GetFloatSetting("swapping_time"), coordinate(*a),
                                    coordinate(*b), 1.0, 1.0);
    m_swapCurve->SetTime(time, dt);
    setCoordinate(*a, m_swapCurve->GetValue());
    setCoordinate(*b, m_swapCurve->GetReversedValue());
    if (!m_swapCurve->IsFinished())
        return;
    bool matched = false;
    // The items must be in their new cells before FindMatches runs, as it judges the grid. A way
    // back skips this, since its cells were already restored.
    if (!m_swapBack) {
        SetItem(m_selectedCell.x, m_selectedCell.y, b.get_raw());
        SetItem(m_swapCell.x, m_swapCell.y, a.get_raw());
        FindMatches();
        matched = a->IsMatched() || b->IsMatched();
    }
    // The swap is over after a match or after the way back. The mismatch sound therefore plays
    // when the items are home again, and after a match the selected cell follows the item that was
    // moved.
    if (m_swapBack || matched) {
        m_swapCurve.Reset();
        m_swapping = m_swapBack = false;
        if (!matched)
            PlaySound("mismatch");
        else
            m_selectedCell = m_swapCell;
        return;
    }
    // No match: the cells are put back at once and the marks computed again for the old layout,
    // while the items still have to slide home.
    SetItem(m_selectedCell.x, m_selectedCell.y, a.get_raw());
    SetItem(m_swapCell.x, m_swapCell.y, b.get_raw());
    FindMatches();
    const float from = coordinate(*a);
    // The target is the item's own cell: with an origin of 20, cells 40 wide and column 3, it is
    // 20 + 3 * 40 = 140.
    const float to = horizontal ? m_origin.x + float(m_selectedCell.x) * m_cellSize.x
                                : m_origin.y + float(m_selectedCell.y) * m_cellSize.y;
    m_swapCurve = new EaseCurve(nullptr, time, m_settings->GetFloatSetting("swapping_time"), from, to, 1.0, 1.0);
    m_swapBack = true;
}

// Handles the player's input on a board where nothing falls or swaps. Panel clicks come first,
// then the chosen tool, then the chosen bonus, and last the selection of two items to swap.
void CGameField::InputSection(const TimeParent& /*timeParent*/, double time, double dt, const CVector2& pointer)
{
    // Idle time starts from zero even if it was reset to -1: with a step of 0.02 it becomes 0.02,
    // not -0.98.
    m_idleTime = std::max(m_idleTime, 0.0) + dt;
    CPoint k;
    const bool onItem = FindItemCellAt(pointer, k);
    if (m_debugKeys && onItem && m_host) {
        if (m_host->IsKeyPressed(kKeyF3)) {
            // F3 destroys the row under the pointer except its relics, and F2 below the single
            // item. Both bypass MatchedPass, so overlay locks are removed here and no points are
            // given.
            for (int col = 0; col < m_cols; ++col) {
                CFieldItem* item = GetItem(col, k.y);
                if (!item || item->IsRelic())
                    continue;
                item->SetDestroying(true);
                if (CFieldStaticItem* overlay = GetOverlay(col, k.y))
                    overlay->RemoveLock();
            }
            StartRemoval(time);
            return;
        }
        if (m_host->IsKeyPressed(kKeyF2)) {
            GetItem(k.x, k.y)->SetDestroying(true);
            if (CFieldStaticItem* overlay = GetOverlay(k.x, k.y))
                overlay->RemoveLock();
            StartRemoval(time);
            return;
        }
    }
    const bool selectable = onItem && IsSelectable(k);
    const bool leftPressed = m_host && m_host->IsMouseButtonPressed(0);
    CCollectedBonus* panelHit = nullptr;
    for (const auto& bonus : m_bonusPanel) {
        // An object still flying to its place on the panel cannot be picked.
        if (bonus->HasArrived() && ItemRect(*bonus).Contains(pointer)) {
            panelHit = bonus.get_raw();
            break;
        }
    }
    CCollectedTool* toolHit = nullptr;
    for (const auto& tool : m_toolPanel) {
        if (tool->HasArrived() && ToolRect(*tool).Contains(pointer)) {
            toolHit = tool.get_raw();
            break;
        }
    }
    // A click on the panel also ends a started selection, so a later click on the board does not
    // complete an old swap.
    if (leftPressed && panelHit) {
        m_selectedBonus = panelHit;
        m_selectionActive = false;
        PlaySound("bonus_select");
        return;
    }
    if (leftPressed && toolHit) {
        m_selectedTool = toolHit;
        m_selectionActive = false;
        if (toolHit->GetKind() == kToolMatchStick)
            LightMatchStick(*toolHit, time);
        return;
    }
    // A selected tool is applied by moving it onto its target.
    CPoint l;
    const bool onOverlay = FindOverlayCellAt(pointer, l);
    if (m_selectedTool) {
        CCollectedTool& tool = *m_selectedTool;
        const CFieldStaticItem* overlay = onOverlay ? GetOverlay(l.x, l.y) : nullptr;
        bool found = false;
        CPoint target;
        switch (tool.GetKind()) {
        // The shovel looks at the item under the pointer, the other tools at the overlay. That is
        // why k and l are looked up separately.
        case kToolShovel:
            if (onItem && GetItem(k.x, k.y)->HasEarth()) {
                found = true;
                target = k;
            }
            break;
        case kToolMatchStick:
            // The match stick works in two stages: without a flame it is lit at a fire, and with a
            // flame it is applied to dynamite. Its flame stops emitting at that moment.
            if (overlay && overlay->HasFire() && !tool.HasFlame()) {
                LightMatchStick(tool, time);
            } else if (tool.HasFlame() && overlay && overlay->HasDynamite()) {
                if (tool.GetFlame())
                    tool.GetFlame()->SetEmitting(false);
                found = true;
                target = l;
            }
            break;
        case kToolPickax:
            if (overlay && overlay->HasStoneBlock()) {
                found = true;
                target = l;
            }
            break;
        case kToolKey:
            if (overlay && overlay->HasDoor() && overlay->IsDoorClosed()) {
                found = true;
                target = l;
            }
            break;
        default:
            break;
        }
        if (found) {
            tool.Apply(target, Engine::CStopwatch::GetInstance().GetElapsedSeconds());
            if (m_observer)
                m_observer->OnToolApplied(tool.GetKind());
        }
    }
    if (leftPressed && m_selectedBonus) {
        const CFieldItem* item = onItem ? GetItem(k.x, k.y) : nullptr;
        // Locked items and glass are accepted even if they are not selectable. Item is not null
        // inside, because selectable requires onItem.
        if (selectable || (item && (item->IsLocked() || item->IsGlass()))) {
            if (m_selectedBonus->GetKind() == kBonusHammer && !item->IsRelic() && !item->IsBonus()) {
                m_selectedBonus->RequestUse();
                m_selectedBonus->SetTarget(k);
                PlaySound("bonus_ham");
            } else if (m_selectedBonus->GetKind() == kBonusLightning) {
                m_selectedBonus->RequestUse();
                m_selectedBonus->SetTarget(k);
                PlaySound("bonus_lightning");
            }
            // A click on such an item ends the step even if the bonus refused it, as the hammer
            // refuses relics and bonuses.
            return;
        }
    }
    // A click is not taken for a selection while matches are still waiting to be removed.
    if (FindMatches())
        return;
    if (!leftPressed || !selectable || m_selectedBonus || m_selectedTool)
        return;
    // Computed before the selection may change below. With (2,3) selected, a click on (2,4) starts
    // a swap, while one on (5,5) moves the selection there.
    const bool adjacent = Adjacent(k, m_selectedCell);
    if (!m_selectionActive || !adjacent) {
        m_idleTime = -1.0;
        m_selectionActive = true;
        m_selectedCell = k;
        PlaySound("select");
    }
    // If the block above has just selected k, the two cells are equal and no swap starts, so a
    // first click next to an old, inactive selection is harmless.
    if (k != m_selectedCell && adjacent) {
        m_swapping = true;
        m_selectionActive = false;
        m_swapCell = k;
        GetItem(m_selectedCell.x, m_selectedCell.y)->SetHoverStart(-1.0);
        GetItem(k.x, k.y)->SetHoverStart(-1.0);
        if (m_observer)
            m_observer->OnSwapStarted(m_selectedCell, k);
    }
}

// Takes relics and bonuses off the board when they stand in the last row or directly above a hole.
// Returns true if something left, since the gap has to be refilled.
bool CGameField::PickUpAtBottom(const TimeParent& timeParent, double time, double dt)
{
    bool picked = false;
    for (int col = 0; col < m_cols; ++col) {
        for (int row = 0; row < m_rows; ++row) {
            const bool bottom = row == m_rows - 1;
            const CFieldStaticItem* below = bottom ? nullptr : GetOverlay(col, row + 1);
            if (!bottom && !(below && below->IsHole()))
                continue;
            CFieldItem* item = GetItem(col, row);
            if (!item)
                continue;
            if (item->IsRelic()) {
                // The flight is made from the item while it is still in its cell, which is emptied
                // further down.
                Engine::ref_ptr<CCollectedRelic> relic(
                    new CCollectedRelic(this, item, *m_settings, m_effects.get_raw()));
                m_relicFlights.push_back(relic);
                relic->Update(timeParent, time, dt);
                CountCollectedRelics();
                // The relics of this sub-level and those carried in count together. With 3 and 2
                // the goal is 5, and the music fades when the count stands at 4.
                const int needed = (m_subLevel ? m_subLevel->GetRelics() : 0) + m_relicsCarried;
                if (needed == GetCollectedRelicCount() + 1 && m_host)
                    m_host->FadeOutMusic();
                if (m_observer)
                    m_observer->OnRelicCollected();
                for (const auto& walker : m_walkers)
                    walker->RequestHappy();
                SetItem(col, row, nullptr);
                picked = true;
            } else if (item->IsBonus()) {
                picked = true;
                Engine::ref_ptr<CCollectedBonus> bonus(
                    new CCollectedBonus(this, item, *m_settings, GetBonusSlot(item->GetBonusKind())));
                m_bonusPanel.push_back(bonus);
                SetItem(col, row, nullptr);
                bonus->Update(timeParent, time, dt, false);
            }
        }
    }
    return picked;
}

// ---- removal and scoring ----

void CGameField::StartRemoval(double time)
{
    StartRemoval(time, m_settings->GetFloatSetting("item_destroy_time"));
}

void CGameField::StartRemoval(double time, float duration)
{
    // The curve runs from 0 to 4 and its whole part is the destroy frame: a value of 2.6 shows
    // frame 2. Starting a removal replaces a curve that is still running.
    m_destroyCurve = new EaseCurve(nullptr, time, duration, 0.0f, 4.0f, 0.0, 0.0);
}

// Shows the destroy frames while the curve runs, then empties the cells in one step and returns
// true. Crushed items are left alone here.
bool CGameField::RemovalStep(CPoint& firstCell, double time, double dt)
{
    if (!m_destroyCurve)
        return false;
    m_destroyCurve->SetTime(time, dt);
    const int frame = int(std::floor(m_destroyCurve->GetValue()));
    const bool finished = m_destroyCurve->IsFinished();
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            CFieldItem* item = GetItem(col, row);
            if (!item || !item->IsDestroying() || item->IsCrushed())
                continue;
            if (!finished) {
                item->SetDestroyFrame(frame);
                continue;
            }
            SetItem(col, row, nullptr);
            // The scan goes row by row, so this is the leftmost emptied cell of the topmost
            // affected row.
            if (firstCell.x < 0 && firstCell.y < 0)
                firstCell = {col, row};
        }
    }
    if (!finished)
        return false;
    m_destroyCurve.Reset();
    ++m_removalWaves;
    return true;
}

// Turns the marks of FindMatches into effects. A locked item uses up the match to lose its lock
// and stays on the board; an unlocked one is marked for destruction and also removes a lock from
// its overlay. Points are given per item, so a run of three scores three times.
void CGameField::MatchedPass(const TimeParent& timeParent, double time, bool& removed)
{
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            CFieldItem* item = GetItem(col, row);
            if (!item || !item->IsMatched())
                continue;
            bool cleared = false;
            CFieldStaticItem* overlay = GetOverlay(col, row);
            if (!item->IsLocked() && overlay)
                cleared = overlay->RemoveLock();
            bool unlocked = false;
            if (item->IsLocked()) {
                PlaySound("match_unlock");
                item->SetLocked(false);
                item->SetJustUnlocked(true);
                // The freed item stays, so segments built while it was locked and matched no
                // longer fit. BuildFallingColumns makes them again when the wave ends.
                m_needRematch = true;
                unlocked = true;
            } else {
                item->SetDestroying(true);
            }
            // Set for a mere unlocking too: the removal must run so that its end triggers the
            // rebuild.
            removed = true;
            const CVector2 centre{item->GetX() + m_cellSize.x / 2.0f, item->GetY() + m_cellSize.y / 2.0f};
            if (cleared || unlocked)
                StartEffect(unlocked ? "dirty" : "match", centre, time);
            PlaySound("match");
            // An item where a horizontal and a vertical run cross scores by the longer one.
            const int run = std::max(item->GetRunH(), item->GetRunV());
            const int points = Points(cleared, run);
            m_flyingScores.push_back(Engine::ref_ptr<CFlyingScore>(
                new CFlyingScore(*m_settings, timeParent, centre.x, centre.y, points, kFontScore)));
            m_score += points;
            if (m_observer)
                m_observer->OnScore({col, row}, run, cleared, points);
        }
    }
}

// ---- falling and refilling ----

template <class TAdd> void CGameField::ScanColumn(int col, TAdd&& add) const
{
    // Walks down a column and reports segments as top row, item count and fall distance. For item,
    // item, empty, empty, item, the last item reports (4 - 2 - 2, 2, 2): two items from row 0 fall
    // two rows. A segment falls just by the gap directly below it, since that gap is refilled
    // right behind it.
    int gap = 0;
    int items = 0;
    bool sealed = false;
    for (int m = 0; m < m_rows; ++m) {
        const CFieldItem* item = m_items[size_t(Index(col, m))].get_raw();
        const CFieldStaticItem* overlay = m_overlays[size_t(Index(col, m))].get_raw();
        const bool glass = item && item->IsGlass();
        bool blocker = StopsFall(item, overlay);
        const bool hole = overlay && overlay->IsHole();
        // Matched items count as empty already, because the segments are built before the removal
        // takes those items away.
        bool empty = !hole && (!item || item->IsMatched());
        if (hole)
            sealed = false;
        // Below glass nothing falls or is refilled until a hole ends the seal. With glass in row
        // 2, empty cells in rows 3 and 4 are not reported as gaps.
        if (sealed) {
            gap = 0;
            blocker = true;
            empty = false;
        }
        if (blocker) {
            empty = false;
            if (glass)
                sealed = true;
        }
        // Something that stops the fall, or a hole, closes the segment above it. The counters
        // start again below, so no segment reaches across.
        if ((blocker || hole) && gap > 0) {
            add(m - gap - items, items, gap);
            items = 0;
            gap = 0;
        }
        // The last row has no cell after it to report the gap, and gap does not include this cell
        // yet, hence the + 1.
        if (m == m_rows - 1 && empty)
            add(m - gap - items, items, gap + 1);
        if (blocker || hole) {
            gap = 0;
            items = 0;
        } else if (empty) {
            ++gap;
        } else {
            if (gap > 0) {
                add(m - gap - items, items, gap);
                items = 0;
            }
            gap = 0;
            ++items;
        }
    }
}

bool CGameField::IsAtRest() const
{
    // HasGaps uses the same scan as the falling, so a gap that cannot be filled, such as one under
    // glass, does not keep the board from being at rest.
    if (!m_fallingColumns.empty() || m_destroyCurve || m_swapping || HasGaps() || IsAnyStoneMoving() ||
        IsAnyRelicFlying() || IsAnyBonusActive() || IsAnyToolActive())
        return false;
    for (int row = 0; row < m_rows; ++row)
        for (int col = 0; col < m_cols; ++col)
            if (const CFieldItem* item = GetItem(col, row); item && item->IsDestroying())
                return false;
    return true;
}

bool CGameField::HasGaps() const
{
    bool found = false;
    for (int col = 0; col < m_cols && !found; ++col)
        ScanColumn(col, [&found](int, int, int) { found = true; });
    return found;
}

void CGameField::BuildFallingColumns(const TimeParent& timeParent, double time, bool waveEnded, bool& removed)
{
    // Segments are normally built when none are left. After a wave the existing ones are kept,
    // since they were built with the matched cells counted as gaps, unless an unlocked item
    // requires a new scan.
    const bool build = (!waveEnded && m_fallingColumns.empty()) || (waveEnded && m_needRematch);
    // A rolling stone delays the build, and with it the handling of matches, until it stops.
    if (!build || IsAnyStoneMoving())
        return;
    if (m_needRematch) {
        m_needRematch = false;
        m_fallingColumns.clear();
        FindMatches();
    }
    for (int col = 0; col < m_cols; ++col) {
        std::vector<Engine::ref_ptr<CFallingColumn>> segments;
        ScanColumn(col, [&](int top, int count, int distance) {
            Engine::ref_ptr<CFallingColumn> segment(new CFallingColumn);
            segment->col = col;
            segment->row = top;
            segment->count = count;
            segment->distance = distance;
            segment->pending = true;
            segments.push_back(segment);
        });
        // The scan reports from top to bottom; the list takes a column's lowest segment first.
        for (auto it = segments.rbegin(); it != segments.rend(); ++it)
            m_fallingColumns.push_back(*it);
    }
    MatchedPass(timeParent, time, removed);
}

void CGameField::RollBonus(CFieldItem& item, int col, int row)
{
    // Without a bonus area layer a bonus may come in any cell.
    if (m_bonusAreaLayer && !m_bonusAreaLayer->IsCellNamed(col, row, "bonus_area"))
        return;
    if (!m_subLevel || m_subLevel->GetBonusCount() < 1 || m_bonusCounts.empty())
        return;
    const float r = Engine::CRandom::GetInstance().NextFloat();
    const CBonusDesc desc = m_subLevel->GetBonus(0);
    // Kept as the game has it: the probability is a threshold, a bonus
    // comes when the draw is at least the value.
    if (m_bonusCounts[0].first < desc.max_count && desc.prob <= r) {
        item.SetBonus(0);
        item.SetSprite(m_figureSprites ? m_figureSprites->GetSprite("bonus1") : nullptr);
        ++m_bonusCounts[0].first;
    }
}

void CGameField::MoveFallingColumns(const TimeParent& timeParent, double time, bool& removed)
{
    using Curve = CFallingColumn::Curve;
    // Read once before the loop: new motions begin just in a pass that found none running, so the
    // segments of a build start together.
    bool started = std::any_of(m_fallingColumns.begin(), m_fallingColumns.end(),
                               [](const Engine::ref_ptr<CFallingColumn>& p) { return bool(p->motion); });
    const float h = m_cellSize.y;
    for (auto it = m_fallingColumns.begin(); it != m_fallingColumns.end();) {
        CFallingColumn& p = **it;
        if (!started && !p.motion) {
            // A segment gets its refill once; clearing pending keeps the next pass from making
            // another.
            if (p.pending && p.newItems.empty()) {
                Engine::ref_ptr<CFallingColumn> refill(new CFallingColumn);
                // The figure the new items land on: the segment's own top
                // item once it has fallen, else what stands below the gap.
                int below = -1;
                const CFieldItem* under = nullptr;
                if (p.count > 0)
                    under = GetItem(p.col, p.row);
                else if (std::max(p.row, 0) + p.distance < m_rows)
                    under = GetItem(p.col, std::max(p.row, 0) + p.distance);
                if (under && !under->IsRelic() && !under->IsBonus() && !under->IsGlass())
                    below = under->GetType();
                const int n = m_subLevel ? m_subLevel->GetFigureCount() : 2;
                for (int t = 0; t < p.distance; ++t) {
                    // New items are made from the bottom up, and the type of the one below is
                    // passed on, folded into the figure range: type 7 with 5 figures gives 2. The
                    // value -1 stands for no such neighbour.
                    const int previous = below >= 0 ? below % n : -1;
                    Engine::ref_ptr<CFieldItem> item(new CFieldItem(this, previous, -1, n));
                    // The first new item lands lowest: for top row 0 and distance 3 the rows are
                    // 2, 1 and 0.
                    const int landRow = p.row + p.distance - 1 - t;
                    PrepareItem(*item, p.col, landRow);
                    RollBonus(*item, p.col, landRow);
                    refill->newItems.push_back(item);
                    below = item->GetType();
                }
                refill->col = p.col;
                refill->row = p.row;
                refill->distance = p.distance;
                refill->count = 0;
                p.pending = false;
                // Appended at the end, so this same loop still gives it a motion, and on landing
                // it comes after its segment. Landing first, it would put new items into cells the
                // segment is still to be moved out of.
                m_fallingColumns.push_back(refill);
                // A gap with no items above it has nothing to move, so the refill alone takes its
                // place.
                if (p.count == 0) {
                    it = m_fallingColumns.erase(it);
                    continue;
                }
            }
            // The rows above the top that new items fall from: a number of
            // the settings file, any int but none below 0, added in double.
            const int extra =
                p.row <= 0 && !p.newItems.empty() ? std::max(0, m_settings->GetIntSetting("fall_new_items")) : 0;
            // Positions are relative to the board's origin. With cells 40 high, row 0 and 3 extra
            // rows, the fall starts at -120; a distance of 2 ends it at 80.
            const float startY = float(double(p.row) - extra) * h;
            const float endY = float(p.row + p.distance) * h;
            // The acceleration grows with the rows travelled: at a setting of 50, two rows give
            // 100 and four give 200.
            const double a = (double(p.distance) + extra) * double(m_settings->GetFloatSetting("fall_acceleration"));
            // The rebound goes back up by a twentieth of the way: for a fall from -120 to 80 it
            // turns at 70.
            const float bounceY = startY + (endY - startY) * 0.95f;
            p.motion = new Engine::KeyFramer::COneTimeCurveList<float>(timeParent, 0.0);
            // Three curves follow one another: the fall, the rebound with the sign turned, and the
            // second drop. The later ones start at the summed durations of those before.
            p.curves[0] = new Curve(p.motion.get_raw(), 0.0, startY, endY, a);
            const double d0 = p.curves[0]->GetDuration();
            p.curves[1] = new Curve(p.motion.get_raw(), d0, endY, bounceY, -a);
            p.curves[2] = new Curve(p.motion.get_raw(), d0 + p.curves[1]->GetDuration(), bounceY, endY, a);
        }
        const float y = p.motion->GetValue();
        const float fadeRows = float(m_settings->GetIntSetting("fall_new_items")) * h;
        int k = 0;
        for (const Engine::ref_ptr<CFieldItem>& item : p.newItems) {
            const float yk = y - float(k + 1) * h;
            item->SetPosition(item->GetX(), m_origin.y + yk);
            // New items fade in above the board: with 3 rows of 40 the fade is 120 long, so 60
            // above the edge gives 0.5 and the edge itself 1. A setting of zero must skip the
            // division.
            item->SetAlpha(fadeRows > 0.0f ? yk / fadeRows + 1.0f : 1.0f);
            ++k;
        }
        for (int i = 0; i < p.count; ++i)
            if (p.row + i >= 0 && p.row + i < m_rows)
                if (CFieldItem* item = GetItem(p.col, p.row + i))
                    item->SetPosition(item->GetX(), m_origin.y + y + float(i) * h);
        ++it;
    }
    (void)time;

    // Landing.
    for (auto it = m_fallingColumns.begin(); it != m_fallingColumns.end();) {
        CFallingColumn& m = **it;
        if (!m.motion || !m.motion->IsFinished()) {
            ++it;
            continue;
        }
        // From the bottom up, so an item moves into a cell already vacated. For rows 0 and 1
        // falling by one, moving row 0 first would overwrite the item in row 1.
        for (int i = m.count - 1; i >= 0; --i) {
            Engine::ref_ptr<CFieldItem> moving(GetItem(m.col, m.row + i));
            SetItem(m.col, m.row + i + m.distance, moving.get_raw());
        }
        if (!m.newItems.empty()) {
            auto item = m.newItems.begin();
            // Fills from the lowest cell up, in the order the items were made. Rows above the
            // board are skipped.
            for (int i = m.distance - 1; i >= 0 && item != m.newItems.end(); --i, ++item)
                if (m.row + i >= 0)
                    SetItem(m.col, m.row + i, item->get_raw());
            m.newItems.clear();
        } else {
            // The top rows are now vacated, as many as the distance: after 3 items fall one row,
            // just the first row is emptied for the refill.
            for (int i = 0; i < m.distance; ++i)
                if (m.row + i >= 0)
                    SetItem(m.col, m.row + i, nullptr);
        }
        const int below = m.row + m.count + m.distance;
        // Glass breaks under a fall of more than one row. Two items from row 0 that fall two rows
        // end in rows 2 and 3, so row 4 is checked. FallingSection then starts the removal.
        if (below < m_rows && m.distance > 1) {
            CFieldItem* glass = GetItem(m.col, below);
            if (glass && glass->IsGlass()) {
                glass->SetDestroying(true);
                removed = true;
                PlaySound("glass2");
            }
        }
        it = m_fallingColumns.erase(it);
        // The sound plays once, when the last segment has landed.
        if (m_fallingColumns.empty())
            PlaySound("collision");
    }
}

} // namespace Game
