// The story map's pager: buttons 1000 (previous page), 1001 (next page),
// 1002 (back to the main menu) and 1003 (play). The story map shows the
// buttons that fit the page and reads the pressed one's id every update.
#pragma once

#include "game/dialogs/PuzzleDlg.h"

namespace Game {

class CHistoryPagerDlg : public CPuzzleCommandDlg<CPuzzleDlg>
{};

} // namespace Game
