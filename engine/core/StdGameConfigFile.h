// The engine's standard config contents: the video flags, the two sound
// volumes, a counter, and the player profile list.
//
// Body layout: u32 file ID, u32 version, full screen, second flag and 32-bit
// colour (one byte each), sound and music volume (floats), the counter's
// 12-byte field (i32 counter, 8 reserved zero bytes), then the profile list
// when the config has one.
#pragma once

#include "engine/core/ConfigFile.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StdGamePlayerProfiles.h"

#include <cstdint>

namespace Engine {

class CStdGameConfigFile : public CConfigFile
{
public:
    // The engine's own config: the application frame's default.
    static constexpr uint32_t kDefaultFileID = 0xFDFDFDFDu;
    static constexpr uint32_t kDefaultVersion = 0x10000u;

    CStdGameConfigFile(uint32_t fileID, uint32_t version) : CConfigFile(fileID, version) {}

    bool IsFullScreen() const { return m_fullScreen; }
    void SetFullScreen(bool fullScreen) { m_fullScreen = fullScreen; }
    // Stored and loaded, not interpreted by the engine.
    bool GetSecondFlag() const { return m_secondFlag; }
    void SetSecondFlag(bool flag) { m_secondFlag = flag; }
    // 24 colour bits when set, else 16.
    bool Is32BitColor() const { return m_32BitColor; }
    void Set32BitColor(bool on) { m_32BitColor = on; }

    // Group 0 is sound effects, group 1 music; 0..1.
    float GetGroup0Volume() const { return m_soundVolume; }
    float GetGroup1Volume() const { return m_musicVolume; }
    void SetGroup0Volume(float volume) { m_soundVolume = volume; }
    void SetGroup1Volume(float volume) { m_musicVolume = volume; }

    // Stored and loaded, not interpreted by the engine.
    int32_t GetCounter() const { return m_counter; }
    void SetCounter(int32_t counter) { m_counter = counter; }

    // When set (the default) the application gives this config a profile list.
    bool HasProfiles() const { return m_hasProfiles; }
    void SetHasProfiles(bool hasProfiles) { m_hasProfiles = hasProfiles; }
    CStdGamePlayerProfiles* GetPlayerProfiles() const { return m_pProfiles.get_raw(); }
    void SetPlayerProfiles(CStdGamePlayerProfiles* profiles) { m_pProfiles = profiles; }

    bool Serialize(CArchive& archive, uint32_t version) override;

private:
    void StoreBody(CArchive& archive, uint32_t version);
    bool LoadBody(CArchive& archive, uint32_t version);

    bool m_fullScreen = true;
    bool m_secondFlag = false;
    bool m_32BitColor = false;
    float m_soundVolume = 0.5f;
    float m_musicVolume = 0.5f;
    int32_t m_counter = 0;
    bool m_hasProfiles = true;
    ref_ptr<CStdGamePlayerProfiles> m_pProfiles;
};

} // namespace Engine
