// The base of the game's screens. A screen never replaces itself: it sets
// its result and the application's flow reads it at the start of the next
// frame tick. The flow tells the screens apart by their kind.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"

#include <string>
#include <utility>
#include <vector>

namespace Engine::Graphics {
class CFont;
}

namespace Game {

class CGameApplication;
class CGameField;

enum class EPartKind
{
    Splash,
    MainMenu,
    History,
    Game,
    Wheel,
};

// "CPartSplash", "CPartMainMenu", "CPartHistory", "CPartGame", "CPartWheel".
const char* GetPartClassName(EPartKind kind);

// Named values of a screen's state, in the order the screen lists them.
using CPartState = std::vector<std::pair<std::string, std::string>>;

class CGamePart : public Engine::CReferenced
{
public:
    ~CGamePart() override = default;

    virtual EPartKind GetKind() const = 0;
    const char* GetClassName() const { return GetPartClassName(GetKind()); }

    // Loads the screen's documents, sprites, sounds and dialogs; called once,
    // right after construction.
    virtual void Load(CGameApplication& application) = 0;
    virtual void Draw() = 0;
    // Advances to game time `time` after a step of `step` seconds.
    virtual int Update(double time, double step) = 0;

    // 0 while the screen runs; any other value asks the flow for a switch.
    int GetResult() const { return m_nResult; }

    // While set the application draws its cursor over the screen.
    bool IsCursorVisible() const { return m_bCursorVisible; }
    void SetCursorVisible(bool visible) { m_bCursorVisible = visible; }

    // The font the game's controls take when a dialog names none; only the
    // main menu has one.
    virtual Engine::Graphics::CFont* GetMainFont() const { return nullptr; }
    // The screen's own fields of the autotest state line.
    virtual void DescribeState(CPartState& /*state*/) const {}
    // Autotest: the screen point of a board cell; with firstItemInRow, of
    // the first cell of the row (negative rows count from the bottom) that
    // holds an item. False where the screen has no such cell.
    virtual bool FindBoardPoint(int /*col*/, int /*row*/, bool /*firstItemInRow*/, int& /*x*/, int& /*y*/) const
    {
        return false;
    }
    // The screen's board; null where the screen has none.
    virtual CGameField* GetBoard() const { return nullptr; }

protected:
    int m_nResult = 0;

private:
    bool m_bCursorVisible = true;
};

// Creates the screens; the program entry hands one to the application.
class IPartFactory
{
public:
    virtual ~IPartFactory() = default;
    // A new, unloaded screen. The main menu takes whether it is a return from
    // another screen and whether it follows the splash.
    virtual Engine::ref_ptr<CGamePart> CreatePart(EPartKind kind, bool returning, bool fromSplash) = 0;
};

// Stands for a screen that is not built yet: draws black, never finishes.
class CPlaceholderPart : public CGamePart
{
public:
    explicit CPlaceholderPart(EPartKind kind) : m_kind(kind) {}

    EPartKind GetKind() const override { return m_kind; }
    void Load(CGameApplication& application) override;
    void Draw() override;
    int Update(double /*time*/, double /*step*/) override { return 0; }

private:
    EPartKind m_kind;
    CGameApplication* m_pApplication = nullptr;
};

// Makes a placeholder for every kind.
class CPlaceholderPartFactory : public IPartFactory
{
public:
    Engine::ref_ptr<CGamePart> CreatePart(EPartKind kind, bool returning, bool fromSplash) override;
};

} // namespace Game
