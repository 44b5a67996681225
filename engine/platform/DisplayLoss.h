// The display going away under the game: the X server ends (a desktop that
// logs out, a server that crashes), or another program destroys the game's
// window. Xlib's own answer to either is a line on stderr and the end of
// the process with status 1, and whatever the player made since the last
// save is gone. Here both end the game as a close does: what a close
// writes is written, and the status says the game did not end normally.
//
// A destroyed window comes to the event pump as a Quit (after which the
// application ends as on a close; GetWindowLoss says why), and whatever X
// reports on the window's display from then on is dropped: the errors of
// SDL's and GL's calls on the way out name the window, window 0 or an id
// the game never had. An error on that display whose cause is not known yet
// is kept until the pump's next poll, and handed on to the handler that was
// there before if the window then turns out to be still there. A lost
// connection cannot be lived through: no X, GL or SDL video call may be made
// on it any more, so the handler set below runs at once, from within Xlib,
// and the process then ends with kDisplayLostStatus without returning.
#pragma once

namespace Engine::Platform {

// The exit status of a game whose display or window went away.
constexpr int kDisplayLostStatus = 4;

// Watches the X display and window of an SDL window (an SDL_Window*) just
// made: its destruction by another program, and the loss of the connection.
// Nothing on other video drivers.
void WatchWindow(void* sdlWindow);

// SDL_DestroyWindow for a window WatchWindow was given; a lost window's
// destruction brings errors that are dropped, and no wait for a window that
// is no more.
void DestroyWatchedWindow(void* sdlWindow);

// True when that SDL window is a watched one that was lost: SDL's calls on
// it may wait for ever for the X server's word about a window that is gone
// (showing it waits to hear that it is mapped), so the calls that wait are
// not made any more.
bool IsWindowLost(const void* sdlWindow);

// Called with the X event (an XEvent*) of every window-system event the pump
// takes: a watched window's DestroyNotify is its loss.
void NoteWindowSystemEvent(const void* xEvent);

// Why the watched window was lost ("the window was destroyed"), or null
// while it was not. Never forgotten.
const char* GetWindowLoss();

// True once after a watched window was lost: the pump's Quit. Both judge
// the errors kept since they were last called (a round trip to the X server
// when there are any).
bool TakeWindowLoss();
// True while a loss waits for TakeWindowLoss.
bool IsWindowLossPending();

// What a lost connection leaves to do before the process ends: a function
// that touches no display (the config's save, the log). The reason reads
// like "the connection to the X display ':1' was lost". Null: none. Main
// thread.
using DisplayLostHandler = void (*)(void* context, const char* reason);
void SetDisplayLostHandler(DisplayLostHandler handler, void* context);

// What an X error on the watched display that is not the window's loss
// leaves to do before it goes on to the handler that was there before,
// which may end the process (Xlib's own prints the error on stderr and ends
// it with status 1): a function that writes what a close writes and names
// the error in the log. Called outside Xlib's handler, at the next poll,
// once for the errors judged together, with the first of them described
// ("BadValue (integer parameter out of range for operation), request 53.0,
// value 0x63"). An error the handler before lives through goes on as
// before. Null: none. Main thread.
using DisplayErrorHandler = void (*)(void* context, const char* error);
void SetDisplayErrorHandler(DisplayErrorHandler handler, void* context);

// With ENGINE_TEST_X_ERROR naming a file (builds with test hooks only), once
// the file exists the next call makes one X request on the window's display
// that fails (a pixmap of a depth no screen has: BadValue), as a library's
// request the game cannot go on after: for the tests of what such an error
// does. Nothing otherwise.
void MakeTestXErrorWhenAsked(void* sdlWindow);

} // namespace Engine::Platform
