// The engine's sprite-library document: its bitmaps point back to the
// engine's bitmap entries, and its packs decode through the image codecs.
#pragma once

#include "sdk/anim/SprFile.h"

namespace Engine::Graphics {

class CSprFileBitmapEntry;

class CAnimSDKBitmap : public AnimSDK::CAnimBitmap
{
public:
    using AnimSDK::CAnimBitmap::CAnimBitmap;
    CSprFileBitmapEntry* m_entry = nullptr;
};

class CAnimSDKSprFile : public AnimSDK::CSprFile
{
public:
    AnimSDK::CAnimBitmap* CreateBitmap() override;
    bool DecodePack(const uint8_t* data, int32_t size, bool alphaOnly, int32_t& width, int32_t& height,
                    std::vector<uint32_t>& pixels) override;
};

} // namespace Engine::Graphics
