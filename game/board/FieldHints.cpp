// Tutorial hints: one-time and repeating bubbles that freeze the board.
#include "engine/core/Exception.h"
#include "game/board/GameField.h"
#include "game/board/LevelDesc.h"

#include <cmath>
#include <functional>

namespace Game {

// Gives whole coordinates, with halves rounded away from zero: 30.5 becomes 31. Callers may pass a
// cell of -1 for "nothing found"; the condition they hand to ShowHint is then false and the point
// goes unused.
CPoint CGameField::RoundedCellCenter(CPoint cell) const
{
    const CVector2 centre = GetCellCenter(cell.x, cell.y);
    return {int(std::lround(centre.x)), int(std::lround(centre.y))};
}

// Builds a bubble with its font and text, but leaves fading in and placing to the caller. The
// result is null without resources or when the dialog cannot be made, so callers test it; the
// sound is played even then. FitToText comes last because it needs the font and the text.
Engine::ref_ptr<IFieldHintDialog> CGameField::CreateHintDialog(int number)
{
    PlaySound("hint");
    if (!m_resources)
        return nullptr;
    Engine::ref_ptr<IFieldHintDialog> dialog = m_resources->CreateHintDialog("hint_dlg");
    if (!dialog)
        return nullptr;
    dialog->LoadTipSprites(m_gameSprites);
    dialog->SetTextFont(m_fonts[kFontHint].get_raw());
    dialog->SetHintText(m_resources->GetLocaleString(Engine::FormatString("HINT%d", number).c_str()));
    dialog->FitToText();
    return dialog;
}

// Opens a hint when it is due, notices when the player has closed it, and returns whether its
// dialog is still held. A negative period means a one-time hint, barred by the shown flag;
// otherwise the hint waits for the period to pass. It must go on being called while the dialog is
// open, even with a false condition, since the closing is noticed only here.
bool CGameField::ShowHint(bool condition, int number, float anchorX, float anchorY, double now, double period)
{
    if (number < 0 || number >= kHintCount)
        return false;
    CHintState& r = m_hints[size_t(number)];
    // A time of 0.0 means the wait has not begun. With a period of 10 and now = 30, an unseen hint
    // gets 20 and opens at the next call with a later time, while one already shown gets 30 and
    // waits until past 40.
    if (condition && r.time == 0.0 && period >= 0.0)
        r.time = r.shown ? now : now - period;
    bool open = !r.dialog && (!r.shown || period > 0.0) && condition;
    if (open)
        open = period < 0.0 || now > r.time + period;
    if (open) {
        // A one-time hint is marked before its dialog is made, so it is not tried again when none
        // can be made.
        if (period < 0.0)
            r.shown = true;
        else
            r.repeated = true;
        r.dialog = CreateHintDialog(number);
        if (r.dialog) {
            r.dialog->StartFadeIn();
            r.dialog->PlaceAt({CVector2(anchorX, anchorY)});
        }
    }
    if (r.dialog && r.dialog->GetResult() == IFieldHintDialog::kResultClosed) {
        CloseDialog(r.dialog);
        // The wait of a repeating hint runs from its closing, not from its opening.
        r.time = now;
    }
    return bool(r.dialog);
}

bool CGameField::RunRelicHint()
{
    // The relic hint points at the last piece placed on the board.
    if (!m_subLevel || m_subLevel->GetNeedClear())
        return false;
    const CPoint anchor = RoundedCellCenter(m_lastRelicCell);
    // A negative x in m_lastRelicCell means there is no piece to point at, which keeps the hint
    // from opening.
    return ShowHint(m_subLevel->GetRelics() > 0 && m_lastRelicCell.x >= 0, 20, float(anchor.x), float(anchor.y), 0.0,
                    -1.0);
}

// Tries the hints in a fixed order and returns true at the first one that is open, so the later
// ones wait for another call. Bonus hints are passed over while a bonus is selected, tool hints
// while a tool is.
bool CGameField::RunHintChecks(double time, bool portalEnded)
{
    // A one-time hint that was shown and is closed cannot open again: its
    // cell is not searched for.
    auto nearest = [this](int number, const std::function<CPoint()>& find) {
        const CHintState& r = m_hints[size_t(number)];
        // While the dialog is open the search still runs, because ShowHint has to be called to
        // notice that it was closed.
        if (r.shown && !r.dialog)
            return false;
        const CPoint cell = find();
        const CPoint anchor = RoundedCellCenter(cell);
        return ShowHint(cell.x >= 0, number, float(anchor.x), float(anchor.y), 0.0, -1.0);
    };
    {
        const CPoint anchor = RoundedCellCenter(m_portalCell);
        if (ShowHint(portalEnded, 3, float(anchor.x), float(anchor.y), 0.0, -1.0))
            return true;
    }
    for (const auto& walker : m_walkers) {
        const CPoint anchor = RoundedCellCenter(walker->GetCurrentCell());
        if (ShowHint(true, walker->GetName() == "girl" ? 5 : 6, float(anchor.x), float(anchor.y), 0.0, -1.0))
            return true;
    }
    if (!m_selectedBonus) {
        if (nearest(8, [this] { return FindNearestBonus(0); }) || nearest(9, [this] { return FindNearestBonus(1); }))
            return true;
        for (const auto& bonus : m_bonusPanel) {
            // Kinds above 10 would need records beyond the last: no hint.
            const int number = 21 + bonus->GetKind();
            if (!bonus->HasArrived() || number >= kHintCount)
                continue;
            const CFieldItem* item = bonus->GetItem();
            const CAnimSprite* sprite = item->GetSprite();
            // The hint points at the middle of the sprite, or at the item's corner without one,
            // and 19 to the left of it: an item at 100.4 with a sprite 40 wide gives 100 + 20 - 19
            // = 101.
            const float x = float(std::lround(item->GetX())) + (sprite ? float(sprite->GetFrameWidth()) / 2.0f : 0.0f);
            const float y = float(std::lround(item->GetY())) + (sprite ? float(sprite->GetFrameHeight()) / 2.0f : 0.0f);
            if (ShowHint(true, number, x - 19.0f, y, time, -1.0))
                return true;
        }
    }
    if (!m_selectedTool) {
        // Relies on the tool values from kToolKey to kToolMatchStick being consecutive. Each
        // hidden tool has a one-time hint of its own, apart from the panel hints below, which
        // start at 15.
        for (int tool = kToolKey; tool <= kToolMatchStick; ++tool)
            if (nearest(11 + tool, [this, tool] { return FindNearestHiddenTool(tool); }))
                return true;
        // A tool waiting in the panel is pointed at again and again.
        const double period = m_level ? m_level->GetToolHintPeriod() : 0.0;
        for (const auto& tool : m_toolPanel) {
            if (!tool->HasArrived())
                continue;
            const CAnimSprite* sprite = tool->GetSprite();
            const float x =
                float(std::lround(tool->GetPos().x)) + (sprite ? float(sprite->GetFrameWidth()) / 2.0f : 0.0f);
            const float y =
                float(std::lround(tool->GetPos().y)) + (sprite ? float(sprite->GetFrameHeight()) / 2.0f : 0.0f);
            // A positive period repeats without end. With 0.0, as when there is no level, the hint
            // may reopen soon after closing, until CHintState::Commit turns repeated into shown.
            if (ShowHint(true, 15 + tool->GetKind(), x - 19.0f, y, time, period))
                return true;
        }
    }
    return nearest(4, [this] { return FindNearestGlass(); }) || nearest(7, [this] { return FindNearestLocked(); });
}

// Keeps the dialog both in m_matchHintDialog and in its hint record, which IsHintOpen and
// CloseAllHints depend on. The shown flags are set even when no dialog could be made.
void CGameField::OpenMatchHint(const TimeParent& timeParent)
{
    m_matchHintDialog = CreateHintDialog(kMatchHint);
    m_hints[kMatchHint].dialog = m_matchHintDialog;
    m_hints[kMatchHint].shown = true;
    m_matchHintShown = true;
    if (m_matchHintDialog)
        m_matchHintDialog->StartFadeIn();
    // If ShowMove leaves the cell at -1, no highlight clock is started and the bubble is not
    // placed.
    CPoint cell{-1, -1}, other{-1, -1};
    ShowMove(cell, &other);
    if (cell.x >= 0 && GetItem(cell.x, cell.y)) {
        m_highlightClock = new Engine::KeyFramer::CEndlessTimeSpan(timeParent, 0.0);
        // The bubble is handed both stones of the swap, the upper or left
        // one first, and leaves both in sight.
        std::vector<CVector2> targets;
        // Item positions are top-left corners, so half a cell is added: an item at (80, 120) with
        // cells of 40 gives the target (100, 140).
        for (const CPoint& at : {cell, other})
            if (const CFieldItem* item = IsInside(at.x, at.y) ? GetItem(at.x, at.y) : nullptr)
                targets.emplace_back(item->GetX() + m_cellSize.x / 2.0f, item->GetY() + m_cellSize.y / 2.0f);
        if (m_matchHintDialog)
            m_matchHintDialog->PlaceAt(targets);
    }
}

// The cell must have an overlay, which is used without a test. The position is taken from it, so
// the cell need not hold an item.
void CGameField::OpenRemovalHint(CPoint cell)
{
    m_removalHintShown = true;
    m_hints[kRemovalHint].shown = true;
    m_removalHintDialog = CreateHintDialog(kRemovalHint);
    m_hints[kRemovalHint].dialog = m_removalHintDialog;
    if (!m_removalHintDialog)
        return;
    m_removalHintDialog->StartFadeIn();
    const CFieldStaticItem* overlay = GetOverlay(cell.x, cell.y);
    m_removalHintDialog->PlaceAt(
        {CVector2(overlay->GetX() + m_cellSize.x / 2.0f, overlay->GetY() + m_cellSize.y / 2.0f)});
}

bool CGameField::IsHintOpen() const
{
    // The match and removal dialogs are found here too, through the references in their records.
    for (const CHintState& hint : m_hints)
        if (hint.dialog)
            return true;
    return false;
}

void CGameField::CloseAllHints(double time)
{
    // The match and removal hints are also held in their records: each
    // dialog is closed once.
    for (CHintState& hint : m_hints) {
        if (hint.dialog) {
            if (hint.dialog.get_raw() == m_matchHintDialog.get_raw() ||
                hint.dialog.get_raw() == m_removalHintDialog.get_raw())
                hint.dialog.Reset();
            else
                CloseDialog(hint.dialog);
            // A time of 0 or more restarts the wait of the hints that were open; a negative one
            // leaves their times as they are.
            if (time >= 0.0)
                hint.time = time;
        }
    }
    CloseDialog(m_matchHintDialog);
    CloseDialog(m_removalHintDialog);
}

void CGameField::SaveHintsToProfile()
{
    if (!m_host)
        return;
    // The repeated flag is not passed on, so a repeating hint seen since the last Commit still
    // goes out with its earlier shown value.
    for (int i = 0; i < kHintCount; ++i)
        m_host->SetProfileHint(i, m_hints[size_t(i)].shown, m_hints[size_t(i)].time);
}

} // namespace Game
