// The application's config file and profile list for the life of the
// process: the load at start-up with its fallback to defaults, the saves the
// game asks for, and the save and release at shut-down. The application frame
// owns one and forwards LoadConfig, SaveConfig, CloseConfig and ApplyConfig
// to it.
//
// A missing file quietly gives defaults. A file whose content cannot be
// loaded (damaged, foreign, newer) is renamed to "<path>.bad" (".bad.1",
// ".bad.2", ... when that name is taken) with a log line before defaults are
// used, so the next save cannot destroy what might still be recovered. A file
// that cannot be opened or read at all (permissions, a folder, an I/O error)
// is left alone: the application runs on defaults in memory, says so in the
// log and on stderr, and never saves over it. The same holds when a damaged
// file cannot be set aside, and for an empty path (no data folder).
#pragma once

#include "engine/core/ConfigFactory.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StdGameConfigFile.h"
#include "engine/core/StdGamePlayerProfiles.h"
#include "engine/core/String.h"

namespace Engine {

class CApplicationConfig
{
public:
    // The factory must outlive this object.
    explicit CApplicationConfig(IConfigFactory& factory) : m_factory(factory) {}
    ~CApplicationConfig() { Release(); }
    CApplicationConfig(const CApplicationConfig&) = delete;
    CApplicationConfig& operator=(const CApplicationConfig&) = delete;

    // Does nothing when a config exists already. Otherwise creates the
    // config (with a profile list when it wants one) and loads the file at
    // path; any failure leaves fresh defaults. Returns whether the file was
    // loaded.
    bool Load(const CString& path);
    // Writes the config to its path; false when there is none, saving is
    // not allowed, or the write failed (logged).
    bool Save();
    // Off after a load that must not be saved over; a caller may also turn
    // it off (e.g. a data folder that may not be written). Load turns it on
    // again for a non-empty path.
    void SetSaveAllowed(bool allowed) { m_saveAllowed = allowed; }
    bool IsSaveAllowed() const { return m_saveAllowed; }
    // Saves first when save-on-close is set (the default) and a config
    // exists, then releases the config and the profile list.
    void Close();
    void SetSaveOnClose(bool save) { m_saveOnClose = save; }

    // Hands the volumes to the sound manager (anything with SetSoundVolume
    // and SetMusicVolume taking a float).
    template <class TSoundManager> void Apply(TSoundManager& sound) const
    {
        if (!m_pConfig)
            return;
        sound.SetSoundVolume(m_pConfig->GetGroup0Volume());
        sound.SetMusicVolume(m_pConfig->GetGroup1Volume());
    }

    // Null before Load and after Close.
    CStdGameConfigFile* GetConfigFile() const { return m_pConfig.get_raw(); }
    // Null as well when the config keeps no profiles.
    CStdGamePlayerProfiles* GetPlayerProfiles() const { return m_pProfiles.get_raw(); }
    const CString& GetPath() const { return m_path; }

private:
    void Create();
    void Release();
    // False (error set) when the file is still at path.
    bool SetAside(const CString& path, int& error) const;
    void ReportNotSaved(const char* what, const char* reason) const;

    IConfigFactory& m_factory;
    ref_ptr<CStdGameConfigFile> m_pConfig;
    ref_ptr<CStdGamePlayerProfiles> m_pProfiles;
    CString m_path;
    bool m_saveOnClose = true;
    bool m_saveAllowed = false;
};

} // namespace Engine
