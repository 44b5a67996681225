// The application's window procedure: the one place where the window
// system's events become the application's calls and the renderer's work.
//
// Every event passes here once, before a renderer exists (from an event pump
// of its own: no window yet) and after (from the renderer's window): the
// focus (the application's activation; at full screen the window stepping
// aside and coming back, CGraphics::StepAsideFromFullScreen and
// ReturnToFullScreen), a size (the renderer's layout, OnWindowResized), a
// paint request (the renderer's present, OnPaint), the keys and the pointer
// (the application's input, the pointer mapped to the logical screen).
#pragma once

#include "engine/app/MessagePump.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace Engine::Platform {
class CEventPump;
class IWindow;
struct SEvent;
} // namespace Engine::Platform

namespace Engine::Graphics {
class CGraphics;
class IGraphicsHost;
} // namespace Engine::Graphics

namespace Engine {

class CWindowProcedure
{
public:
    // The application hears the window calls (tests hand in a fake); the
    // event pump serves before a renderer exists (without one, or null, one
    // is made then).
    explicit CWindowProcedure(Graphics::IGraphicsHost& application);
    CWindowProcedure(Graphics::IGraphicsHost& application, std::unique_ptr<Platform::CEventPump> pump);
    ~CWindowProcedure();
    CWindowProcedure(const CWindowProcedure&) = delete;
    CWindowProcedure& operator=(const CWindowProcedure&) = delete;

    // Handles the waiting events; true when the application must quit.
    // With a renderer, its window's: while the application is neither
    // active nor just paused it waits inside for events, unless mayWait is
    // false (work that must go on in the background, such as loading), and
    // a size left for later is laid out once the events are handled. Without
    // one, the event pump's, one batch, waiting a while when mayWait is set
    // and the application is inactive.
    bool Pump(Graphics::CGraphics* graphics, bool mayWait);
    // One event; true when it asks the application to quit.
    bool Handle(Graphics::CGraphics* graphics, const Platform::SEvent& event);

private:
    bool PumpWithoutRenderer(bool mayWait);
    void OnActivation(Graphics::CGraphics* graphics, bool active);
    void OnKey(Graphics::CGraphics* graphics, const Platform::SEvent& event);
    void OnPointer(Graphics::CGraphics* graphics, const Platform::SEvent& event);
    // The log's line on the first press and the first release of a button,
    // and of a key, after a change of the focus (see OnActivation).
    void LogFirstButton(Graphics::CGraphics* graphics, const Platform::SEvent& event, bool captured, const char* done);
    void LogFirstKey(Graphics::CGraphics* graphics, const Platform::SEvent& event, bool swallowed);

    Graphics::IGraphicsHost& m_app;
    std::unique_ptr<Platform::CEventPump> m_pump; // before a renderer exists
    bool m_started = false;
    std::vector<Platform::SEvent> m_events;
    std::set<int> m_swallowedKeys; // key codes whose next release is not passed on
    const Platform::IWindow* m_window = nullptr; // the window m_mouseLeft is about
    bool m_mouseLeft = false;
    // Since the last change of the focus, no press, no release logged yet.
    bool m_logPress = false;
    bool m_logRelease = false;
    bool m_logKeyDown = false; // the same for the keys
    bool m_logKeyUp = false;
    bool m_focusCame = false; // the last change: the focus came (or went)
    uint64_t m_focusChangedAt = 0; // its time, in microseconds of the monotonic clock
};

// The application's message pump: its window procedure over the renderer's
// window, or over an event pump of its own before a renderer exists.
class CPlatformMessagePump : public IMessagePump
{
public:
    // eventPump: the event pump is made at once (it installs the quit
    // signals, before anything of the game runs); else once it is needed.
    explicit CPlatformMessagePump(bool eventPump = true);
    ~CPlatformMessagePump() override;

    bool Pump(CApplication& application, bool mayWait) override;

private:
    std::unique_ptr<Platform::CEventPump> m_pump; // until the procedure takes it
    std::unique_ptr<CWindowProcedure> m_procedure;
};

} // namespace Engine
