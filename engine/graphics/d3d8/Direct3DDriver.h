// The Direct3D 8 renderer's entry in the application's driver table.
#pragma once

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
// InitDriverLibrary fails where no device provider is installed, so the
// table moves on to the next driver.
CGraphics* CreateGraphics_D3D8(Input::CInputState* windowRecord);

} // namespace Engine::Graphics
