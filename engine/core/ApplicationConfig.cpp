/*
 * Holds one config object and its optional profile list, and falls back to fresh defaults when
 * loading fails. Load creates the objects before reading the file; on failure, the kind of failure
 * the config reports decides whether the file is renamed and whether saving stays allowed. Save
 * and Close then rely on the path and permission that Load recorded.
 */
#include "engine/core/ApplicationConfig.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerProfiles.h"
#include "engine/platform/FileSystem.h"

#include <cerrno>
#include <cstdio>

namespace Engine {

bool CApplicationConfig::Load(const CString& path)
{
    if (m_pConfig)
        return false;
    m_path = path;
    m_saveAllowed = path.GetLength() > 0;
    Create();
    if (!m_saveAllowed)
        return false;
    if (m_pConfig->Load(path))
        return true;
    // Both values are fetched before Release, which drops the config that holds them.
    const CConfigFile::ELoadFailure failure = m_pConfig->GetLoadFailure();
    const CString reason = m_pConfig->GetLoadFailureReason();
    // Whatever the failed load left in the objects is dropped.
    Release();
    int error = 0;
    if (failure == CConfigFile::ELoadFailure::Unreadable) {
        m_saveAllowed = false;
        ReportNotSaved("cannot be read", reason.c_str());
    } else if (failure == CConfigFile::ELoadFailure::Damaged && !SetAside(path, error)) {
        m_saveAllowed = false;
        ReportNotSaved("cannot be loaded nor set aside", Platform::DescribeError(error).c_str());
    }
    Create();
    return false;
}

bool CApplicationConfig::Save()
{
    if (!m_pConfig)
        return false;
    if (!m_saveAllowed) {
        CLog::GetInstance().WriteLine("CApplicationConfig::Save() : Config file '%s' is not saved", m_path.c_str());
        return false;
    }
    return m_pConfig->Save(m_path);
}

void CApplicationConfig::Close()
{
    // The result is ignored, so the objects are released even when the write fails.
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
    // The config is unhooked from the list first, so it cannot reach a released list if something
    // else still holds the config.
    if (m_pConfig)
        m_pConfig->SetPlayerProfiles(nullptr);
    m_pProfiles = nullptr;
    m_pConfig = nullptr;
}

bool CApplicationConfig::SetAside(const CString& path, int& error) const
{
    // With nothing at path there is nothing to preserve, so this counts as success and saving
    // stays allowed.
    if (!Platform::FileExists(path.c_str()))
        return true;
    // An earlier set-aside file keeps its name: each damaged file stays
    // recoverable.
    constexpr int kMaxSetAside = 1000;
    // For a.cfg the names run a.cfg.bad, a.cfg.bad.1 and so on up to a.cfg.bad.999.
    for (int n = 0; n < kMaxSetAside; ++n) {
        const CString bad = n == 0 ? path + ".bad" : FormatString("%s.bad.%d", path.c_str(), n);
        if (Platform::RenameFileNoReplace(path.c_str(), bad.c_str())) {
            CLog::GetInstance().WriteLine(
                "CApplicationConfig::Load(...) : Config file '%s' cannot be loaded, kept as '%s'; using defaults",
                path.c_str(), bad.c_str());
            return true;
        }
        // Only a taken name moves on to the next number; another error ends the search and reaches
        // Load's message through the parameter.
        error = errno;
        if (error != EEXIST)
            return false;
    }
    return false;
}

void CApplicationConfig::ReportNotSaved(const char* what, const char* reason) const
{
    const CString line =
        FormatString("Config file '%s' %s (%s); using defaults, the file is left as it is and not saved over",
                     m_path.c_str(), what, reason);
    CLog::GetInstance().WriteLine("CApplicationConfig::Load(...) : %s", line.c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace Engine
