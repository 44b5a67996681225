// The engine's particle holder: created with the renderer at start-up, it
// binds the particle library to the renderer and shares loaded effect files
// by name. At shutdown the application releases the files' device objects
// first, then destroys the holder.
#pragma once

#include <memory>

namespace Engine::Graphics {
class CGraphics;
}

namespace Engine::Particles {

// The process-wide manager of loaded effect files.
class CLumoFileManager
{
public:
    // Releases the device objects of every loaded file, before the renderer
    // and the library go.
    void DestroyDeviceObjects();
};

class CParticleSystem
{
public:
    static constexpr int kMaxParticles = 512;

    explicit CParticleSystem(Graphics::CGraphics* graphics);
    ~CParticleSystem();
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    CLumoFileManager& GetFileManager() { return m_fileManager; }
    Graphics::CGraphics* GetGraphics() const { return m_graphics; }

private:
    Graphics::CGraphics* m_graphics;
    CLumoFileManager m_fileManager;
};

} // namespace Engine::Particles
