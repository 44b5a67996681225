// The record of a full-screen window's time away, alone: sequences of what
// the window system and the application did, against what the record asks
// of the window.
#include "engine/platform/AwayFromFullScreen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using Engine::Platform::CAwayFromFullScreen;

namespace {

// A window whose state the sequence sets, and which writes down what it is
// asked; a full-screen placement is placed as the system window places it
// (through the record).
class CScriptedWindow : public CAwayFromFullScreen::IAwayWindow
{
public:
    bool IsIconic() const override { return iconic; }
    bool HasKeyboardFocus() const override { return focus; }
    bool IsOverDisplay() const override { return !iconic && over; }
    bool IsOutOfManagersFullScreen() const override { return !over; }
    void AskMinimise() override { Ask("minimise"); }
    void AskManagerToCatchUp() override { Ask("catch-up"); }
    void Restore() override { Ask("restore"); }
    void PlaceAtFullScreen() override
    {
        Ask("place");
        record->Placed(true);
        over = true;
    }

    void Ask(const char* what) { asked += (asked.empty() ? "" : " ") + std::string(what); }

    CAwayFromFullScreen* record = nullptr;
    bool iconic = false, focus = true, over = true;
    std::string asked;
};

const char* Name(CAwayFromFullScreen::EStepAside step)
{
    switch (step) {
    case CAwayFromFullScreen::EStepAside::NotAtFullScreen:
        return "[in a window]";
    case CAwayFromFullScreen::EStepAside::FocusBack:
        return "[focus back]";
    case CAwayFromFullScreen::EStepAside::Minimised:
        return "[minimised]";
    case CAwayFromFullScreen::EStepAside::MinimiseLanding:
        return "[landing]";
    case CAwayFromFullScreen::EStepAside::AskMinimise:
        return "[asked]";
    }
    return "[?]";
}

// Runs a sequence of words on a window placed at full screen with the focus:
//   focus+ focus- icon+ icon- out over   the window's state from then on
//   loss        the application lost the focus (StepAside: its answer is written down)
//   back        the application is active again (ComeBack)
//   iconified   the window system reports an iconify
//   answer      the manager answers the request to catch up
//   handled     the window's events were handled (the next poll)
//   window      placed in a window
// Returns what the window was asked, and "away" at the end if it is.
std::string RunSequence(const std::string& sequence)
{
    CScriptedWindow window;
    CAwayFromFullScreen record(window);
    window.record = &record;
    record.Placed(true);
    std::istringstream words(sequence);
    for (std::string word; words >> word;) {
        if (word == "focus+" || word == "focus-")
            window.focus = word == "focus+";
        else if (word == "icon+" || word == "icon-")
            window.iconic = word == "icon+";
        else if (word == "out" || word == "over")
            window.over = word == "over";
        else if (word == "loss")
            window.Ask(Name(record.StepAside()));
        else if (word == "back")
            record.ComeBack();
        else if (word == "iconified")
            record.Iconified();
        else if (word == "answer")
            record.ManagerCaughtUp();
        else if (word == "handled")
            record.EventsHandled();
        else if (word == "window")
            record.Placed(false);
        else
            ADD_FAILURE() << "no word " << word;
    }
    if (record.IsAway())
        window.Ask("away");
    return window.asked;
}

struct SCase
{
    const char* what;
    const char* sequence;
    const char* asked;
};

} // namespace

TEST(AwayFromFullScreen, WhatTheWindowIsAskedForEachOrderOfEvents)
{
    const SCase cases[] = {
        {"a manager that minimises at once (openbox): shown again and placed at full screen on the return",
         "focus- loss icon+ iconified icon- back", "minimise catch-up [asked] place"},
        {"away while minimised; the size it passes through is not the full screen's", "focus- loss icon+ iconified out",
         "minimise catch-up [asked] away"},
        {"activated while still iconic: restored and placed", "focus- loss icon+ iconified back",
         "minimise catch-up [asked] restore place"},
        {"a manager that ignores it, another workspace shown meanwhile (i3): at full screen still, nothing placed",
         "focus- loss answer focus+ back", "minimise catch-up [asked]"},
        {"a manager that ignores it and tiles the window beside the program activated: placed on the return",
         "out focus- loss answer focus+ back", "minimise catch-up [asked] place"},
        {"taken out of its full-screen state by the manager, nothing else known: away", "out", "away"},
        {"the minimise lands after the return: restored, placed once activated",
         "focus- loss focus+ back icon+ focus- iconified loss icon- focus+ back",
         "minimise catch-up [asked] restore [minimised] place"},
        {"the landing's focus loss read a poll before its iconify: nothing more asked, restored all the same",
         "focus- loss focus+ back focus- loss icon+ iconified icon- focus+ back",
         "minimise catch-up [asked] [landing] restore place"},
        {"the manager showed it ignored the minimise: the player's own minimise later is not undone",
         "focus- loss answer focus+ back icon+ focus- iconified loss", "minimise catch-up [asked] [minimised] away"},
        {"the answer comes after the return: nothing left to undo either",
         "focus- loss focus+ back answer icon+ focus- iconified", "minimise catch-up [asked] away"},
        {"the focus back before the loss is handled, the window at full screen: nothing asked", "loss back",
         "[focus back]"},
        {"the focus back before the loss is handled, left out of full screen meanwhile: placed", "loss out back",
         "[focus back] place"},
        {"iconified and back, the iconify read after the return: placed at the next poll",
         "loss back icon+ iconified icon- handled", "[focus back] place"},
        {"no second placement while still iconic", "loss back icon+ iconified handled", "[focus back] away"},
        {"iconified already as the loss is handled: nothing asked", "focus- icon+ loss", "[minimised] away"},
        {"in a window: nothing asked, nothing placed", "window focus- loss icon+ iconified icon- back out",
         "[in a window]"},
        {"a second loss while away asks nothing more", "focus- loss loss",
         "minimise catch-up [asked] [minimised] away"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RunSequence(c.sequence), c.asked) << c.what << ": " << c.sequence;
}
