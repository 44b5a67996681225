#include "engine/app/StdGameApplication.h"

#include "engine/platform/Paths.h"
#include "engine/platform/Registry.h"

namespace Engine {

void CStdGameApplication::StoreStartupPath()
{
    Platform::CRegistry registry(
        Platform::CRegistry::GetDefaultPath(m_company.c_str(), GetApplicationFolderName().c_str()));
    registry.SetValue("StartupPath", Platform::GetCurrentFolder());
}

} // namespace Engine
