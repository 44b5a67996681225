// Resources that load in steps, one per loading frame, and the list that
// runs several of them as one numbered sequence of steps.
#pragma once

#include "engine/core/RefPtr.h"

#include <vector>

namespace Engine {

class IDelayedLoader : public CReferenced
{
public:
    virtual void Prepare() = 0;
    virtual int GetStepCount() = 0;
    virtual void LoadStep(int step) = 0;
    virtual void Finish() = 0;
};

// Global step N belongs to the first loader whose range of steps holds it;
// the counts are asked again on every call, since a step may add work.
class CDelayedLoaders : public CReferenced
{
public:
    void Add(const ref_ptr<IDelayedLoader>& loader);
    const std::vector<ref_ptr<IDelayedLoader>>& GetLoaders() const { return m_loaders; }
    int GetStepCount() const;
    void LoadStep(int step);

private:
    std::vector<ref_ptr<IDelayedLoader>> m_loaders;
};

} // namespace Engine
