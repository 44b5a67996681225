// The DirectX run-time libraries (DirectInput, DirectDraw, Direct3D 8,
// DirectSound), loaded by name on first use with user counts. On Linux the
// "libraries" are the engine's own device layers (engine/platform
// DeviceLayers.h): "dinput.dll" is the polled input device, available with
// a display, and "dsound.dll" the audio device, available with an audio
// driver. A layer that is missing or cannot run here fails with the
// library's log line, so callers take the paths they already have for a
// machine without the library (window-message input, the OpenGL or software
// renderer, the silent or SDL sound driver). Main thread only.
#pragma once

#include <cstdint>

namespace Engine {

namespace Platform {
class IPolledInput;
class IAudioDeviceObject;
} // namespace Platform

class CDirectXDrivers
{
public:
    // One more user of the shared DirectInput object, made (and its layer
    // loaded) by the first; false after logging why not.
    static bool DIInit();
    // One user fewer; the last one releases the object and the layer.
    static void DIDone();
    // The shared object while it has users, else null.
    static Platform::IPolledInput* GetDirectInput();

    static bool DDInit();
    static void DDDone() {}
    static bool D3D8Init();
    // One more user of the shared sound device object, made (and its layer
    // loaded) by the first; false after logging why not.
    static bool DSInit();
    // One user fewer; the last one releases the object and the layer.
    static void DSDone();
    // The shared object while it has users, else null.
    static Platform::IAudioDeviceObject* GetDirectSound();

    // Local video memory in bytes; both -1 and false when it cannot be
    // measured.
    static bool GetVideoMemory(int64_t& total, int64_t& free);
};

} // namespace Engine
