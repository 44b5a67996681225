// The autotest's player ("autoplay"): plays whatever screen is current as a
// player does, through the same input the script's clicks and typing use,
// one decision at the start of a frame tick. It presses the controls a
// player sees, makes the headless player's move on a board at rest, and
// gives any dialog it does not know its default button.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Engine::Controls {
class CBaseControl;
class CControlsManager;
} // namespace Engine::Controls

namespace Game {

class CGameApplication;

// The class name without namespaces ("CPuzzleDlg", "CButton").
std::string AutotestClassName(const Engine::Controls::CBaseControl& control);

// Where the keys are, for a state line: "desktop", "-" (nowhere), or the
// dialog under the desktop that holds the focus and the focused control's
// id ("CPlayersDlg/1004").
std::string AutotestFocusName(const Engine::Controls::CControlsManager* controls);
// The control holding the capture (a button held by the pointer or a key),
// named the same way.
std::string AutotestCaptureName(const Engine::Controls::CControlsManager* controls);

// The first visible control with the id: in the modal window first, then in
// the dialogs from the front (the desktop's last child) to the back; with a
// class name, only in dialogs of that class.
Engine::Controls::CBaseControl* FindAutotestControl(Engine::Controls::CControlsManager& controls, int id,
                                                    const std::string& dialogClass);

class CAutotestPlayer
{
public:
    // Releases of buttons pressed in this tick, run at the start of the next.
    using CReleases = std::vector<std::function<void()>>;

    // Forgets every plan (a new autoplay line starts).
    void Reset();
    // One tick of play; empty, or why the play cannot go on.
    std::string Tick(CGameApplication& app, const std::string& name, CReleases& releases);

private:
    struct SInput
    {
        int x = 0;
        int y = 0;
        int button = -1; // -1: the pointer only
    };

    std::string Decide(CGameApplication& app, const std::string& name, CReleases& releases);
    std::string EnterName(CGameApplication& app, const std::string& name, CReleases& releases);
    void PlayBoard(CGameApplication& app);
    // Presses the visible control; false when there is none.
    bool Click(CGameApplication& app, int id, const std::string& dialogClass, CReleases& releases);
    void Press(CGameApplication& app, int x, int y, int button, CReleases& releases);
    bool FollowPlan(CGameApplication& app, CReleases& releases);

    int m_wait = 0; // ticks until the next decision
    std::string m_situation; // the screen and dialog last seen
    int m_resting = 0; // ticks the board has been at rest
    std::vector<SInput> m_plan; // inputs still to send, one a tick
    size_t m_next = 0;
    // A tool held over its target until it has done its work.
    const void* m_tool = nullptr;
    int m_toolTicks = 0;
    int m_toolX = 0, m_toolY = 0;
    // A bonus that was aimed: cancelled when it found nothing to do.
    const void* m_bonus = nullptr;
    // The name dialog: 0 focus the edit, then the characters, then accept.
    int m_nameStep = 0;
    int m_nameWait = 0;
};

} // namespace Game
