#include "engine/sound/SampleLocalManager.h"

#include "engine/sound/Buffer.h"
#include "engine/sound/SampleListener.h"
#include "engine/sound/SoundManager.h"

#include <algorithm>

namespace Engine::Sound {

namespace {

using SampleList = std::vector<ref_ptr<CSampleBase>>;

SampleList::iterator FindIn(SampleList& list, const CSampleBase* sample)
{
    return std::find_if(list.begin(), list.end(),
                        [sample](const ref_ptr<CSampleBase>& entry) { return entry.get_raw() == sample; });
}

} // namespace

CSampleLocalManager::~CSampleLocalManager()
{
    for (const ref_ptr<CSampleBase>& sample : m_objects)
        ReleaseFromTable(sample.get_raw());
    m_objects.clear();
    m_uniqueObjects.clear();
}

ref_ptr<CSample> CSampleLocalManager::LoadSample(const CString& name, int32_t voices, bool /*flag*/)
{
    return Keep(m_pSoundManager->CreateSample(name, voices, CSampleImpl::GROUP_SOUND));
}

ref_ptr<CSample> CSampleLocalManager::LoadMusic(const CString& name, bool /*flag*/)
{
    return Keep(m_pSoundManager->CreateSample(name, 0, CSampleImpl::GROUP_MUSIC));
}

ref_ptr<CSample> CSampleLocalManager::Keep(const ref_ptr<CSample>& sample)
{
    if (FindIn(m_objects, sample.get_raw()) == m_objects.end())
        m_uniqueObjects.push_back(sample);
    m_objects.push_back(sample);
    return sample;
}

// Releasing a sample this set never loaded would take a load away from
// another set, and the table could drop a sample still in use.
void CSampleLocalManager::ReleaseSample(CSampleBase* sample)
{
    auto it = FindIn(m_objects, sample);
    if (sample == nullptr || it == m_objects.end())
        return;
    ref_ptr<CSampleBase> hold = *it;
    ReleaseFromTable(sample);
    m_objects.erase(it);
    if (FindIn(m_objects, sample) != m_objects.end())
        return;
    m_uniqueObjects.erase(FindIn(m_uniqueObjects, sample));
    if (ISampleListener* listener = GetSampleListener())
        listener->OnSampleStopped(sample->GetName());
    // The set's last load of it: whoever still holds the sample, this owner's
    // sound ends here.
    if (CSampleImpl* impl = sample->GetImpl()) {
        for (int32_t v = 0; v < impl->GetBufferCount(); ++v) {
            if (CBuffer* voice = impl->GetBuffer(v))
                voice->Stop();
        }
    }
}

void CSampleLocalManager::ReleaseFromTable(CSampleBase* sample)
{
    if (const ref_ptr<CSampleManager>& table = m_pSoundManager->GetSampleManager())
        table->ReleaseSample(sample);
}

} // namespace Engine::Sound
