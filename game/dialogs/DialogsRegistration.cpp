// The game's dialog and control classes in the reflection registry, so that
// place documents can name them: one ordered table walked by the module's
// one static initialiser (the order of initialisers across object files is
// unspecified, so no other file of the module registers anything).
//
// Every class is registered under its bare name, with its reflected base,
// its parameterless constructor and, for the controls that carry one, the
// default style 0x40000000 (the child bit alone), which takes precedence
// over the engine base's. The table keeps the classes' fixed order: a class
// not written yet keeps its place, without a registration, until it is.
// The engine's control classes come from a library this one links, so they
// are registered first and every base link is complete from the start.
#include "game/dialogs/GameClassTable.h"

#include "engine/controls/DefaultStyleAttribute.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/List.h"
#include "engine/reflection/Reflector.h"
#include "game/dialogs/GameHintDlg.h"
#include "game/dialogs/GameLoseDlg.h"
#include "game/dialogs/GameMenuDlgs.h"
#include "game/dialogs/GameReadyDlg.h"
#include "game/dialogs/GameStatDlg.h"
#include "game/dialogs/GameWinDlg.h"
#include "game/dialogs/HistoryPagerDlg.h"
#include "game/dialogs/MainMenuDialogs.h"
#include "game/dialogs/PlayersDlg.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/PuzzleEdit.h"
#include "game/dialogs/PuzzleList.h"
#include "game/dialogs/PuzzleMessageLettersDlg.h"
#include "game/dialogs/PuzzleStatic.h"
#include "game/dialogs/PuzzleVolumeSlider.h"
#include "game/dialogs/WheelDlg.h"

#include <cstdint>

namespace Game {

namespace {

using namespace Engine::Controls;

constexpr uint32_t kNoOwnStyle = 0xFFFFFFFFu;
constexpr uint32_t kGameControlStyle = 0x40000000u;

template <class T, class B, uint32_t Style = kNoOwnStyle> void Register(const char* name)
{
    auto reflector = Engine::Reflection::Reflect<T>(name);
    reflector.WithRefPtr();
    if constexpr (Style != kNoOwnStyle)
        reflector.Attribute(new CDefaultStyleAttribute(Style));
    reflector.template Base<B>().template Ctor<>();
}

struct SRow
{
    const char* name;
    void (*registration)(const char*); // null: the class is not written yet
};

// Adding a class is a one-line edit of its row (and the include of its
// header above).
// clang-format off
const SRow kRows[] = {
    {"CPuzzleDlg",               &Register<CPuzzleDlg, CDialog>},
    {"CPuzzleMessageDlg",        &Register<CPuzzleMessageDlg, CDialog>},
    {"CMainMenuDlg",             &Register<CMainMenuDlg, CPuzzleDlg>},
    {"CPuzzleStatic",            &Register<CPuzzleStatic, CStatic>},
    {"CGameStatDlg",             &Register<CGameStatDlg, CPuzzleDlg>},
    {"CContinueMenuDlg",         &Register<CContinueMenuDlg, CPuzzleDlg>},
    {"CRulesDlg",                &Register<CRulesDlg, CPuzzleDlg>},
    {"COptionsDlg",              &Register<COptionsDlg, CPuzzleDlg>},
    {"CEditNameDlg",             &Register<CEditNameDlg, CPuzzleDlg>},
    {"CPlayersDlg",              &Register<CPlayersDlg, CPuzzleDlg>},
    {"CGameMenuDlg",             &Register<CGameMenuDlg, CPuzzleDlg>},
    {"CGameMatchHintDlg",        &Register<CGameMatchHintDlg, CPuzzleDlg>},
    {"CGameHintDlg",             &Register<CGameHintDlg, CPuzzleDlg>},
    {"CGameLockRemovedHintDlg",  &Register<CGameLockRemovedHintDlg, CPuzzleDlg>},
    {"CHistoryPagerDlg",         &Register<CHistoryPagerDlg, CPuzzleDlg>},
    {"CWheelDlg",                &Register<CWheelDlg, CPuzzleDlg>},
    {"CPuzzleMessageLettersDlg", &Register<CPuzzleMessageLettersDlg, CPuzzleMessageDlg>},
    {"CGameWinDlg",              &Register<CGameWinDlg, CPuzzleMessageLettersDlg>},
    {"CGameReadyDlg",            &Register<CGameReadyDlg, CPuzzleMessageLettersDlg>},
    {"CGameGoDlg",               &Register<CGameGoDlg, CPuzzleMessageLettersDlg>},
    {"CGameLoseDlg",             &Register<CGameLoseDlg, CPuzzleMessageLettersDlg>},
    {"CGameTopMenuDlg",          &Register<CGameTopMenuDlg, CPuzzleDlg>},
    {"CPuzzleEdit",              &Register<CPuzzleEdit, CEdit, kGameControlStyle>},
    // The reflected base is the engine's list, not the direct base
    // CPuzzleList, which is never registered.
    {"CPlayersList",             &Register<CPlayersList, CList, kGameControlStyle>},
    {"CPuzzleButton",            &Register<CPuzzleButton, CButton, kGameControlStyle>},
    {"CPuzzleVolumeSlider",      &Register<CPuzzleVolumeSlider, CSlider, kGameControlStyle>},
    {"CPuzzleScroll",            &Register<CPuzzleScroll, CSlider, kGameControlStyle>},
};
// clang-format on

void RegisterDialogs()
{
    for (const SRow& row : kRows)
        if (row.registration)
            row.registration(row.name);
}

const bool s_registered = (RegisterDialogs(), true);

} // namespace

std::vector<SGameClassRow> GetGameClassTable()
{
    std::vector<SGameClassRow> table;
    for (const SRow& row : kRows)
        table.push_back({row.name, row.registration != nullptr});
    return table;
}

} // namespace Game
