/*
 * Pairs device formats with the engine's pixel descriptors in one constant table, which is handed
 * out whole or searched by format. The search is linear over a handful of entries.
 */
#include "engine/graphics/d3d8/D3D8PixelFormats.h"

#include <iterator>

namespace Engine::Graphics::D3D8 {

namespace {

// The order matters to callers that walk the table, so a new entry's place is a choice of
// preference.
const SD3DPixelFormat kTextureFormats[] = {
    {D3DFMT_DXT1, PixelFormatDXT1},
    {D3DFMT_DXT2, PixelFormatDXT2},
    {D3DFMT_DXT3, PixelFormatDXT3},
    {D3DFMT_DXT4, PixelFormatDXT4},
    {D3DFMT_DXT5, PixelFormatDXT5},
    {D3DFMT_A4R4G4B4, CPixelFormat::FromMasks(0x0F00, 0x00F0, 0x000F, 0xF000, 16)},
    {D3DFMT_A8R8G8B8, PixelFormatA8R8G8B8},
    {D3DFMT_X8R8G8B8, CPixelFormat::FromMasks(0x00FF0000, 0x0000FF00, 0x000000FF, 0, 32)},
    {D3DFMT_R8G8B8, PixelFormatR8G8B8},
    {D3DFMT_R5G6B5, PixelFormatR5G6B5},
    {D3DFMT_A1R5G5B5, CPixelFormat::FromMasks(0x7C00, 0x03E0, 0x001F, 0x8000, 16)},
};

} // namespace

const SD3DPixelFormat* GetTextureFormatTable(size_t& count)
{
    count = std::size(kTextureFormats);
    return kTextureFormats;
}

bool GetPixelFormat(D3DFORMAT format, CPixelFormat& pixels)
{
    // Answered apart from the table, so this format can be described without being offered for
    // textures. Its top bit is unused, hence the alpha mask of 0.
    if (format == D3DFMT_X1R5G5B5) {
        pixels = CPixelFormat::FromMasks(0x7C00, 0x03E0, 0x001F, 0, 16);
        return true;
    }
    for (const SD3DPixelFormat& entry : kTextureFormats)
        if (entry.format == format) {
            pixels = entry.pixels;
            return true;
        }
    return false;
}

} // namespace Engine::Graphics::D3D8
