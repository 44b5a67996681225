// The process-wide sound manager: the game's entry point to sound. It holds
// the active driver (chosen and owned by the application's start-up), the
// sample table, and the volumes of the two groups, sound effects (0) and
// music (1), which device voices read through their driver.
//
// The singleton lives in static storage and is destroyed at process exit,
// releasing the sample table; it is never handed to a ref_ptr.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/sound/SampleManager.h"

#include <cstdint>

namespace Engine::Sound {

class CSample;
class CSoundDriver;

class CSoundManager : public CReferenced
{
public:
    static constexpr int32_t kGroupCount = 2;

    static CSoundManager& GetInstance();

    CSoundManager() = default;
    ~CSoundManager() override;
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Makes a new sample table, replacing any previous one; true when it exists.
    bool Init();
    // Drops the sample table at shutdown, before the driver's Done.
    void ReleaseSampleManager();
    const ref_ptr<CSampleManager>& GetSampleManager() const { return m_pSampleManager; }

    // The started driver, or null when sound did not start. Not owned.
    void SetDriver(CSoundDriver* driver) { m_pDriver = driver; }
    CSoundDriver* GetDriver() const { return m_pDriver; }

    // The shared sample of a name, made on first use. voices 0 asks for one
    // streamed voice; group is 0 (effects) or 1 (music). Null without a
    // driver or a sample table. Throws CException when the voices cannot be
    // made; the sample is then not entered.
    ref_ptr<CSample> CreateSample(const CString& name, int32_t voices, int32_t group);

    // A change re-applies the volume of every voice of the group's samples,
    // under the driver's lock; setting the value a group already has touches
    // nothing. Other groups are ignored.
    void SetGroupVolume(int32_t group, float volume);
    // 0 for a group that does not exist.
    float GetGroupVolume(int32_t group) const;
    void SetSoundVolume(float volume) { SetGroupVolume(0, volume); }
    void SetMusicVolume(float volume) { SetGroupVolume(1, volume); }

private:
    ref_ptr<CSample> MakeSample(const CString& name, int32_t voices, int32_t group);
    void ReapplyGroupVolume(int32_t group);

    CSoundDriver* m_pDriver = nullptr;
    ref_ptr<CSampleManager> m_pSampleManager;
    float m_groupVolume[kGroupCount] = {1.0f, 1.0f};
};

} // namespace Engine::Sound
