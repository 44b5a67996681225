// The optional DirectX run-time libraries (DirectInput, DirectDraw,
// Direct3D 8, DirectSound), loaded by name on first use with user counts.
// None of them exists on Linux: every Init logs the failed load and answers
// false, so callers take the paths they already have for a machine without
// the library (window-message input, the OpenGL or software renderer, the
// silent or SDL sound driver).
#pragma once

#include <cstdint>

namespace Engine {

class CDirectXDrivers
{
public:
    static bool DIInit();
    static void DIDone() {}
    static bool DDInit();
    static void DDDone() {}
    static bool D3D8Init();
    static bool DSInit();
    static void DSDone() {}

    // Local video memory in bytes; both -1 and false when it cannot be
    // measured.
    static bool GetVideoMemory(int64_t& total, int64_t& free);
};

} // namespace Engine
