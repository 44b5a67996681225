// Relic pieces: the tiles of the level's relic picture put on the board.
#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "game/board/GameField.h"
#include "game/board/LevelDesc.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Game {

// Takes the tile at a list position and turns a board cell, or a loose item, into its relic piece.
// A counted call uses the tile up; an uncounted one only finds and prepares a cell, leaving the
// tile in the list. The cell comes from the first empty portal or lattice cell, then from random
// tries, then from a list of all cells that fit.
Engine::ref_ptr<CFieldItem> CGameField::PlaceRelic(int position, bool counted, bool offBoard, CPoint* cellOut)
{
    // No tile left would index an empty list.
    if (position < 0 || position >= int(m_relicTiles.size()))
        throw Engine::CException(Engine::FormatString("Place file '%s': no relic tile left for a piece",
                                                      m_resources ? m_resources->GetLevelPlaceFileName().c_str() : ""));
    if (counted)
        ++m_relicsPlaced;
    // This reference keeps the tile alive past the erase below, since its sprite is needed at the
    // end.
    const Engine::ref_ptr<CUncollectedRelic> tile = m_relicTiles[size_t(position)];
    // Later tiles move down by one, so a caller that passes 0 again gets the next tile.
    if (counted)
        m_relicTiles.erase(m_relicTiles.begin() + position);
    CPoint cell{0, 0};
    bool found = false;
    if (!offBoard) {
        if (m_relicAreaLayer) {
            for (int row = 0; row < m_rows && !found; ++row) {
                for (int col = 0; col < m_cols; ++col) {
                    const char* name = m_relicAreaLayer->GetCellName(col, row);
                    if (!name)
                        continue;
                    const bool portal = std::strcmp(name, "portal") == 0;
                    if (portal && !counted)
                        PlaySound("amulet_portal");
                    // The column loop has no exit on a hit, so !found is what keeps a second free
                    // cell of the same row from being taken too.
                    if ((portal || std::strcmp(name, "lattice") == 0) && !GetItem(col, row) && !found) {
                        cell = {col, row};
                        found = true;
                        Engine::ref_ptr<CFieldItem> item(new CFieldItem(this, 0));
                        item->SetPosition(m_origin.x + float(col) * m_cellSize.x,
                                          m_origin.y + float(row) * m_cellSize.y);
                        // Storing a blank item makes the GetItem calls at the end find something
                        // here, and it keeps the next search from choosing the same cell.
                        SetItem(col, row, item.get_raw());
                        CFieldStaticItem* overlay = GetOverlay(col, row);
                        overlay->SetHole(false);
                        overlay->SetRelicPortal(true);
                        if (m_figureSprites)
                            overlay->SetBackgroundSprite(m_figureSprites->FindSprite("grid"));
                    }
                }
            }
        }
        // A plain item does not rule a cell out: it is converted into the relic piece later.
        // Without an area layer the whole board is open to the piece.
        auto fits = [this](int col, int row) {
            if (m_relicAreaLayer && !m_relicAreaLayer->IsCellNamed(col, row, "relic_area"))
                return false;
            const CFieldStaticItem* overlay = GetOverlay(col, row);
            if (overlay && overlay->IsHole())
                return false;
            const CFieldItem* item = GetItem(col, row);
            return !item || (!item->IsRelic() && !item->IsBonus());
        };
        // Random cells as the game has it, then a pick among the cells that
        // fit, and an error when none does (the search would never end).
        Engine::CRandom& random = Engine::CRandom::GetInstance();
        // The size tests keep an empty board from asking for a random number in 0 .. -1.
        for (int tries = 0; !found && tries < kRelicPlacementTries && m_cols > 0 && m_rows > 0; ++tries) {
            const CPoint c{random.Range(0, m_cols - 1), random.Range(0, m_rows - 1)};
            if (fits(c.x, c.y)) {
                cell = c;
                found = true;
            }
        }
        if (!found) {
            std::vector<CPoint> eligible;
            for (int row = 0; row < m_rows; ++row)
                for (int col = 0; col < m_cols; ++col)
                    if (fits(col, row))
                        eligible.push_back({col, row});
            if (eligible.empty())
                throw Engine::CException(Engine::FormatString("Map file '%s': no cell for a relic piece",
                                                              m_map ? m_map->GetFileName().c_str() : ""));
            cell = eligible[size_t(random.Range(0, int(eligible.size()) - 1))];
            found = true;
        }
    }
    // For a piece off the board this hands back {0, 0}, which is not a place on the grid.
    if (cellOut)
        *cellOut = cell;
    if (!counted)
        return Engine::ref_ptr<CFieldItem>(offBoard ? nullptr : GetItem(cell.x, cell.y));
    // An item already in the cell is reused, so a figure standing there becomes the relic. A piece
    // off the board starts from null and gets a fresh item that only the returned reference holds.
    Engine::ref_ptr<CFieldItem> item(offBoard ? nullptr : GetItem(cell.x, cell.y));
    if (!item) {
        item = new CFieldItem(this, 0);
        item->SetPosition(m_origin.x + float(cell.x) * m_cellSize.x, m_origin.y + float(cell.y) * m_cellSize.y);
        if (!offBoard)
            SetItem(cell.x, cell.y, item.get_raw());
    }
    item->SetRelic(position);
    item->SetLocked(false);
    item->SetSprite(tile->GetSprite());
    item->SetRelicTile(tile.get_raw());
    return item;
}

// Puts the sub-level's pieces on the board, taking the front tile each time. With GetRelics() at 3
// the first three tiles go, and m_lastRelicCell ends as the cell of the third. Too few tiles ends
// in PlaceRelic's exception.
void CGameField::PlaceRelicPieces()
{
    if (!m_subLevel || m_subLevel->GetNeedClear())
        return;
    for (int i = 0; i < m_subLevel->GetRelics(); ++i)
        PlaceRelic(0, true, false, &m_lastRelicCell);
}

// Recreates the pieces the player already holds: each uses up a front tile but goes straight to
// its slot instead of the board.
void CGameField::SetupRelics(int count)
{
    for (int i = 0; i < count; ++i) {
        Engine::ref_ptr<CFieldItem> item = PlaceRelic(0, true, true);
        Engine::ref_ptr<CCollectedRelic> relic(
            new CCollectedRelic(this, item.get_raw(), *m_settings, m_effects.get_raw()));
        m_relicFlights.push_back(relic);
        relic->PlaceInSlot();
    }
    // This count is the baseline of ResetRelicTiles: pieces up to it survive a restart, later ones
    // go back to the list.
    m_relicsCarried = count;
    CountCollectedRelics();
}

// Undoes the placements made since SetupRelics. Tiles leave from the front in index order, so the
// missing ones are m_relicsCarried .. m_relicsPlaced - 1. With 9 tiles, 2 carried and 5 placed,
// the list holds 5 .. 8, and tiles 2, 3 and 4 go in at places 0, 1 and 2.
void CGameField::ResetRelicTiles()
{
    ++m_restarts;
    ResetToolSlots();
    for (int i = m_relicsCarried; i < m_relicsPlaced; ++i) {
        const size_t at = std::min(size_t(i - m_relicsCarried), m_relicTiles.size());
        m_relicTiles.insert(m_relicTiles.begin() + std::ptrdiff_t(at), MakeRelicTile(i));
    }
    // Carried relics were pushed first, so popping from the back leaves them. The max stops a
    // negative count from popping an empty list.
    while (int(m_relicFlights.size()) > std::max(m_relicsCarried, 0))
        m_relicFlights.pop_back();
    CountCollectedRelics();
    // Must follow the loop above, which needs the old count.
    m_relicsPlaced = m_relicsCarried;
    RestoreHints();
}

void CGameField::CountCollectedRelics()
{
    m_collectedRelics = 0;
    for (const auto& relic : m_relicFlights)
        if (relic->IsCollected())
            ++m_collectedRelics;
}

void CGameField::UpdateCollectedRelics(const TimeParent& timeParent, double time, double dt)
{
    // Looping over a copy keeps the iteration valid, and each relic alive, even if an Update
    // changes m_relicFlights.
    const std::list<Engine::ref_ptr<CCollectedRelic>> relics = m_relicFlights;
    for (const auto& relic : relics)
        relic->Update(timeParent, time, dt);
    CountCollectedRelics();
}

// Starts the portal's opening. The uncounted PlaceRelic call only finds the cell, and the tile
// stays in the list until EndPortal takes it.
void CGameField::OpenPortal(const TimeParent& timeParent)
{
    CPoint cell{-1, -1};
    PlaceRelic(0, false, false, &cell);
    m_portalCell = cell;
    // The blank item is removed again because PlaceRelic accepts a portal cell only while it is
    // empty, and EndPortal searches once more.
    SetItem(cell.x, cell.y, nullptr);
    if (CFieldStaticItem* overlay = GetOverlay(cell.x, cell.y))
        overlay->SetHole(false);
    m_portalClock = new Engine::KeyFramer::CEndlessTimeSpan(timeParent, 0.0);
    m_portalAnim = new Engine::KeyFramer::COneTimeCurveList<float>(m_portalClock, 0.0);
    m_portalCurves.clear();
    // The picture grows to full size in a second and bounces twice.
    static const float kCurves[5][6] = {{0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
                                        {1.0f, 0.5f, 1.0f, 0.7f, 0.0f, 1.0f},
                                        {1.5f, 0.5f, 0.7f, 1.0f, 1.0f, 0.0f},
                                        {2.0f, 0.2f, 1.0f, 0.9f, 0.0f, 1.0f},
                                        {2.2f, 0.2f, 0.9f, 1.0f, 1.0f, 0.0f}};
    // Each row begins where the one before ends, in time and in value: 1.0 + 0.5 = 1.5, where 0.7
    // is picked up again. The last one ends at 2.4 seconds.
    for (const auto& c : kCurves)
        m_portalCurves.push_back(Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>>(
            new Engine::KeyFramer::COneTimeEasyCurve<float>(m_portalAnim, c[0], c[1], c[2], c[3], c[4], c[5])));
}

void CGameField::EndPortal()
{
    m_portalClock.Reset();
    m_portalAnim.Reset();
    m_portalCurves.clear();
    // SetItem asserts on a cell off the board, so the remembered cell is checked first. Emptying
    // it lets the search below pick it again.
    if (IsInside(m_portalCell.x, m_portalCell.y))
        SetItem(m_portalCell.x, m_portalCell.y, nullptr);
    PlaceRelic(0, true, false);
}

// Builds the four curves in the fixed order UpdateRelicDone reads them by index.
void CGameField::StartRelicDone(const TimeParent& timeParent)
{
    using Curve = Engine::KeyFramer::COneTimeEasyCurve<float>;
    m_relicDoneAnim = new Engine::KeyFramer::CEndlessTimeSpan(timeParent, 0.0);
    m_relicDoneCurves.clear();
    // Alpha, scale, x, y: it fades in at the centre of the screen in half a
    // second, then shrinks onto its place over a second.
    m_relicDoneCurves.push_back(Engine::ref_ptr<Curve>(new Curve(m_relicDoneAnim, 0.0, 0.5, 0.0f, 1.0f, 0.0, 0.0)));
    // Starts at 0.5, when the fade-in ends, as do both position curves, so the whole show lasts
    // 1.5 seconds.
    m_relicDoneCurves.push_back(Engine::ref_ptr<Curve>(new Curve(m_relicDoneAnim, 0.5, 1.0, 1.5f, 1.0f, 1.0, 1.0)));
    m_relicDoneCurves.push_back(
        Engine::ref_ptr<Curve>(new Curve(m_relicDoneAnim, 0.5, 1.0, m_relicDoneStart.x, m_relicDoneHome.x, 1.0, 1.0)));
    m_relicDoneCurves.push_back(
        Engine::ref_ptr<Curve>(new Curve(m_relicDoneAnim, 0.5, 1.0, m_relicDoneStart.y, m_relicDoneHome.y, 1.0, 1.0)));
    // Sets the drawn values at once, so none from before the start are left for the first frame.
    UpdateRelicDone();
}

void CGameField::UpdateRelicDone()
{
    // With no complete set of curves the picture rests invisible at its home place; the size test
    // also protects the fixed indexes below.
    if (!m_relicDoneAnim || m_relicDoneCurves.size() != 4) {
        m_relicDoneAlpha = 0.0f;
        m_relicDoneScale = 1.0f;
        m_relicDonePos = m_relicDoneHome;
        return;
    }
    m_relicDoneAlpha = m_relicDoneCurves[0]->GetValue();
    m_relicDoneScale = m_relicDoneCurves[1]->GetValue();
    m_relicDonePos = {m_relicDoneCurves[2]->GetValue(), m_relicDoneCurves[3]->GetValue()};
}

} // namespace Game
