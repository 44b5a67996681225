/*
 * Chains several loaders into one run of numbered steps, skipping null loaders on entry.
 */
#include "engine/core/DelayedLoader.h"

namespace Engine {

void CDelayedLoaders::Add(const ref_ptr<IDelayedLoader>& loader)
{
    if (loader)
        m_loaders.push_back(loader);
}

int CDelayedLoaders::GetStepCount() const
{
    int total = 0;
    for (const auto& loader : m_loaders)
        total += loader->GetStepCount();
    return total;
}

void CDelayedLoaders::LoadStep(int step)
{
    int start = 0;
    for (const auto& loader : m_loaders) {
        const int count = loader->GetStepCount();
        // With counts 3 and 2, step 4 becomes step 1 of the second loader; a step outside the
        // total loads nothing.
        if (step >= start && step < start + count) {
            loader->LoadStep(step - start);
            return;
        }
        start += count;
    }
}

} // namespace Engine
