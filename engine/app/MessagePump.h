// The source of window events for the application's message loop: the
// application's window procedure (PlatformMessagePump.h), over the renderer's
// window once one exists, before that over an event pump without a window.
#pragma once

namespace Engine {

class CApplication;

class IMessagePump
{
public:
    virtual ~IMessagePump() = default;
    // Handles the waiting events, turning them into the application's window
    // calls and the renderer's work. Fetches without waiting when mayWait is
    // false; otherwise an inactive application waits for events (see
    // CWindowProcedure::Pump). Returns true when the application must quit.
    virtual bool Pump(CApplication& application, bool mayWait) = 0;
};

} // namespace Engine
