// The source of window events for the application's message loop.
//
// Once a renderer exists it owns the window and its pump; before that (and in
// tests) a pump without a window feeds the loop.
#pragma once

namespace Engine {

class CApplication;

class IMessagePump
{
public:
    virtual ~IMessagePump() = default;
    // Handles the waiting events, turning them into the application's window
    // calls. Fetches without waiting when wait is false; otherwise blocks for
    // a while for the next event. Returns true when the application must quit.
    virtual bool Pump(CApplication& application, bool wait) = 0;
};

} // namespace Engine
