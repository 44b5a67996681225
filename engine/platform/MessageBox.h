// Message boxes for reports the player must see (fatal errors, a missing
// renderer). The text always goes to stderr as well, so headless runs and
// logs keep it.
#pragma once

#include <string>

namespace Engine::Platform {

enum class EMessageBoxKind
{
    Error,
    Warning,
    Information,
};

// Writes "<title>: <text>" to stderr, then shows a modal box when a display
// exists and ENGINE_NO_MESSAGEBOX is unset (tests and CI set it: nobody
// clicks a box under Xvfb), and waits until it is closed. Needs no SDL
// initialisation. The box is SDL's, shown by a process of its own (the
// program started again): a quit signal (QuitSignals.h) ends the wait and
// the box with it, and then does to the program what it does at any other
// time; none is shown once a quit signal has come. Where the program cannot
// be started again (through the dynamic loader, no /proc) the box is shown
// in this process, and a quit signal waits for it to be closed. True when a
// box was shown and closed; otherwise `why`, when given, says in plain
// words why none was (no display, switched off, a display that cannot be
// opened, the reason SDL gives, the signal).
bool ShowMessageBox(const std::string& title, const std::string& text, EMessageBoxKind kind,
                    std::string* why = nullptr);

// The dynamic loader this program names (its PT_INTERP), empty for none: a
// program started through it ("ld-linux-x86-64.so.2 ./game") cannot be
// started again as itself.
std::string GetDynamicLoaderPath();

} // namespace Engine::Platform
