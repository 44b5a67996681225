// The application's table of renderers, in order of preference. Graphics
// start-up walks it (or takes the one entry Settings.xml names) and keeps the
// first renderer that starts. Tests replace the table with fake drivers.
#pragma once

#include "engine/core/String.h"

#include <functional>
#include <vector>

namespace Engine::Graphics {
class CGraphics;
}

namespace Engine::Input {
class CInputState;
}

namespace Engine {

struct SGraphicsDriver
{
    // A new renderer on the application's input state (its window record),
    // owned by the caller; null when it cannot even be made.
    using Factory = std::function<Graphics::CGraphics*(Input::CInputState*)>;

    int id = 0;
    CString shortName; // what Settings.xml's "driver" names, any letter case
    CString longName; // logged and shown
    Factory factory;
    bool hardware = false; // skipped once a driver reported too little video memory
    bool enabled = true;
};

using GraphicsDriverTable = std::vector<SGraphicsDriver>;

// {3 "D3D8" "Direct3D 8" hardware, 1 "OpenGL" "OpenGL" hardware,
// 4 "SFTW" "Software Emulation"}. A back end this build lacks stays in the
// table: its renderer refuses to load its driver library, with one log line.
GraphicsDriverTable CreateDefaultGraphicsDrivers();

} // namespace Engine
