// The table of loaded samples: one shared sample per name, counted per load.
// Names are keys with every backslash turned into a forward slash, so
// "ogg\fx\a.ogg" and "ogg/fx/a.ogg" are one sample. Main thread only; the
// critical section guards entering and releasing entries.
#pragma once

#include "engine/core/CriticalSection.h"
#include "engine/core/DelayedLoader.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/sound/SampleBase.h"

#include <map>

namespace Engine::Sound {

class CSoundManager;

class CSampleManager : public CReferenced
{
public:
    explicit CSampleManager(CSoundManager* soundManager) : m_pSoundManager(soundManager) {}

    ref_ptr<CSampleBase> FindSample(const CString& name) const;
    // Counts one more load of the sample's name (entering it when new).
    void AddSample(CSampleBase* sample);
    // Counts one load less; the last one drops the table's reference. A null
    // sample or an unknown name does nothing.
    void ReleaseSample(CSampleBase* sample);

    int GetSampleCount() const { return static_cast<int>(m_samples.size()); }
    // The entries in name order; null outside 0..count - 1.
    ref_ptr<CSampleBase> GetObjectAt(int index) const;

    // For the application's delayed loading; it has no steps.
    ref_ptr<IDelayedLoader> CreateDelayedLoader();

    CCriticalSection& GetCriticalSection() { return m_lock; }
    CSoundManager* GetSoundManager() const { return m_pSoundManager; }

    static CString NormalizeName(const CString& name);

private:
    struct SEntry
    {
        int count = 0;
        ref_ptr<CSampleBase> sample;
    };

    CSoundManager* m_pSoundManager; // the owner
    CCriticalSection m_lock;
    std::map<CString, SEntry> m_samples;
};

} // namespace Engine::Sound
