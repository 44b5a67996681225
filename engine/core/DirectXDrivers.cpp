#include "engine/core/DirectXDrivers.h"

#include "engine/core/Log.h"

namespace Engine {

bool CDirectXDrivers::DIInit()
{
    CLog::GetInstance().WriteLine("LoadLibrary(\"dinput.dll\") : FAILED");
    return false;
}

bool CDirectXDrivers::DDInit()
{
    CLog::GetInstance().WriteLine("LoadLibrary(\"ddraw.dll\") : FAILED");
    return false;
}

bool CDirectXDrivers::D3D8Init()
{
    CLog::GetInstance().WriteLine("LoadLibrary(\"d3d8.dll\") : FAILED");
    return false;
}

bool CDirectXDrivers::DSInit()
{
    CLog::GetInstance().WriteLine("LoadLibrary(\"dsound.dll\") : FAILED");
    return false;
}

bool CDirectXDrivers::GetVideoMemory(int64_t& total, int64_t& free)
{
    total = -1;
    free = -1;
    return DDInit();
}

} // namespace Engine
