// The engine's own device layers, found by the names of the run-time
// libraries whose place they take ("dinput.dll" is the polled input device
// of PolledInput.h, "dsound.dll" the audio device of AudioDevice.h).
// Loading one works like loading a library: by name, with a count of loads,
// and its entry points taken by name; a layer that cannot run here (input
// without a display, sound without an audio driver) fails to load, as a
// missing library would. Tests put scripted layers in place of the built-in
// ones. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Engine::Platform {

struct SDeviceLayerEntry
{
    std::string name;
    void* function = nullptr;
};

struct SDeviceLayer
{
    // Whether the layer can run now; none: always.
    std::function<bool()> available;
    std::vector<SDeviceLayerEntry> entries;
};

// Opaque handle of a loaded layer; null when none.
using DeviceLayerHandle = const void*;

// Null when no layer has that name or it cannot run here.
DeviceLayerHandle LoadDeviceLayer(const char* name);
// The entry point of that name, or null.
void* GetDeviceLayerEntry(DeviceLayerHandle layer, const char* name);
// Drops one load; null is ignored.
void FreeDeviceLayer(DeviceLayerHandle layer);
// Loads of the named layer not yet freed.
int GetDeviceLayerLoads(const char* name);

// Puts a layer under the name in place of the one there (an empty entry list
// removes it); the one it replaced, to be put back.
SDeviceLayer ReplaceDeviceLayer(const char* name, SDeviceLayer layer);

} // namespace Engine::Platform
