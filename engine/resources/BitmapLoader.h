// Loading bitmaps through the image codecs. These are the bitmap's load and
// alpha load; they live here rather than on CBitmap because the codecs sit
// one layer above the graphics module that holds CBitmap.
#pragma once

#include "engine/graphics/Bitmap.h"
#include "engine/resources/BitmapIO.h"

namespace Engine::Resources {

class CBitmapLoader
{
public:
    // Decodes the file with every option off (colour images decoded, DXT and
    // PVRTC data kept compressed). On success the bitmap takes the pixels,
    // size and format; on failure it is left as it was.
    [[nodiscard]] static bool Load(Graphics::CBitmap& bitmap, CBitmapIO::CFile& file);
    // A sprite bitmap's separate alpha image: a JPEG or greyscale PNG of the
    // same size supplies the alpha channel only; other images replace the
    // pixels, DDS and PVR decoded to 32 bits. On failure the colour pixels
    // stay as they were, the reason is logged, and the result is false.
    [[nodiscard]] static bool LoadAlpha(Graphics::CBitmap& bitmap, CBitmapIO::CFile& file);
};

} // namespace Engine::Resources
