// The Direct3D 8 renderer's entry in the application's driver table.
#pragma once

#include <cstdint>
#include <vector>

namespace Engine::Input {
class CInputState;
}

namespace Engine::Graphics {

class CGraphics;

// Driver table values of the Direct3D 8 renderer.
constexpr int kDirect3DDriverId = 3;
constexpr const char* kDirect3DDriverShortName = "D3D8";
constexpr const char* kDirect3DDriverLongName = "Direct3D 8";

// A new Direct3D 8 renderer on the application's input state (the window
// record); the caller owns it and deletes it through CGraphics. Its
// InitDriverLibrary fails where the "d3d8.dll" layer cannot load, so the
// table moves on to the next driver.
CGraphics* CreateGraphics_D3D8(Input::CInputState* windowRecord);

// The back buffer of a created Direct3D 8 renderer as width x height
// pixels, rows top to bottom, bytes red, green, blue, alpha, read through
// the device; false for another renderer or when the device cannot copy it.
// Read before presenting.
bool ReadBackBuffer_D3D8(CGraphics& graphics, int& width, int& height, std::vector<uint32_t>& pixels);

} // namespace Engine::Graphics
