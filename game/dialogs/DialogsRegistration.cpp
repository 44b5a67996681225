// The game's dialog and control classes in the reflection registry, so that
// place documents can name them: one ordered table walked by the module's
// one static initialiser (the order of initialisers across object files is
// unspecified, so no other file of the module registers anything).
//
// Every class is registered under its bare name, with its reflected base,
// its parameterless constructor and, for the controls that carry one, the
// default style 0x40000000 (the child bit alone), which takes precedence
// over the engine base's. The table keeps the classes' fixed order: a class
// not written yet keeps its place as a comment until its row is added.
// The engine's control classes come from a library this one links, so they
// are registered first and every base link is complete from the start.
#include "engine/controls/DefaultStyleAttribute.h"
#include "engine/controls/Dialog.h"
#include "engine/reflection/Reflector.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/PuzzleDlg.h"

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
    void (*registration)(const char*);
};

// clang-format off
const SRow kRows[] = {
    {"CPuzzleDlg", &Register<CPuzzleDlg, CDialog>},
    // CPuzzleMessageDlg
    // CMainMenuDlg
    // CPuzzleStatic
    // CGameStatDlg
    // CContinueMenuDlg
    // CRulesDlg
    // COptionsDlg
    // CEditNameDlg
    // CPlayersDlg
    // CGameMenuDlg
    // CGameMatchHintDlg
    // CGameHintDlg
    // CGameLockRemovedHintDlg
    // CHistoryPagerDlg
    // CWheelDlg
    // CPuzzleMessageLettersDlg
    // CGameWinDlg
    // CGameReadyDlg
    // CGameGoDlg
    // CGameLoseDlg
    // CGameTopMenuDlg
    // CPuzzleEdit (style kGameControlStyle)
    // CPlayersList: reflected base CList, not its direct base CPuzzleList (style kGameControlStyle)
    {"CPuzzleButton", &Register<CPuzzleButton, CButton, kGameControlStyle>},
    // CPuzzleVolumeSlider (style kGameControlStyle)
    // CPuzzleScroll (style kGameControlStyle)
};
// clang-format on

void RegisterDialogs()
{
    for (const SRow& row : kRows)
        row.registration(row.name);
}

const bool s_registered = (RegisterDialogs(), true);

} // namespace

} // namespace Game
