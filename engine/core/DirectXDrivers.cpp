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
    di.library = Platform::LoadDeviceLayer("dinput.dll");
    if (!di.library) {
        log.WriteLine("LoadLibrary(\"dinput.dll\") : FAILED");
        return false;
    }
    auto create = reinterpret_cast<Platform::PolledInputCreateFunction>(
        Platform::GetDeviceLayerEntry(di.library, "DirectInputCreateA"));
    uint32_t result = 0;
    if (!create) {
        log.WriteLine("GetProcAddress(m_hDInputLib, \"DirectInputCreateA\") : FAILED");
    } else {
        result = create(nullptr, 0x0700, &di.object);
        log.WriteLine("DirectInputCreate(...) : %s", GetHResultName(result));
    }
    if (!create || !Platform::Succeeded(result) || !di.object) {
        di.object = nullptr;
        Platform::FreeDeviceLayer(di.library);
        di.library = nullptr;
        return false;
    }
    di.users = 1;
    return true;
}

void CDirectXDrivers::DIDone()
{
    SDirectInput& di = g_directInput;
    if (di.users <= 0 || --di.users > 0)
        return;
    if (di.object)
        di.object->Release();
    di.object = nullptr;
    Platform::FreeDeviceLayer(di.library);
    di.library = nullptr;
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

// The Direct3D 8 layer is not part of this build yet: the load fails as on a
// machine without the library.
bool CDirectXDrivers::D3D8Init()
{
    CLog::GetInstance().WriteLine("LoadLibrary(\"d3d8.dll\") : FAILED");
    return false;
}

namespace {

struct SDirectSound
{
    Platform::DeviceLayerHandle library = nullptr;
    Platform::IAudioDeviceObject* object = nullptr;
    int users = 0;
};

SDirectSound g_directSound;

} // namespace

bool CDirectXDrivers::DSInit()
{
    SDirectSound& ds = g_directSound;
    CLog& log = CLog::GetInstance();
    if (ds.object) {
        ++ds.users;
        return true;
    }
    ds.library = Platform::LoadDeviceLayer("dsound.dll");
    if (!ds.library) {
        log.WriteLine("LoadLibrary(\"dsound.dll\") : FAILED");
        return false;
    }
    auto create = reinterpret_cast<Platform::AudioDeviceCreateFunction>(
        Platform::GetDeviceLayerEntry(ds.library, "DirectSoundCreate"));
    uint32_t result = 0;
    if (!create) {
        log.WriteLine("GetProcAddress(m_hDSoundLib, \"DirectSoundCreate\") : FAILED");
    } else {
        result = create(nullptr, &ds.object, nullptr);
        log.WriteLine("DirectSoundCreate(...) : %s", GetHResultName(result));
    }
    if (!create || !Platform::Succeeded(result) || !ds.object) {
        if (ds.object)
            ds.object->Release();
        ds.object = nullptr;
        Platform::FreeDeviceLayer(ds.library);
        ds.library = nullptr;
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
    const uint32_t left = ds.object->Release();
    CLog::GetInstance().WriteLine("m_pDS->Release() : %d", int(left));
    ds.object = nullptr;
    Platform::FreeDeviceLayer(ds.library);
    ds.library = nullptr;
}

Platform::IAudioDeviceObject* CDirectXDrivers::GetDirectSound()
{
    return g_directSound.users > 0 ? g_directSound.object : nullptr;
}

bool CDirectXDrivers::GetVideoMemory(int64_t& total, int64_t& free)
{
    total = -1;
    free = -1;
    return DDInit();
}

} // namespace Engine
