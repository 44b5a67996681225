#include "engine/app/PlatformMessagePump.h"

#include "engine/app/Application.h"
#include "engine/platform/EventPump.h"

namespace Engine {

namespace {

// True when the event asks the application to quit.
bool Dispatch(CApplication& app, const Platform::SEvent& event)
{
    using Platform::EEventType;
    switch (event.type) {
    case EEventType::Quit:
    case EEventType::Close:
        return true;
    case EEventType::FullscreenToggle:
        app.RequestFullscreenToggle();
        break;
    case EEventType::Activate:
    case EEventType::Deactivate: {
        const bool active = event.type == EEventType::Activate;
        app.OnActivate(active);
        app.Pause(!active);
        break;
    }
    case EEventType::KeyDown:
        app.OnKeyDown(event.key);
        break;
    case EEventType::KeyUp:
        app.OnKeyUp(event.key);
        break;
    case EEventType::Char:
        app.OnChar(event.character);
        break;
    case EEventType::MouseMove:
        app.OnMouseMove(event.x, event.y);
        break;
    case EEventType::MouseButtonDown:
        app.OnMouseButtonDown(event.button);
        break;
    case EEventType::MouseButtonUp:
        app.OnMouseButtonUp(event.button);
        break;
    case EEventType::MouseWheel:
        app.OnMouseWheel(event.wheel);
        break;
    case EEventType::MouseEnter:
        app.OnMouseEnter();
        break;
    case EEventType::MouseLeave:
        app.OnMouseLeave();
        break;
    case EEventType::Paint:
    case EEventType::Resize:
        break; // nothing is shown before a renderer exists
    }
    return false;
}

} // namespace

CPlatformMessagePump::CPlatformMessagePump() : m_pump(std::make_unique<Platform::CEventPump>()) {}

CPlatformMessagePump::~CPlatformMessagePump() = default;

bool CPlatformMessagePump::Pump(CApplication& application, bool wait)
{
    m_events.clear();
    if (!m_started) {
        // The first activation arrives as the window appears; the pump
        // stands in for it so that the loop starts ticking.
        m_started = true;
        Platform::SEvent activate;
        activate.type = Platform::EEventType::Activate;
        m_events.push_back(activate);
        wait = false;
    }
    m_pump->Poll(m_events, wait, 100);
    bool quit = false;
    for (const Platform::SEvent& event : m_events)
        quit = Dispatch(application, event) || quit;
    return quit;
}

} // namespace Engine
