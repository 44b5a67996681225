// Window-system events in the engine's own terms.
//
// The pump turns SDL's events into SEvent records; the application's window
// procedure (engine/app) turns those into the application's window calls
// and the renderer's work. SIGINT, SIGTERM and SIGHUP arrive as
// a Quit event, so the game ends in order when it is interrupted; so does
// the window's destruction by another program (DisplayLoss.h).
//
// Keys arrive as DirectInput codes; control keys that SDL sends no text for
// also give a Char record (see KeyCodes.h). Alt+Enter gives one
// FullscreenToggle record in place of the Enter key's KeyDown. The releases
// SDL makes up for the keys still down as the focus goes are not reported:
// the Deactivate lets go of every key.
#pragma once

#include "engine/platform/QuitSignals.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::Platform {

enum class EEventType
{
    Quit,
    Activate,
    Deactivate,
    KeyDown,
    KeyUp,
    Char,
    MouseMove,
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,
    MouseEnter,
    MouseLeave,
    Close, // the window's close button: a request, not a quit
    FullscreenToggle, // key: the Enter key's code, whose release follows
    Paint, // the window's client area must be shown again (all of it)
    Resize, // the client area has a new size (width, height), by us or from outside
};

struct SEvent
{
    EEventType type = EEventType::Quit;
    int key = 0; // DirectInput key code
    char16_t character = 0; // one UTF-16 unit
    int x = 0, y = 0; // client-area pixels; may lie outside while captured
    int button = 0; // 0 left, 1 right, 2 middle
    int wheel = 0; // wheel delta, 120 per notch
    int width = 0, height = 0; // Resize: the client area's new size
};

class CEventPump
{
public:
    CEventPump();
    ~CEventPump();
    CEventPump(const CEventPump&) = delete;
    CEventPump& operator=(const CEventPump&) = delete;

    // False when the event system cannot start (then Poll only reports quits
    // from signals).
    bool IsAvailable() const { return m_available; }

    // Appends the waiting events to out; when wait is set and none is
    // waiting, blocks up to timeoutMs for one.
    void Poll(std::vector<SEvent>& out, bool wait, int timeoutMs);

private:
    // One window-system event's worth of SDL's events at a time (see
    // EventPump.cpp).
    void Take(const void* sdlEvent, std::vector<SEvent>& out);
    void TakeUnreported(std::vector<SEvent>& out);

    bool m_available = false;
    // The last button press or release the window system sent, until SDL
    // reports it: its type (MouseButtonDown or MouseButtonUp, else none),
    // button and place.
    SEvent m_sent;
    bool m_sentPending = false;
    // The window system sent a key release, which SDL reports next.
    bool m_keyReleaseSent = false;
    // The key releases last taken, one after the other, that the window
    // system did not send: SDL's own when the focus loss follows.
    std::size_t m_madeUpReleases = 0;
};

// True while a quit signal is pending (QuitSignals.h) or the window's
// destruction not yet taken as a Quit (DisplayLoss.h), or a quit or a
// window's close request waits in the window system's queue (read from it,
// left there for the next Poll). Main thread only.
bool IsQuitPending();

} // namespace Engine::Platform
