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
// asked; a placement at full screen puts it over the display.
class CScriptedWindow : public CAwayFromFullScreen::IAwayWindow
{
public:
    bool IsIconic() const override { return iconic; }
    bool HasKeyboardFocus() const override { return keyboard == CAwayFromFullScreen::EKeyboard::Ours; }
    CAwayFromFullScreen::EKeyboard KeyboardNow() const override { return keyboard; }
    bool IsOverDisplay() const override { return !iconic && over; }
    bool IsOutOfManagersFullScreen() const override { return !over; }
    void AskMinimise() override { Ask("minimise"); }
    bool AskManagerToCatchUp() override
    {
        Ask("catch-up");
        return answers;
    }
    void Restore() override { Ask("restore"); }
    void PlaceAtFullScreen(bool putBack) override
    {
        Ask(putBack ? "place" : "full-screen");
        over = true;
    }
    void PlaceInWindow() override { Ask("in-window"); }

    void Ask(const char* what) { asked += (asked.empty() ? "" : " ") + std::string(what); }

    bool iconic = false, over = true, answers = true;
    CAwayFromFullScreen::EKeyboard keyboard = CAwayFromFullScreen::EKeyboard::Ours;
    std::string asked;
};

const char* Name(CAwayFromFullScreen::EStepAside step)
{
    switch (step) {
    case CAwayFromFullScreen::EStepAside::NotAtFullScreen:
        return "[in a window]";
    case CAwayFromFullScreen::EStepAside::FocusBack:
        return "[focus back]";
    case CAwayFromFullScreen::EStepAside::OwnRequest:
        return "[own request]";
    case CAwayFromFullScreen::EStepAside::NobodyHasIt:
        return "[nobody]";
    case CAwayFromFullScreen::EStepAside::Minimised:
        return "[minimised]";
    case CAwayFromFullScreen::EStepAside::MinimiseLanding:
        return "[landing]";
    case CAwayFromFullScreen::EStepAside::AskMinimise:
        return "[asked]";
    }
    return "[?]";
}

// Runs a sequence of words on a window made at full screen with the focus:
//   focus+ focus- focus0     the keyboard with the window, with another
//                            program, with nobody, from then on
//   icon+ icon- out over     the window's state from then on
//   mute        a manager that never answers a request to catch up
//   loss        the application lost the focus (StepAside: its answer is written down)
//   back        the application is active again (ComeBack)
//   iconified   the window system reports an iconify
//   answer      the manager answers a request to catch up
//   handled     the window's events were handled (the next poll)
//   maybe       the window system reports what may be the player leaving
//               (JudgeHeldLossAgain: "[again]" when the loss is judged again)
//   window full the application places the window in a window, at full screen
// Returns what the window was asked, and "away" at the end if it is.
std::string RunSequence(const std::string& sequence)
{
    using EKeyboard = CAwayFromFullScreen::EKeyboard;
    CScriptedWindow window;
    CAwayFromFullScreen record(window, true);
    std::istringstream words(sequence);
    for (std::string word; words >> word;) {
        if (word == "focus+" || word == "focus-" || word == "focus0")
            window.keyboard = word == "focus+" ? EKeyboard::Ours
                : word == "focus-"             ? EKeyboard::Elsewhere
                                               : EKeyboard::Nowhere;
        else if (word == "icon+" || word == "icon-")
            window.iconic = word == "icon+";
        else if (word == "out" || word == "over")
            window.over = word == "over";
        else if (word == "mute")
            window.answers = false;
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
        else if (word == "maybe") {
            if (record.JudgeHeldLossAgain())
                window.Ask("[again]");
        } else if (word == "window" || word == "full")
            record.Place(word == "full");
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
         "focus- loss icon+ iconified icon- back", "minimise catch-up [asked] place catch-up"},
        {"away while minimised; the size it passes through is not the full screen's", "focus- loss icon+ iconified out",
         "minimise catch-up [asked] away"},
        {"activated while still iconic: restored and placed, SDL putting full screen back as it shows it",
         "focus- loss icon+ iconified back", "minimise catch-up [asked] restore full-screen catch-up"},
        {"a manager that ignores it, another workspace shown meanwhile (i3): at full screen still, nothing placed",
         "focus- loss answer focus+ back", "minimise catch-up [asked]"},
        {"a manager that ignores it and tiles the window beside the program activated: placed on the return",
         "out focus- loss answer focus+ back", "minimise catch-up [asked] place catch-up"},
        {"taken out of its full-screen state by the manager while the player is in the game: the window's shape", "out",
         ""},
        {"the same, and the application without the focus: away", "out focus-", "away"},
        {"a return with no loss before it keeps the shape the manager gave the window", "out back", ""},
        {"the minimise lands after the return: restored, placed once activated",
         "focus- loss focus+ back icon+ focus- iconified loss icon- focus+ back",
         "minimise catch-up [asked] restore catch-up [minimised] place catch-up"},
        {"the landing's focus loss read a poll before its iconify: nothing more asked, restored all the same",
         "focus- loss focus+ back focus- loss icon+ iconified icon- focus+ back",
         "minimise catch-up [asked] [landing] restore catch-up place catch-up"},
        {"the manager showed it ignored the minimise: the player's own minimise later is not undone",
         "focus- loss answer focus+ back icon+ focus- iconified loss", "minimise catch-up [asked] [minimised] away"},
        {"the answer comes after the return: nothing left to undo either",
         "focus- loss focus+ back answer icon+ focus- iconified", "minimise catch-up [asked] away"},
        {"placed on the return while its minimise is outstanding: the minimise, landing, is undone",
         "out focus- loss focus+ back icon+ focus- iconified",
         "minimise catch-up [asked] place catch-up restore catch-up away"},
        {"the focus back before the loss is handled, the window at full screen: nothing asked", "loss back",
         "[focus back]"},
        {"the focus back before the loss is handled, left out of full screen meanwhile: placed", "loss out back",
         "[focus back] place catch-up"},
        {"iconified and back, the iconify read after the return: placed at the next poll",
         "loss back icon+ iconified icon- handled", "[focus back] place catch-up"},
        {"no second placement while still iconic", "loss back icon+ iconified handled", "[focus back] away"},
        {"iconified already as the loss is handled: nothing asked", "focus- icon+ loss", "[minimised] away"},
        {"in a window: nothing asked, nothing placed", "window focus- loss icon+ iconified icon- back out",
         "in-window [in a window]"},
        {"a second loss while away asks nothing more", "focus- loss loss",
         "minimise catch-up [asked] [minimised] away"},
        // The focus the manager moves for a request of the window's own.
        {"the return's placement moves the focus, its loss read before the focus is back: nothing asked",
         "out focus- loss answer focus+ back focus0 loss focus+ back",
         "minimise catch-up [asked] place catch-up [own request]"},
        {"... to another program's window for a while, and the loss read after the manager's answer",
         "out focus- loss answer focus+ back focus- answer handled loss handled focus+ back",
         "minimise catch-up [asked] place catch-up [own request]"},
        {"the switch from a window to full screen: the remap's loss is the manager's", "window full focus- loss",
         "in-window full-screen catch-up [own request]"},
        {"a request the manager caught up with, the window with the keyboard, is over: the player's loss asks",
         "window full answer focus+ handled focus- loss",
         "in-window full-screen catch-up minimise catch-up [asked] away"},
        {"a manager that never answers: over at the next poll with the keyboard",
         "mute window full focus+ handled focus- loss",
         "in-window full-screen catch-up minimise catch-up [asked] away"},
        // Nobody has the keyboard: the manager between two windows.
        {"nobody has the keyboard: nothing asked, not away", "focus0 loss", "[nobody]"},
        {"... then another program has it: the loss is judged again and the minimise asked",
         "focus0 loss focus- maybe loss", "[nobody] [again] minimise catch-up [asked] away"},
        {"... then the window has it again: nothing to judge", "focus0 loss focus+ back focus- maybe", "[nobody]"},
        {"another program has the keyboard back already as the loss is handled: nothing asked",
         "focus0 loss focus+ loss", "[nobody] [focus back]"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(RunSequence(c.sequence), c.asked) << c.what << ": " << c.sequence;
}
