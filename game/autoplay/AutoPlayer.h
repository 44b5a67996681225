// The headless player's choice: given a board at rest, what a player does
// next with ordinary moves. Tools picked up by a walker go to their first
// valid target, panel bonuses to the cell under a relic piece; else the
// swap whose runs, falls and cascades (foreseen with an unknown refill)
// lower relic pieces, clear locks (those in a walker's way first) or bring
// bonuses down; else one after which a single swap would; else one that
// stirs the cells a run through those would need; else the move that
// changes the board closest to them. The level screen's end-to-end player
// asks the same.
#pragma once

#include "game/board/GameField.h"

namespace Game {

struct SAutoAction
{
    enum EKind
    {
        kNone, // nothing to do (no move at all)
        kMove, // swap move.cell with its neighbour in move.direction
        kTool, // pick the tool at index of the tool panel, then hold it over target
        kBonus // pick the bonus at index of the bonus panel, then click target
    };
    EKind kind = kNone;
    CMove move;
    int index = -1;
    CPoint target{-1, -1};
};

// The cells a swap would match at once (before any cascade), in reading
// order; empty when the swap makes no run.
std::vector<CPoint> PredictMatches(const CGameField& field, const CMove& move);

// The move to make on a board at rest; false when the board has none.
bool ChooseMove(const CGameField& field, CMove& move);

// Tools, then bonuses, then a move.
SAutoAction ChooseAction(const CGameField& field);

} // namespace Game
