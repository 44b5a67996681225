#include "engine/platform/EventPump.h"

#include "engine/platform/DisplayLoss.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/Keys.h"
#include "engine/platform/QuitSignals.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace Engine::Platform {

namespace {

SEvent Make(EEventType type)
{
    SEvent e;
    e.type = type;
    return e;
}

// One UTF-16 unit per Char record; malformed bytes are skipped.
void AppendTextEvents(const char* text, std::vector<SEvent>& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t cp = *p;
        int extra = cp < 0x80 ? 0 : (cp >> 5) == 0x6 ? 1 : (cp >> 4) == 0xE ? 2 : (cp >> 3) == 0x1E ? 3 : -1;
        ++p;
        if (extra < 0)
            continue;
        cp &= extra == 0 ? 0x7F : (0x3F >> extra);
        bool ok = true;
        for (int i = 0; i < extra && ok; ++i, ++p) {
            ok = (*p & 0xC0) == 0x80;
            if (ok)
                cp = (cp << 6) | (*p & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            continue;
        SEvent e = Make(EEventType::Char);
        if (cp >= 0x10000) {
            e.character = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            out.push_back(e);
            cp = 0xDC00 + ((cp - 0x10000) & 0x3FF);
        }
        e.character = char16_t(cp);
        out.push_back(e);
    }
}

void TranslateKey(const SDL_KeyboardEvent& key, std::vector<SEvent>& out)
{
    const int code = ScancodeToDirectInputKey(key.keysym.scancode);
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    SEvent e = Make(key.type == SDL_KEYDOWN ? EEventType::KeyDown : EEventType::KeyUp);
    e.key = code;
    if (key.type == SDL_KEYDOWN && alt && code == Key::Enter) {
        if (key.repeat == 0) { // a held Enter toggles once
            e.type = EEventType::FullscreenToggle;
            out.push_back(e);
        }
        return;
    }
    out.push_back(e);
    if (key.type != SDL_KEYDOWN)
        return;
    if (char16_t c = ControlCharacterForKey(key.keysym.scancode, key.keysym.sym, ctrl, alt)) {
        SEvent ch = Make(EEventType::Char);
        ch.character = c;
        out.push_back(ch);
    }
}

void TranslateWindow(const SDL_WindowEvent& window, std::vector<SEvent>& out)
{
    switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back(Make(EEventType::Activate));
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.push_back(Make(EEventType::Deactivate));
        break;
    case SDL_WINDOWEVENT_ENTER:
        out.push_back(Make(EEventType::MouseEnter));
        break;
    case SDL_WINDOWEVENT_LEAVE:
        out.push_back(Make(EEventType::MouseLeave));
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back(Make(EEventType::Close));
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        out.push_back(Make(EEventType::Paint));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: { // after every change, ours or the window manager's
        SEvent e = Make(EEventType::Resize);
        e.width = window.data1;
        e.height = window.data2;
        out.push_back(e);
        break;
    }
    default:
        break;
    }
}

void TranslateMouse(const SDL_Event& event, std::vector<SEvent>& out)
{
    if (event.type == SDL_MOUSEMOTION) {
        SEvent e = Make(EEventType::MouseMove);
        e.x = event.motion.x;
        e.y = event.motion.y;
        out.push_back(e);
    } else if (event.type == SDL_MOUSEWHEEL) {
        SEvent e = Make(EEventType::MouseWheel);
        // 120 per notch, as a Windows wheel message counts; positive away
        // from the user whatever the system's scrolling direction.
        const int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        e.wheel = steps * 120;
        if (e.wheel != 0)
            out.push_back(e);
    } else {
        const int button = MouseButtonIndex(event.button.button);
        if (button < 0 || button >= kWindowMouseButtons)
            return;
        SEvent e = Make(event.type == SDL_MOUSEBUTTONDOWN ? EEventType::MouseButtonDown : EEventType::MouseButtonUp);
        e.button = button;
        e.x = event.button.x;
        e.y = event.button.y;
        out.push_back(e);
    }
}

void Translate(const SDL_Event& event, std::vector<SEvent>& out)
{
    switch (event.type) {
    case SDL_QUIT:
        out.push_back(Make(EEventType::Quit));
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key, out);
        break;
    case SDL_TEXTINPUT:
        // Left Alt with a key is a system key, which a Windows window gets
        // no character for; AltGr (right Alt) still types.
        if ((SDL_GetModState() & KMOD_LALT) == 0)
            AppendTextEvents(event.text.text, out);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindow(event.window, out);
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        TranslateMouse(event, out);
        break;
    default:
        break;
    }
}

// A quit signal, or the window's loss, not yet taken as a Quit.
bool IsEndPending()
{
    return IsQuitSignalPending() || IsWindowLossPending();
}

} // namespace

bool IsQuitPending()
{
    if (IsEndPending())
        return true;
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return false;
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0)
        return true;
    SDL_Event events[64];
    const int count = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i)
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE)
            return true;
    return false;
}

CEventPump::CEventPump()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // ours below, also without SDL
    m_available = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    // The window system's own events come too, each before what SDL makes
    // of it (see Take).
    if (m_available)
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    InstallQuitSignals();
}

CEventPump::~CEventPump()
{
    if (m_available)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// SDL keeps its own idea of which buttons are down and drops a press or
// release that does not change it. It lets go of the pointer when the window
// loses the focus, though: a button pressed on the window and released over
// another one (a program that popped up and took the focus) stays down for
// SDL, and the next click on the window would lose its press. The window
// system's own button events say what the player did; SDL reports each
// window-system event's consequences right after it, so a press or release
// it reported nothing for by the next window-system event is passed on here,
// with a move to where it happened.
//
// As the focus goes, SDL reports a release of every key it holds down (its
// keyboard state is reset), right before the focus loss itself. Those keys
// were not let go of over this window, and a release would complete what
// their press began (a button held with Enter would act): they are left out,
// and the focus loss lets go of every key. A release the window system sent
// (the player let go of the key just before the focus went) is kept; where
// the window system's own events are not seen, every release right before
// the focus loss counts as SDL's.
void CEventPump::Take(const void* sdlEvent, std::vector<SEvent>& out)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    if (event.type == SDL_SYSWMEVENT) {
        const size_t unreported = out.size();
        TakeUnreported(out);
        if (out.size() != unreported)
            m_madeUpReleases = 0;
        m_keyReleaseSent = false;
#if defined(SDL_VIDEO_DRIVER_X11)
        const SDL_SysWMmsg* message = event.syswm.msg;
        if (message && message->subsystem == SDL_SYSWM_X11) {
            const XEvent& x = message->msg.x11.event;
            NoteWindowSystemEvent(&x);
            m_keyReleaseSent = x.type == KeyRelease;
            // X numbers the left, middle and right buttons as SDL does;
            // 4 and on are wheel turns and further buttons.
            const int button = (x.type == ButtonPress || x.type == ButtonRelease) && x.xbutton.button <= Button3
                ? MouseButtonIndex(int(x.xbutton.button))
                : -1;
            if (button >= 0 && button < kWindowMouseButtons) {
                m_sent = Make(x.type == ButtonPress ? EEventType::MouseButtonDown : EEventType::MouseButtonUp);
                m_sent.button = button;
                m_sent.x = x.xbutton.x;
                m_sent.y = x.xbutton.y;
                m_sentPending = true;
            }
        }
#endif
        return;
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        out.resize(out.size() - m_madeUpReleases);
        m_madeUpReleases = 0;
    }
    const size_t before = out.size();
    Translate(event, out);
    for (size_t i = before; m_sentPending && i < out.size(); ++i)
        m_sentPending = !(out[i].type == m_sent.type && out[i].button == m_sent.button);
    if (event.type == SDL_KEYUP && !m_keyReleaseSent)
        m_madeUpReleases += out.size() - before;
    else if (out.size() != before)
        m_madeUpReleases = 0;
    if (event.type == SDL_KEYUP)
        m_keyReleaseSent = false; // one release for each the window system sent
}

void CEventPump::TakeUnreported(std::vector<SEvent>& out)
{
    if (!m_sentPending)
        return;
    m_sentPending = false;
    // Where it happened: SDL, holding the button, may have reported no move
    // since the pointer came back from the other window.
    SEvent move = Make(EEventType::MouseMove);
    move.x = m_sent.x;
    move.y = m_sent.y;
    out.push_back(move);
    out.push_back(m_sent);
}

void CEventPump::Poll(std::vector<SEvent>& out, bool wait, int timeoutMs)
{
    m_madeUpReleases = 0; // only this call's events are looked back at
    if (m_available) {
        SDL_Event event;
        const size_t before = out.size();
        while (SDL_PollEvent(&event))
            Take(&event, out);
        TakeUnreported(out);
        // Short waits, so that a signal is seen promptly even without events.
        for (int waited = 0; wait && out.size() == before && waited < timeoutMs && !IsEndPending(); waited += 20) {
            if (!SDL_WaitEventTimeout(&event, 20))
                continue;
            Take(&event, out);
            while (SDL_PollEvent(&event))
                Take(&event, out);
            TakeUnreported(out);
        }
    } else if (wait) {
        SDL_Delay(Uint32(timeoutMs > 20 ? 20 : timeoutMs));
    }
    // A window another program destroyed ends the game as a close does.
    const bool windowLost = TakeWindowLoss();
    if (TakeQuitSignal() || windowLost) {
        SEvent e;
        e.type = EEventType::Quit;
        out.push_back(e);
    }
}

} // namespace Engine::Platform
