// The device's texture and surface formats as the engine's pixel-format
// descriptors, shared by the renderer (which offers them in this order) and
// the translation of the device interface (which converts and uploads them).
#pragma once

#include "engine/graphics/PixelFormat.h"
#include "engine/graphics/d3d8/D3D8Types.h"

#include <cstddef>

namespace Engine::Graphics::D3D8 {

struct SD3DPixelFormat
{
    D3DFORMAT format;
    CPixelFormat pixels;
};

// The eleven texture formats in the renderer's order: the five DXT ones,
// A4R4G4B4, A8R8G8B8, X8R8G8B8, R8G8B8, R5G6B5, A1R5G5B5.
const SD3DPixelFormat* GetTextureFormatTable(size_t& count);

// The descriptor of a colour format (the texture formats and X1R5G5B5);
// false for depth, index and unknown formats.
bool GetPixelFormat(D3DFORMAT format, CPixelFormat& pixels);

} // namespace Engine::Graphics::D3D8
