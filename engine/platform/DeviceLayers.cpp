/*
 * Keeps a table of device layers by library name, built on first use, and hands out a slot's
 * address as the handle. Loading needs a slot with entries whose availability test, if it has one,
 * passes; only then is the load counted. Replacing swaps the layer inside its slot, so a handle
 * taken earlier finds the new layer's entries.
 */
#include "engine/platform/DeviceLayers.h"

#include "engine/platform/AudioDevice.h"
#include "engine/platform/Environment.h"
#include "engine/platform/PolledInput.h"

#include <map>

namespace Engine::Platform {

namespace {

struct SLoadedLayer
{
    SDeviceLayer layer;
    int loads = 0;
};

// Keyboard and mouse state come from the window system: none without a
// display, nor on SDL's dummy or offscreen video drivers, which have no
// devices behind them.
bool InputDevicesAvailable()
{
    if (!IsDisplayAvailable())
        return false;
    const std::string driver = GetEnvironment("SDL_VIDEODRIVER");
    return driver != "dummy" && driver != "offscreen";
}

std::map<std::string, SLoadedLayer>& Layers()
{
    static std::map<std::string, SLoadedLayer> layers = [] {
        std::map<std::string, SLoadedLayer> built;
        built["dinput.dll"].layer = {InputDevicesAvailable,
                                     {{"DirectInputCreateA", reinterpret_cast<void*>(&CreatePolledInput)}}};
        built["dsound.dll"].layer = {IsAudioOutputAvailable,
                                     {{"DirectSoundCreate", reinterpret_cast<void*>(&CreateSystemAudioDevice)}}};
        return built;
    }();
    return layers;
}

} // namespace

DeviceLayerHandle LoadDeviceLayer(const char* name)
{
    if (!name)
        return nullptr;
    auto it = Layers().find(name);
    if (it == Layers().end() || it->second.layer.entries.empty())
        return nullptr;
    if (it->second.layer.available && !it->second.layer.available())
        return nullptr;
    ++it->second.loads;
    // The address stays good while other names are added, because std::map does not move its
    // elements.
    return &it->second;
}

void* GetDeviceLayerEntry(DeviceLayerHandle layer, const char* name)
{
    if (!layer || !name)
        return nullptr;
    for (const SDeviceLayerEntry& entry : static_cast<const SLoadedLayer*>(layer)->layer.entries)
        if (entry.name == name)
            return entry.function;
    return nullptr;
}

void FreeDeviceLayer(DeviceLayerHandle layer)
{
    if (!layer)
        return;
    // The handle is matched by address, so an unknown one changes nothing, and the count stops at
    // 0.
    for (auto& [name, loaded] : Layers())
        if (&loaded == layer && loaded.loads > 0)
            --loaded.loads;
}

int GetDeviceLayerLoads(const char* name)
{
    auto it = Layers().find(name ? name : "");
    return it == Layers().end() ? 0 : it->second.loads;
}

SDeviceLayer ReplaceDeviceLayer(const char* name, SDeviceLayer layer)
{
    // An unknown name gets a new slot here and an empty layer is returned; putting that back makes
    // the name fail to load again.
    SLoadedLayer& slot = Layers()[name ? name : ""];
    SDeviceLayer previous = std::move(slot.layer);
    slot.layer = std::move(layer);
    slot.loads = 0;
    return previous;
}

} // namespace Engine::Platform
