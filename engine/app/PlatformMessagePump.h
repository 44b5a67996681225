// Feeds the application's window calls from the platform's event pump.
#pragma once

#include "engine/app/MessagePump.h"

#include <memory>
#include <vector>

namespace Engine::Platform {
class CEventPump;
struct SEvent;
} // namespace Engine::Platform

namespace Engine {

class CPlatformMessagePump : public IMessagePump
{
public:
    CPlatformMessagePump();
    ~CPlatformMessagePump() override;

    bool Pump(CApplication& application, bool wait) override;

private:
    std::unique_ptr<Platform::CEventPump> m_pump;
    std::vector<Platform::SEvent> m_events;
    bool m_started = false;
};

} // namespace Engine
