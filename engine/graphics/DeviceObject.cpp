/*
 * Keeps a device object on its renderer's list from construction to destruction; a null renderer
 * is accepted and skips both steps.
 */
#include "engine/graphics/DeviceObject.h"

#include "engine/graphics/Graphics.h"

namespace Engine::Graphics {

CDeviceObject::CDeviceObject(CGraphics* graphics) : m_graphics(graphics)
{
    if (m_graphics)
        m_graphics->RegisterDeviceObject(this);
}

CDeviceObject::~CDeviceObject()
{
    if (m_graphics)
        m_graphics->UnregisterDeviceObject(this);
}

} // namespace Engine::Graphics
