// The OpenGL renderer's entry in the application's driver table. This header
// brings in no OpenGL header, so the application frame can include it.
#pragma once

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

} // namespace Engine::Graphics
