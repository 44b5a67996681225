#include "engine/controls/ControlsManager.h"

namespace Engine::Controls {

CControlsManager::CControlsManager(Graphics::CGraphics* graphics) : m_graphics(graphics) {}

CControlsManager::~CControlsManager() = default;

bool CControlsManager::Init(Graphics::CGraphics* graphics)
{
    m_graphics = graphics;
    return true;
}

void CControlsManager::QueueKeyEvent(const CControlKeyEvent& event)
{
    if (m_keyQueue.size() >= kMaxKeyEvents)
        m_keyQueue.erase(m_keyQueue.begin(), m_keyQueue.end() - (kMaxKeyEvents - 1));
    m_keyQueue.push_back(event);
}

void CControlsManager::ProcessInput()
{
    // Routing to the control tree arrives with the widgets; until then the
    // queued events are consumed here so the queue never carries stale keys.
    m_keyQueue.clear();
}

void CControlsManager::DispatchPostedMessages() {}

void CControlsManager::Update(double /*time*/, double /*step*/) {}

void CControlsManager::ReleaseCapture(bool /*cancelled*/)
{
    m_hasCapture = false;
}

} // namespace Engine::Controls
