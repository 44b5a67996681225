// The software renderer's entry in the application's driver table, and what
// tools read of it.
#pragma once

#include <cstdint>
#include <vector>

namespace Engine::Input {
class CInputState;
}

namespace Engine::Graphics {

class CGraphics;

constexpr int kSoftwareDriverId = 4;
constexpr const char* kSoftwareDriverShortName = "SFTW";
constexpr const char* kSoftwareDriverLongName = "Software Emulation";

// A new software renderer on the application's input state (the window
// record); the caller owns it and deletes it through CGraphics.
CGraphics* CreateGraphics_SFTW(Input::CInputState* windowRecord);

// The frame buffer of a created software renderer as width x height pixels,
// rows top to bottom, bytes red, green, blue, alpha; false for another
// renderer or one without a frame buffer.
bool ReadFrameBuffer_SFTW(CGraphics& graphics, int& width, int& height, std::vector<uint32_t>& pixels);

// What the last present of a software renderer showed: the rectangles and
// their pixels (clipped to the screen); false for another renderer.
bool GetLastPresent_SFTW(CGraphics& graphics, int& rectangles, int64_t& pixels);

} // namespace Engine::Graphics
