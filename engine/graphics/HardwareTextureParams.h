// How a device texture is made from a bitmap; the texture manager fills it.
#pragma once

#include "engine/core/RefPtr.h"

#include <cstdint>

namespace Engine::Graphics {

class CBitmap;

struct SHardwareTextureParams
{
    ref_ptr<CBitmap> bitmap; // the source pixels
    uint8_t mipMaps = 0;
    uint8_t discardPixelsAfterUpload = 1;
    int minAlphaBits = -1; // -1 means 8
    int colorDither = 1; // handed to the pixel converter: 0 none, 1 the 4 x 4 matrix
    int alphaDither = 0;
};

} // namespace Engine::Graphics
