/*
 * Finds samples by name, builds the missing ones through the active driver, and keeps the two
 * group volumes. CreateSample needs both SetDriver and Init to have run and gives null until then.
 * A volume change walks the sample table and has each voice of the group set its volume again,
 * under the driver's lock.
 */
#include "engine/sound/SoundManager.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/sound/Buffer.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SoundDriver.h"

#include <memory>

namespace Engine::Sound {

CSoundManager& CSoundManager::GetInstance()
{
    // Built on first use; its destructor runs among the exit-time routines.
    static CSoundManager s_instance;
    return s_instance;
}

CSoundManager::~CSoundManager() = default;

bool CSoundManager::Init()
{
    m_pSampleManager = new CSampleManager(this);
    return m_pSampleManager.IsValid();
}

void CSoundManager::ReleaseSampleManager()
{
    m_pSampleManager.Reset();
}

ref_ptr<CSample> CSoundManager::CreateSample(const CString& name, int32_t voices, int32_t group)
{
    if (m_pDriver == nullptr || !m_pSampleManager.IsValid())
        return nullptr;
    if (ref_ptr<CSampleBase> known = m_pSampleManager->FindSample(name)) {
        m_pSampleManager->AddSample(known);
        return dynamic_ref_cast<CSample>(known);
    }
    ref_ptr<CSample> sample = MakeSample(name, voices, group);
    // The table's lock is taken only for the entry, so the loading in MakeSample does not hold up
    // other users of the table.
    CCriticalSectionLock hold(m_pSampleManager->GetCriticalSection());
    m_pSampleManager->AddSample(sample);
    return sample;
}

ref_ptr<CSample> CSoundManager::MakeSample(const CString& name, int32_t voices, int32_t group)
{
    CLogSection block("CSoundManager::CreateSample(...)");
    std::unique_ptr<CSampleImpl> impl(m_pDriver->CreateSampleImpl());
    if (!impl)
        throw CException("CSoundManager::CreateSample(...) : FAILED");
    impl->Load(name);
    CSampleImpl* driverSide = impl.get();
    // The sample takes over the implementation here; driverSide stays usable because sample keeps
    // it alive. If CreateVoices fails, the throw releases the sample, and the implementation with
    // it.
    ref_ptr<CSample> sample = new CSample(name, std::move(impl));
    if (!driverSide->CreateVoices(voices, group))
        throw CException("CSoundManager::CreateSample(...) : FAILED");
    driverSide->CreateDeviceBuffers();
    return sample;
}

void CSoundManager::SetGroupVolume(int32_t group, float volume)
{
    if (group < 0 || group >= kGroupCount || m_groupVolume[group] == volume)
        return;
    // The driver's worker applies volumes too, reading the same fields.
    if (m_pDriver != nullptr)
        m_pDriver->Lock();
    // Stored before the walk, since the voices read the new value back through GetGroupVolume.
    m_groupVolume[group] = volume;
    ReapplyGroupVolume(group);
    if (m_pDriver != nullptr)
        m_pDriver->Unlock();
}

// Voices read it on the driver's worker, under the driver's lock.
float CSoundManager::GetGroupVolume(int32_t group) const
{
    return group >= 0 && group < kGroupCount ? m_groupVolume[group] : 0.0f;
}

void CSoundManager::ReapplyGroupVolume(int32_t group)
{
    if (!m_pSampleManager.IsValid())
        return;
    for (int i = 0; i < m_pSampleManager->GetSampleCount(); ++i) {
        ref_ptr<CSampleBase> sample = m_pSampleManager->GetObjectAt(i);
        CSampleImpl* impl = sample ? sample->GetImpl() : nullptr;
        if (impl == nullptr || impl->GetGroup() != group)
            continue;
        for (int32_t v = 0; v < impl->GetBufferCount(); ++v) {
            // The voice gets its own unchanged volume again; the call is there to make it pick up
            // the group's new one.
            if (CBuffer* voice = impl->GetBuffer(v))
                voice->SetVolume(voice->GetPlayParams().m_Volume);
        }
    }
}

} // namespace Engine::Sound
