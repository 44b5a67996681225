// The engine's particle holder: created with the renderer at start-up, it
// owns the particle library, the device adapter that binds the library to
// the renderer, the particle texture set and the shared effect files. The
// graphics start-up then calls InitDevice. At shutdown the application
// releases the files' device objects first, then destroys the holder, which
// shuts the library's device down before the adapter goes.
#pragma once

#include "engine/particles/LumoFileManager.h"
#include "particles/LumoImageCodec.h"

#include <memory>

namespace Engine::Graphics {
class CGraphics;
class CTextureSet;
} // namespace Engine::Graphics

namespace LumoParticles {
class ILumoParticleLibrary;
}

namespace Engine::Particles {

class CLumoGraphics_Engine;

class CParticleSystem
{
public:
    static constexpr int kMaxParticles = 512;

    // Without a renderer there is no device adapter (tools, tests). The
    // decoder reads the effect files' shape frames (the engine's codecs,
    // which live above this module); without one they draw untextured.
    explicit CParticleSystem(Graphics::CGraphics* graphics, LumoParticles::ImageDecoder decoder = nullptr);
    ~CParticleSystem();
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    // Binds the library to the device adapter (its shared vertex buffer).
    void InitDevice();

    CLumoFileManager& GetFileManager() { return m_fileManager; }
    Graphics::CGraphics* GetGraphics() const { return m_graphics; }
    LumoParticles::ILumoParticleLibrary* GetLibrary() const { return m_library.get(); }
    CLumoGraphics_Engine* GetDevice() const { return m_device.get(); }
    Graphics::CTextureSet* GetTextureSet() const { return m_textures.get(); }

private:
    Graphics::CGraphics* m_graphics;
    CLumoFileManager m_fileManager;
    std::unique_ptr<LumoParticles::ILumoParticleLibrary> m_library;
    std::unique_ptr<Graphics::CTextureSet> m_textures;
    std::unique_ptr<CLumoGraphics_Engine> m_device;
    bool m_deviceReady = false;
};

} // namespace Engine::Particles
