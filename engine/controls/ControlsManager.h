// The one object through which the application frame drives the controls:
// keyboard events are queued here by the window calls, input is routed and
// posted messages are dispatched once per frame tick, and Update runs once
// per fixed step.
#pragma once

#include "engine/controls/ControlKeyEvent.h"

#include <cstddef>
#include <vector>

namespace Engine::Graphics {
class CGraphics;
}

namespace Engine::Controls {

class CControlsManager
{
public:
    static constexpr std::size_t kMaxKeyEvents = 16;

    explicit CControlsManager(Graphics::CGraphics* graphics);
    ~CControlsManager();
    CControlsManager(const CControlsManager&) = delete;
    CControlsManager& operator=(const CControlsManager&) = delete;

    bool Init(Graphics::CGraphics* graphics);

    // Keeps the newest events: the oldest are dropped beyond 16.
    void QueueKeyEvent(const CControlKeyEvent& event);
    const std::vector<CControlKeyEvent>& GetKeyQueue() const { return m_keyQueue; }

    void ProcessInput();
    void DispatchPostedMessages();
    void Update(double time, double step);

    bool HasCapture() const { return m_hasCapture; }
    // Releasing with cancelled = true tells the old holder its capture was
    // cancelled (the pointer left the window).
    void ReleaseCapture(bool cancelled);

    Graphics::CGraphics* GetGraphics() const { return m_graphics; }

private:
    Graphics::CGraphics* m_graphics;
    std::vector<CControlKeyEvent> m_keyQueue;
    bool m_hasCapture = false;
};

// Creates controls from place objects; bound to the application's manager.
class CControlsBuilder
{
public:
    explicit CControlsBuilder(CControlsManager* manager) : m_manager(manager) {}
    CControlsManager* GetControlsManager() const { return m_manager; }

private:
    CControlsManager* m_manager;
};

} // namespace Engine::Controls
