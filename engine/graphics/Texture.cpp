/*
 * Builds and destroys the texture handle where CHardwareTexture is a complete type; the header
 * only forward-declares it.
 */
#include "engine/graphics/Texture.h"

#include "engine/graphics/HardwareTexture.h"

namespace Engine::Graphics {

CTexture::CTexture(CHardwareTexture* hardwareTexture, CTextureManager* manager, int width, int height)
    : m_hardwareTexture(hardwareTexture), m_manager(manager), m_width(width), m_height(height)
{}

CTexture::~CTexture() = default;

} // namespace Engine::Graphics
