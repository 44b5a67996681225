// The Direct3D 8 device interface translated onto OpenGL, offered as the
// "d3d8.dll" device layer. This header brings in no OpenGL header.
#pragma once

#include <cstdint>

namespace Engine::Graphics {

// The layer's "Direct3DCreate8": a new Direct3D object (a
// D3D8::IDirect3D8) answering from the GL driver, or null for another SDK
// version or where no OpenGL window can be made.
void* Direct3DCreate8_OGL(uint32_t sdkVersion);

// Puts Direct3DCreate8_OGL into the "d3d8.dll" layer (the application does
// it at start-up; the layer lives below the renderers).
void RegisterDirect3DLayer_OGL();

} // namespace Engine::Graphics
