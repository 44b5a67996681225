// A board written as text, for tests and boardtool: one row per line,
// tokens separated by blanks: a-z figure 0-25, A-Z the same figure locked,
// '.' empty, '#' hole, '=' glass cube, '@' relic piece, b0-b15 bonus, ~a
// figure a under earth. An optional block after a line "locks" gives each
// cell's lock count as one digit per cell (blanks ignored).
#pragma once

#include <string>

namespace Game {

class CGameField;

// Resizes the board and fills every cell with an overlay and the item the
// text names; throws CException naming the line of a bad token or row.
void FillBoardFromText(CGameField& field, const std::string& text);

} // namespace Game
