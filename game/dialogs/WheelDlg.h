// The wheel screen's dialog: button 1001 leads back to the main menu, 1002
// on to the story map. The wheel screen reads the pressed one's id.
#pragma once

#include "game/dialogs/PuzzleDlg.h"

namespace Game {

class CWheelDlg : public CPuzzleCommandDlg<CPuzzleDlg>
{};

} // namespace Game
