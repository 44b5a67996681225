// The signals that ask the program to end: SIGINT (Ctrl+C), SIGTERM (kill,
// a logout) and SIGHUP (the terminal closing). The game ends in order on
// each: the event pump reports one as a Quit record, and the game then ends
// by the signal (EndByQuitSignalAtExit). A wait that holds the main thread
// (a message box) watches them as well, so that none goes unheard while it
// lasts.
#pragma once

#include <csignal>

namespace Engine::Platform {

// From now on the quit signals are noted (below) instead of ending the
// process at once. A quit signal the program was started ignoring stays
// ignored: under `nohup` SIGHUP ends neither the game nor a wait, as nohup
// promises. Again does no harm.
void InstallQuitSignals();

// True while a quit signal has arrived that TakeQuitSignal has not taken:
// long work between two polls (a loading pass) can stop at its next safe
// point. Safe to ask at any time; it does not take the signal.
bool IsQuitSignalPending();

// Takes the pending quit signal; false when none was pending.
bool TakeQuitSignal();

// The first quit signal the process noted, 0 while none has come; never
// forgotten, taken or not: a program that a signal ends does only what
// ending needs (no page opened, no box waiting for a click).
int GetQuitSignal();

// Ends the process by the first quit signal that came (GetQuitSignal), as
// that signal ends a program that does not handle it, so that whoever
// started the program sees how it ended (a shell's status 128 + N: 130 for
// Ctrl+C, 143 for SIGTERM, 129 for SIGHUP). Output still buffered is
// written first. Returns at once when no quit signal has come. For an end
// that runs nothing of the program (a fatal error's).
void EndByQuitSignal();

// From now on the program's normal end (the return from main, exit) ends
// the process by the first quit signal instead, when one came, as
// EndByQuitSignal does: after the ending thread's thread-local objects,
// before the rest of what exit does, and after the sanitizers' leak check,
// which a normal end runs too. Again does no harm.
void EndByQuitSignalAtExit();

// A wait of the main thread that looks at no signal (SDL waits without a
// time limit inside Xlib for a window manager to map a window it shows:
// WindowWaitWake.h) would hold a quit signal unheard for as long as it
// lasts. A quit signal not taken (TakeQuitSignal) within kQuitWakeAfterMs
// has this function called, and again every kQuitWakeAfterMs while it
// stays untaken, on a thread of the quit signals' own that the first call
// here starts: it ends such a wait, and touches nothing the main thread
// uses. Null: no more calls.
using QuitSignalWake = void (*)();
constexpr int kQuitWakeAfterMs = 500;
void SetQuitSignalWake(QuitSignalWake wake);

// "SIGINT", "SIGTERM", "SIGHUP", else "signal N".
const char* GetSignalName(int signal);

// True when the action ignores its signal (SIG_IGN, not a handler).
bool IsIgnored(const struct sigaction& action);

// The signal's handling back at the system's default (SIG_DFL, no mask).
void SetSignalToDefault(int signal);

// For as long as it lives, the quit signals the program does not ignore
// are noted here in place of the program's own handling of them (one it
// ignores, as SIGHUP under `nohup`, ends no wait); at its end that handling
// is back and a signal noted meanwhile is raised again, so that it does
// what it would have done (end the process, or be noted as above). On the
// main thread; a watch inside another leaves the work to it.
class CQuitSignalWatch
{
public:
    CQuitSignalWatch();
    ~CQuitSignalWatch();
    CQuitSignalWatch(const CQuitSignalWatch&) = delete;
    CQuitSignalWatch& operator=(const CQuitSignalWatch&) = delete;

    // The signal that came during the watch, 0 while none has.
    int GetSignal() const;

private:
    bool m_watching = false;
};

} // namespace Engine::Platform
