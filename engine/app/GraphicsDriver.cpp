/*
 * Builds the list of renderers that start-up tries from first to last, each entry pairing its
 * names with the function that makes it.
 */
#include "engine/app/GraphicsDriver.h"

#include "engine/graphics/d3d8/Direct3DDriver.h"
#include "engine/graphics/ogl/Direct3D8_OGL.h"
#include "engine/graphics/ogl/OpenGLDriver.h"
#include "engine/graphics/sftw/SoftwareDriver.h"

namespace Engine {

GraphicsDriverTable CreateDefaultGraphicsDrivers()
{
    // The Direct3D 8 renderer draws through the device interface translated
    // onto OpenGL, offered as the "d3d8.dll" layer.
    Graphics::RegisterDirect3DLayer_OGL();
    // The size must match the entries assigned below: a slot left over would keep an empty
    // factory, and calling that throws.
    GraphicsDriverTable table(3);
    table[0] = {Graphics::kDirect3DDriverId,
                Graphics::kDirect3DDriverShortName,
                Graphics::kDirect3DDriverLongName,
                Graphics::CreateGraphics_D3D8,
                true,
                true};
    table[1] = {Graphics::kOpenGLDriverId,
                Graphics::kOpenGLDriverShortName,
                Graphics::kOpenGLDriverLongName,
                Graphics::CreateGraphics_OGL,
                true,
                true};
    // With the hardware flag false, this entry is still tried after a driver has reported too
    // little video memory.
    table[2] = {Graphics::kSoftwareDriverId,
                Graphics::kSoftwareDriverShortName,
                Graphics::kSoftwareDriverLongName,
                Graphics::CreateGraphics_SFTW,
                false,
                true};
    return table;
}

} // namespace Engine
