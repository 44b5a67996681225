// The level screen's plain command dialogs: the top bar, the in-level menu
// and the two hint notes. Their buttons come from the place document; the
// owner reads the last command and decides what it does.
#pragma once

#include "game/dialogs/PuzzleDlg.h"

namespace Game {

class CGameTopMenuDlg : public CPuzzleCommandDlg<CPuzzleDlg>
{
public:
    static constexpr int32_t kMenuId = 1001; // opens the in-level menu
};

class CGameMenuDlg : public CPuzzleCommandDlg<CPuzzleDlg>
{
public:
    static constexpr int32_t kMainMenuId = 1001; // leaves the level
    static constexpr int32_t kResumeId = 1002;
};

class CGameMatchHintDlg : public CPuzzleCommandDlg<CPuzzleDlg>
{};

class CGameLockRemovedHintDlg : public CPuzzleCommandDlg<CPuzzleDlg>
{};

} // namespace Game
