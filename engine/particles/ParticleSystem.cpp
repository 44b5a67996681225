/*
 * Builds the particle library and, when there is a renderer, its texture set and device adapter,
 * then takes them down in the reverse order of dependence.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/graphics/TextureSet.h"
#include "engine/particles/LumoGraphicsEngine.h"
#include "particles/LumoLibrary.h"

namespace Engine::Particles {

CParticleSystem::CParticleSystem(Graphics::CGraphics* graphics, LumoParticles::ImageDecoder decoder)
    : m_graphics(graphics), m_fileManager(this)
{
    m_library = LumoParticles::MakeParticleLibrary(kMaxParticles, decoder);
    if (graphics) {
        m_textures = std::make_unique<Graphics::CTextureSet>(graphics);
        m_device = std::make_unique<CLumoGraphics_Engine>(graphics, m_textures.get());
    }
}

CParticleSystem::~CParticleSystem()
{
    m_fileManager.DestroyDeviceObjects();
    if (m_deviceReady)
        m_library->DoneDevice();
    // The library goes before the adapter it was bound to, and the adapter before the texture set
    // it points to.
    m_library.reset();
    m_device.reset();
    if (m_textures)
        m_textures->ReleaseAll();
    m_textures.reset();
}

void CParticleSystem::InitDevice()
{
    if (!m_device)
        return;
    m_library->InitDevice(m_device.get());
    m_deviceReady = true;
}

} // namespace Engine::Particles
