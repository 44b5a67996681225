// The common base of device textures: sprite textures and render targets.
#pragma once

#include "engine/graphics/DeviceObject.h"

namespace Engine::Graphics {

class CBaseHardwareTexture : public CDeviceObject
{
public:
    using CDeviceObject::CDeviceObject;
};

} // namespace Engine::Graphics
