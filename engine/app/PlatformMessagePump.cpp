#include "engine/app/PlatformMessagePump.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsHost.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Time.h"
#include "engine/platform/Window.h"

namespace Engine {

namespace {
// While inactive the pump waits in slices, so that signals stay prompt.
constexpr int kWaitSliceMs = 100;
} // namespace

CWindowProcedure::CWindowProcedure(Graphics::IGraphicsHost& application) : m_app(application) {}

CWindowProcedure::CWindowProcedure(Graphics::IGraphicsHost& application, std::unique_ptr<Platform::CEventPump> pump)
    : m_app(application), m_pump(std::move(pump))
{}

CWindowProcedure::~CWindowProcedure() = default;

bool CWindowProcedure::Pump(Graphics::CGraphics* graphics, bool mayWait)
{
    if (!graphics)
        return PumpWithoutRenderer(mayWait);
    if (graphics->IsCloseRequested())
        return true;
    for (;;) {
        Platform::IWindow* window = graphics->GetWindow();
        // Without a window nothing could end a wait: never wait then.
        const bool wait = mayWait && window && !(m_app.IsActive() || m_app.IsJustPaused());
        m_events.clear();
        if (window)
            window->Poll(m_events, wait, kWaitSliceMs);
        if (m_events.empty()) {
            if (wait)
                continue;
            graphics->LayOutPendingSize();
            return false;
        }
        for (const Platform::SEvent& event : m_events)
            if (Handle(graphics, event))
                return true;
    }
}

bool CWindowProcedure::PumpWithoutRenderer(bool mayWait)
{
    if (!m_pump)
        m_pump = std::make_unique<Platform::CEventPump>();
    m_events.clear();
    bool wait = mayWait && !(m_app.IsActive() || m_app.IsJustPaused());
    if (!m_started) {
        // The first activation arrives as the window appears; the pump
        // stands in for it so that the loop starts ticking.
        m_started = true;
        Platform::SEvent activate;
        activate.type = Platform::EEventType::Activate;
        m_events.push_back(activate);
        wait = false;
    }
    m_pump->Poll(m_events, wait, kWaitSliceMs);
    // Handle may make a renderer's window pump; this batch is this pump's.
    const std::vector<Platform::SEvent> events = std::move(m_events);
    m_events.clear();
    for (const Platform::SEvent& event : events)
        if (Handle(nullptr, event))
            return true;
    return false;
}

bool CWindowProcedure::Handle(Graphics::CGraphics* graphics, const Platform::SEvent& event)
{
    using Platform::EEventType;
    switch (event.type) {
    case EEventType::Quit:
        return true;
    case EEventType::Close:
        if (graphics)
            graphics->RequestClose(); // the window stays until the application ends
        return true;
    case EEventType::Activate:
    case EEventType::Deactivate:
        OnActivation(graphics, event.type == EEventType::Activate);
        return false;
    case EEventType::KeyDown:
    case EEventType::KeyUp:
    case EEventType::Char:
    case EEventType::FullscreenToggle:
        OnKey(graphics, event);
        return false;
    case EEventType::Paint:
        if (graphics)
            graphics->OnPaint();
        return false; // nothing is shown before a renderer exists
    case EEventType::Resize:
        if (graphics)
            graphics->OnWindowResized(); // a minimised window's once it is back
        return false;
    default:
        OnPointer(graphics, event);
        return false;
    }
}

void CWindowProcedure::OnActivation(Graphics::CGraphics* graphics, bool active)
{
    // What became of the first click after the focus changed is logged
    // (LogFirstButton): a click lost after a return is seen in the log.
    m_logPress = m_logRelease = m_logKeyDown = m_logKeyUp = true;
    m_focusCame = active;
    m_focusChangedAt = Platform::GetMonotonicMicroseconds();
    // Back at full screen over the display before the application hears of
    // it, whatever the window manager did with the minimise.
    if (active && graphics)
        graphics->ReturnToFullScreen();
    // A key's release while another window has the focus never comes
    // here: a key swallowed until its release would swallow its next
    // press too.
    if (!active)
        m_swallowedKeys.clear();
    if (active != m_app.IsActive()) {
        m_app.OnActivate(active);
        m_app.Pause(!active);
    }
    // A full-screen game that another program took the focus from gets out
    // of its way: it covers the whole display, and that program would be
    // active but hidden. (An application that stays active whatever the
    // window does, a scripted game, keeps it.) The renderer steps aside
    // only at full screen, and not once the focus is back.
    if (!active && graphics && !m_app.IsActive())
        graphics->StepAsideFromFullScreen();
}

void CWindowProcedure::OnKey(Graphics::CGraphics* graphics, const Platform::SEvent& event)
{
    using Platform::EEventType;
    const bool swallowed = m_swallowedKeys.count(event.key) != 0;
    bool& first = event.type == EEventType::KeyUp ? m_logKeyUp : m_logKeyDown;
    if (first && event.type != EEventType::Char) {
        first = false;
        LogFirstKey(graphics, event, swallowed);
    }
    switch (event.type) {
    case EEventType::KeyDown:
        if (!swallowed)
            m_app.OnKeyDown(event.key);
        break;
    case EEventType::KeyUp:
        if (!swallowed)
            m_app.OnKeyUp(event.key);
        m_swallowedKeys.erase(event.key);
        break;
    case EEventType::Char:
        m_app.OnChar(event.character);
        break;
    case EEventType::FullscreenToggle:
        m_app.RequestFullscreenToggle();
        // The Enter press became the toggle, so its release must not reach
        // the application either. Alt's press was passed on: its release is
        // too, or the keyboard state would keep Alt down.
        m_swallowedKeys.insert(event.key);
        break;
    default:
        break;
    }
}

void CWindowProcedure::OnPointer(Graphics::CGraphics* graphics, const Platform::SEvent& event)
{
    using Platform::EEventType;
    // Without a renderer's window nothing maps the pointer or holds it: the
    // events reach the application as they came.
    Platform::IWindow* window = graphics ? graphics->GetWindow() : nullptr;
    if (window != m_window) {
        m_window = window; // a new window: the pointer has not left it
        m_mouseLeft = false;
    }
    const bool captured = window && window->HasCapture();
    switch (event.type) {
    case EEventType::MouseMove: {
        if (!window) {
            m_app.OnMouseMove(event.x, event.y);
            break;
        }
        if (!captured && m_mouseLeft) {
            m_mouseLeft = false;
            m_app.OnMouseEnter();
        }
        graphics->UpdateCursor(false);
        const Geometry::CPoint p = graphics->PointerToScreen(event.x, event.y);
        m_app.OnMouseMove(p.x, p.y);
        graphics->SetCursorPosition(event.x, event.y);
        break;
    }
    case EEventType::MouseButtonDown:
        m_app.OnMouseButtonDown(event.button);
        if (window)
            window->SetCapture(true);
        if (m_logPress)
            LogFirstButton(graphics, event, captured, window ? "the pointer captured" : "no window to capture it");
        m_logPress = false;
        break;
    case EEventType::MouseButtonUp:
        m_app.OnMouseButtonUp(event.button);
        if (captured)
            window->SetCapture(false);
        if (m_logRelease)
            LogFirstButton(graphics, event, captured, captured ? "the capture let go" : "no capture to let go");
        m_logRelease = false;
        break;
    case EEventType::MouseWheel:
        m_app.OnMouseWheel(event.wheel);
        break;
    case EEventType::MouseEnter:
        if (window)
            graphics->UpdateCursor(false); // the application hears of it with the first move
        else
            m_app.OnMouseEnter();
        break;
    case EEventType::MouseLeave:
        m_mouseLeft = true;
        if (!captured)
            m_app.OnMouseLeave();
        break;
    default:
        break;
    }
}

// Few lines: the first press and the first release after each change of
// the focus, with what the window and the application were then.
void CWindowProcedure::LogFirstButton(Graphics::CGraphics* graphics, const Platform::SEvent& event, bool captured,
                                      const char* done)
{
    static const char* const kButtons[] = {"left", "right", "middle"};
    const char* button = event.button >= 0 && event.button < 3 ? kButtons[event.button] : "another";
    Platform::IWindow* window = graphics ? graphics->GetWindow() : nullptr;
    int x = event.x, y = event.y;
    if (window) {
        const Geometry::CPoint p = graphics->PointerToScreen(event.x, event.y);
        x = p.x;
        y = p.y;
    }
    const uint64_t since = Platform::GetMonotonicMicroseconds() - m_focusChangedAt;
    const bool press = event.type == Platform::EEventType::MouseButtonDown;
    CLog::GetInstance().WriteLine(
        "CWindowProcedure::OnPointer() : the first %s since the focus %s %u.%03u s ago : %s button at %d,%d on "
        "the screen : %s, the application %s, the pointer %s, %s : handed to the application, %s",
        press ? "press" : "release", m_focusCame ? "came" : "went", unsigned(since / 1000000),
        unsigned(since / 1000 % 1000), button, x, y,
        !window                  ? "no window"
            : window->HasFocus() ? "the window has the focus"
                                 : "the window has not the focus",
        m_app.IsActive() ? "active" : "inactive", m_mouseLeft ? "outside the window" : "over the window",
        captured ? "captured" : "not captured", done);
}

// The same for the first key press (or Alt+Enter) and release.
void CWindowProcedure::LogFirstKey(Graphics::CGraphics* graphics, const Platform::SEvent& event, bool swallowed)
{
    Platform::IWindow* window = graphics ? graphics->GetWindow() : nullptr;
    const uint64_t since = Platform::GetMonotonicMicroseconds() - m_focusChangedAt;
    const bool release = event.type == Platform::EEventType::KeyUp;
    const bool toggle = event.type == Platform::EEventType::FullscreenToggle;
    CLog::GetInstance().WriteLine(
        "CWindowProcedure::OnKey() : the first key %s since the focus %s %u.%03u s ago : key %d%s : %s, the "
        "application %s : %s",
        release ? "release" : "press", m_focusCame ? "came" : "went", unsigned(since / 1000000),
        unsigned(since / 1000 % 1000), event.key, toggle ? " with Alt" : "",
        !window                  ? "no window"
            : window->HasFocus() ? "the window has the focus"
                                 : "the window has not the focus",
        m_app.IsActive() ? "active" : "inactive",
        toggle          ? "the full screen toggled"
            : swallowed ? "swallowed (the Enter of an Alt+Enter)"
                        : "handed to the application");
}

CPlatformMessagePump::CPlatformMessagePump(bool eventPump)
    : m_pump(eventPump ? std::make_unique<Platform::CEventPump>() : nullptr)
{}

CPlatformMessagePump::~CPlatformMessagePump() = default;

bool CPlatformMessagePump::Pump(CApplication& application, bool mayWait)
{
    if (!m_procedure)
        m_procedure = std::make_unique<CWindowProcedure>(application, std::move(m_pump));
    return m_procedure->Pump(application.GetGraphics(), mayWait);
}

} // namespace Engine
