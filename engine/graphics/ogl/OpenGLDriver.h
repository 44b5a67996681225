// The OpenGL renderer's entry in the application's driver table. This header
// brings in no OpenGL header, so the application frame can include it.
#pragma once

#include <cstdint>
#include <vector>

namespace Engine::Input {
class CInputState;
}

namespace Engine::Graphics {

class CGraphics;

// Driver table values of the OpenGL renderer.
constexpr int kOpenGLDriverId = 1;
constexpr const char* kOpenGLDriverShortName = "OpenGL";
constexpr const char* kOpenGLDriverLongName = "OpenGL";

// A new OpenGL renderer on the application's input state (the window
// record); the caller owns it and deletes it through CGraphics.
CGraphics* CreateGraphics_OGL(Input::CInputState* windowRecord);

// The back buffer of a created OpenGL renderer as width x height pixels,
// rows top to bottom, bytes red, green, blue, alpha; false for another
// renderer or one without a context. Read before presenting.
bool ReadBackBuffer_OGL(CGraphics& graphics, int& width, int& height, std::vector<uint32_t>& pixels);

} // namespace Engine::Graphics
