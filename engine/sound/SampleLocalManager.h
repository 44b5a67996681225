// A sample set: the sounds one screen (or other owner) loads, released
// together when the set goes. Every load is counted once in the sound
// manager's sample table and matched by exactly one release.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/sound/Sample.h"

#include <cstdint>
#include <vector>

namespace Engine::Sound {

class CSoundManager;

class CSampleLocalManager : public CReferenced
{
public:
    explicit CSampleLocalManager(CSoundManager* soundManager) : m_pSoundManager(soundManager) {}
    ~CSampleLocalManager() override;
    CSampleLocalManager(const CSampleLocalManager&) = delete;
    CSampleLocalManager& operator=(const CSampleLocalManager&) = delete;

    // A sound effect (group 0) with its voice count; the flag changes nothing.
    // Null, and kept as null, when sound did not start.
    ref_ptr<CSample> LoadSample(const CString& name, int32_t voices, bool flag);
    // Music (group 1) with one streamed voice; the flag changes nothing.
    ref_ptr<CSample> LoadMusic(const CString& name, bool flag);
    ref_ptr<CSample> GetSample(const CString& name, int32_t voices) { return LoadSample(name, voices, true); }
    ref_ptr<CSample> GetMusic(const CString& name) { return LoadMusic(name, false); }

    // Gives back one load of a sample this set holds; others are ignored.
    // Giving back the set's last load of it stops its voices.
    void ReleaseSample(CSampleBase* sample);

    // One entry per load, repeats and nulls included.
    const std::vector<ref_ptr<CSampleBase>>& GetObjects() const { return m_objects; }
    // Each sample once, in the order of its first load.
    const std::vector<ref_ptr<CSampleBase>>& GetUniqueObjects() const { return m_uniqueObjects; }

private:
    ref_ptr<CSample> Keep(const ref_ptr<CSample>& sample);
    void ReleaseFromTable(CSampleBase* sample);

    CSoundManager* m_pSoundManager;
    std::vector<ref_ptr<CSampleBase>> m_objects;
    std::vector<ref_ptr<CSampleBase>> m_uniqueObjects;
};

} // namespace Engine::Sound
