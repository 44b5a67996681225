/*
 * Keeps one global record per layer, holding its library handle, what was obtained from it and a
 * user count. The first successful init loads the layer through LoadLayerEntry and later ones only
 * raise the count. Each done call must pair with an init that returned true, and the last one
 * empties the record. DirectDraw has no record: its init fails every time, and the video memory
 * query with it.
 */
#include "engine/core/DirectXDrivers.h"

#include "engine/core/Log.h"
#include "engine/core/ResultNames.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/DeviceLayers.h"
#include "engine/platform/PolledInput.h"

namespace Engine {

namespace {

struct SDirectInput
{
    Platform::DeviceLayerHandle library = nullptr;
    Platform::IPolledInput* object = nullptr;
    int users = 0;
};

SDirectInput g_directInput;

// Holds the entry function itself rather than an object made with it, so the pointer is valid only
// while the library stays loaded.
struct SDirect3D
{
    Platform::DeviceLayerHandle library = nullptr;
    CDirectXDrivers::Direct3DCreateFunction create = nullptr;
    int users = 0;
};

SDirect3D g_direct3D;

struct SDirectSound
{
    Platform::DeviceLayerHandle library = nullptr;
    Platform::IAudioDeviceObject* object = nullptr;
    int users = 0;
};

SDirectSound g_directSound;

// Takes the handle by reference so that the record's own copy is cleared and the next init starts
// from null.
void FreeLayer(Platform::DeviceLayerHandle& library)
{
    Platform::FreeDeviceLayer(library);
    library = nullptr;
}

// The named entry of a device layer, which stays loaded in `library`; null
// when the layer or its entry is missing, with the failing step logged and
// nothing left loaded.
void* LoadLayerEntry(Platform::DeviceLayerHandle& library, const char* file, const char* handleName, const char* entry)
{
    CLog& log = CLog::GetInstance();
    library = Platform::LoadDeviceLayer(file);
    if (!library) {
        log.WriteLine("LoadLibrary(\"%s\") : FAILED", file);
        return nullptr;
    }
    void* function = Platform::GetDeviceLayerEntry(library, entry);
    if (!function) {
        log.WriteLine("GetProcAddress(%s, \"%s\") : FAILED", handleName, entry);
        FreeLayer(library);
    }
    // On success the library stays loaded and the caller must free it if a later step fails.
    return function;
}

} // namespace

// A layer without a user is let go at once (a library would stay loaded):
// nothing stays cached that a later load might no longer match.
bool CDirectXDrivers::DIInit()
{
    SDirectInput& di = g_directInput;
    CLog& log = CLog::GetInstance();
    if (di.users > 0) {
        ++di.users;
        return true;
    }
    auto create = reinterpret_cast<Platform::PolledInputCreateFunction>(
        LoadLayerEntry(di.library, "dinput.dll", "m_hDInputLib", "DirectInputCreateA"));
    // LoadLayerEntry has already logged the failure and freed the library, so there is nothing to
    // undo.
    if (!create)
        return false;
    const uint32_t result = create(nullptr, 0x0700, &di.object);
    log.WriteLine("DirectInputCreate(...) : %s", GetHResultName(result));
    // A success code without an object also counts as a failure, so a positive user count implies
    // a non-null object.
    if (!Platform::Succeeded(result) || !di.object) {
        di.object = nullptr;
        FreeLayer(di.library);
        return false;
    }
    di.users = 1;
    return true;
}

void CDirectXDrivers::DIDone()
{
    SDirectInput& di = g_directInput;
    // The first test keeps a surplus call from taking the count below zero; going from 2 to 1
    // returns here, from 1 to 0 goes on to the release.
    if (di.users <= 0 || --di.users > 0)
        return;
    if (di.object)
        di.object->Release();
    di.object = nullptr;
    FreeLayer(di.library);
}

Platform::IPolledInput* CDirectXDrivers::GetDirectInput()
{
    return g_directInput.users > 0 ? g_directInput.object : nullptr;
}

bool CDirectXDrivers::DDInit()
{
    // Video memory only: never available here.
    CLog::GetInstance().WriteLine("LoadLibrary(\"ddraw.dll\") : FAILED");
    return false;
}

bool CDirectXDrivers::D3D8Init()
{
    SDirect3D& d3d = g_direct3D;
    if (d3d.users > 0) {
        ++d3d.users;
        return true;
    }
    d3d.create = reinterpret_cast<Direct3DCreateFunction>(
        LoadLayerEntry(d3d.library, "d3d8.dll", "m_hD3D8Lib", "Direct3DCreate8"));
    if (!d3d.create)
        return false;
    d3d.users = 1;
    return true;
}

void CDirectXDrivers::D3D8Done()
{
    SDirect3D& d3d = g_direct3D;
    if (d3d.users <= 0 || --d3d.users > 0)
        return;
    FreeLayer(d3d.library);
    // The entry belonged to the layer just freed, so the pointer must not outlive it.
    d3d.create = nullptr;
}

CDirectXDrivers::Direct3DCreateFunction CDirectXDrivers::GetDirect3DCreate8()
{
    return g_direct3D.users > 0 ? g_direct3D.create : nullptr;
}

bool CDirectXDrivers::DSInit()
{
    SDirectSound& ds = g_directSound;
    CLog& log = CLog::GetInstance();
    // The object serves as the mark of a running layer: it is non-null exactly while the count is
    // positive.
    if (ds.object) {
        ++ds.users;
        return true;
    }
    auto create = reinterpret_cast<Platform::AudioDeviceCreateFunction>(
        LoadLayerEntry(ds.library, "dsound.dll", "m_hDSoundLib", "DirectSoundCreate"));
    if (!create)
        return false;
    const uint32_t result = create(nullptr, &ds.object, nullptr);
    log.WriteLine("DirectSoundCreate(...) : %s", GetHResultName(result));
    // An object handed back along with a failure code is released while its layer is still loaded.
    if (!Platform::Succeeded(result) || !ds.object) {
        if (ds.object)
            ds.object->Release();
        ds.object = nullptr;
        FreeLayer(ds.library);
        return false;
    }
    ds.users = 1;
    return true;
}

void CDirectXDrivers::DSDone()
{
    SDirectSound& ds = g_directSound;
    if (ds.users <= 0 || --ds.users > 0)
        return;
    // The logged number is what Release returns; whatever it is, the record drops the object and
    // frees the layer.
    const uint32_t left = ds.object->Release();
    CLog::GetInstance().WriteLine("m_pDS->Release() : %d", int(left));
    ds.object = nullptr;
    FreeLayer(ds.library);
}

Platform::IAudioDeviceObject* CDirectXDrivers::GetDirectSound()
{
    return g_directSound.users > 0 ? g_directSound.object : nullptr;
}

bool CDirectXDrivers::GetVideoMemory(int64_t& total, int64_t& free)
{
    // Set before the attempt, so a caller ignoring the result still sees -1 rather than stale
    // values.
    total = -1;
    free = -1;
    return DDInit();
}

} // namespace Engine
