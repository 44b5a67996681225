// The level screen's plain command dialogs: the top bar, the in-level menu
// and the two hint notes. Their buttons come from the place document; the
// owner reads the last command and decides what it does.
#pragma once

#include "game/dialogs/PuzzleDlg.h"

namespace Game {

class CGameTopMenuDlg : public CPuzzleCommandDlg<CPuzzleDlg>
{};

class CGameMenuDlg : public CPuzzleCommandDlg<CPuzzleDlg>
{};

class CGameMatchHintDlg : public CPuzzleCommandDlg<CPuzzleDlg>
{};

class CGameLockRemovedHintDlg : public CPuzzleCommandDlg<CPuzzleDlg>
{};

} // namespace Game
