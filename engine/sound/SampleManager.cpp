/*
 * Counts loads per normalized name in a map. Adding and releasing change it under the lock;
 * lookups read without it. A name's entry lasts until its releases match its adds.
 */
#include "engine/sound/SampleManager.h"

#include "engine/sound/SampleDelayedLoader.h"

#include <iterator>

namespace Engine::Sound {

CString CSampleManager::NormalizeName(const CString& name)
{
    CString key = name;
    key.Replace("\\", "/");
    return key;
}

ref_ptr<CSampleBase> CSampleManager::FindSample(const CString& name) const
{
    auto it = m_samples.find(NormalizeName(name));
    return it != m_samples.end() ? it->second.sample : nullptr;
}

void CSampleManager::AddSample(CSampleBase* sample)
{
    if (sample == nullptr)
        return;
    CCriticalSectionLock hold(m_lock);
    SEntry& entry = m_samples[NormalizeName(sample->GetName())];
    ++entry.count;
    // Another sample of the same name replaces the held one; the count carries on.
    entry.sample = sample;
}

void CSampleManager::ReleaseSample(CSampleBase* sample)
{
    if (sample == nullptr)
        return;
    CCriticalSectionLock hold(m_lock);
    auto it = m_samples.find(NormalizeName(sample->GetName()));
    if (it == m_samples.end())
        return;
    // After two adds, the first release leaves 1; the second erases the entry.
    if (--it->second.count <= 0)
        m_samples.erase(it);
}

ref_ptr<IDelayedLoader> CSampleManager::CreateDelayedLoader()
{
    return new CSampleDelayedLoader(this);
}

ref_ptr<CSampleBase> CSampleManager::GetObjectAt(int index) const
{
    if (index < 0 || index >= GetSampleCount())
        return nullptr;
    // Map iterators step singly, so the cost grows with index.
    return std::next(m_samples.begin(), index)->second.sample;
}

} // namespace Engine::Sound
