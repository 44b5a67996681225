#include "engine/core/ApplicationConfig.h"

#include "engine/core/Log.h"
#include "engine/core/PlayerProfiles.h"
#include "engine/platform/FileSystem.h"

namespace Engine {

bool CApplicationConfig::Load(const CString& path)
{
    if (m_pConfig)
        return false;
    m_path = path;
    Create();
    if (m_pConfig->Load(path))
        return true;
    // Whatever the failed load left in the objects is dropped.
    Release();
    SetAside(path);
    Create();
    return false;
}

bool CApplicationConfig::Save()
{
    return m_pConfig && m_pConfig->Save(m_path);
}

void CApplicationConfig::Close()
{
    if (m_saveOnClose && m_pConfig)
        Save();
    Release();
}

void CApplicationConfig::Create()
{
    m_pConfig = m_factory.CreateConfigFile();
    if (m_pConfig->HasProfiles()) {
        m_pProfiles = new CPlayerProfiles(m_factory);
        m_pConfig->SetPlayerProfiles(m_pProfiles.get_raw());
    }
}

void CApplicationConfig::Release()
{
    if (m_pConfig)
        m_pConfig->SetPlayerProfiles(nullptr);
    m_pProfiles = nullptr;
    m_pConfig = nullptr;
}

void CApplicationConfig::SetAside(const CString& path) const
{
    if (!Platform::FileExists(path.c_str()))
        return;
    CString bad = path + ".bad";
    if (Platform::RenameFile(path.c_str(), bad.c_str()))
        CLog::GetInstance().WriteLine(
            "CApplicationConfig::Load(...) : Config file '%s' cannot be loaded, kept as '%s'; using defaults",
            path.c_str(), bad.c_str());
    else
        CLog::GetInstance().WriteLine(
            "CApplicationConfig::Load(...) : Config file '%s' cannot be loaded nor set aside; using defaults",
            path.c_str());
}

} // namespace Engine
