// The sample manager's part in the application's delayed loading. Samples
// are fully prepared when they are created, so it has no steps.
#pragma once

#include "engine/core/DelayedLoader.h"

namespace Engine::Sound {

class CSampleManager;

class CSampleDelayedLoader : public IDelayedLoader
{
public:
    explicit CSampleDelayedLoader(CSampleManager* manager) : m_pManager(manager) {}

    void Prepare() override {}
    int GetStepCount() override { return 0; }
    void LoadStep(int /*step*/) override {}
    void Finish() override {}

    CSampleManager* GetManager() const { return m_pManager; }

private:
    CSampleManager* m_pManager;
};

} // namespace Engine::Sound
