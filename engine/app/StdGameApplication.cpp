#include "engine/app/StdGameApplication.h"

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Registry.h"

#include <string>

namespace Engine {

void CStdGameApplication::StoreStartupPath()
{
    const std::string path = Platform::CRegistry::GetDefaultPath(m_company.c_str(), GetApplicationFolderName().c_str());
    if (path.empty())
        return; // no config folder: nothing is stored
    Platform::CRegistry registry(path);
    // The store holds values of others (installer, launcher): a store that
    // cannot be read is left as it is rather than replaced by this one value.
    if (!registry.Load())
        return;
    if (registry.SetValue("StartupPath", Platform::GetCurrentFolder()) && !registry.Save())
        CLog::GetInstance().WriteLine("Cannot store the start-up path in '%s'", path.c_str());
}

} // namespace Engine
