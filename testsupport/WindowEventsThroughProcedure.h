// The window's events handed to a renderer by the application's own window
// procedure (engine/app, CWindowProcedure), for the renderers' tests, which
// sit below the application and cannot include it: a change of what the
// procedure asks of the renderer is seen by the tests that cover it. A test
// program that includes this links engine::app.
#pragma once

#include "engine/app/PlatformMessagePump.h"
#include "testsupport/RecordingRenderer.h"

namespace Engine::Graphics::Testing {

// One event of the given type, as the procedure handles it (the host hears
// the application's part: a focus loss, say, before the window steps aside).
inline void HandleWindowEvent(CGraphics& graphics, IGraphicsHost& host, Platform::EEventType type)
{
    CWindowProcedure(host).Handle(&graphics, Event(type));
}

// The renderer's window's waiting events, handled without a wait; a size
// left for later is laid out once they are.
inline void PumpWindow(CGraphics& graphics, IGraphicsHost& host)
{
    CWindowProcedure(host).Pump(&graphics, false);
}

} // namespace Engine::Graphics::Testing
