#include "engine/particles/ParticleSystem.h"

namespace Engine::Particles {

void CLumoFileManager::DestroyDeviceObjects() {}

CParticleSystem::CParticleSystem(Graphics::CGraphics* graphics) : m_graphics(graphics) {}

CParticleSystem::~CParticleSystem() = default;

} // namespace Engine::Particles
