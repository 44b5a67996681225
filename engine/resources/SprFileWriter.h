// Making .spr files: images become bitmaps whose packs are encoded by the
// image codecs under the bitmap's profile, frames and sprites are laid over
// them, and the document is written. Used by sprtool, the tests, the fuzz
// seeds and the benchmarks.
#pragma once

#include "engine/resources/BitmapIO.h"
#include "sdk/anim/SprFile.h"

#include <vector>

namespace Engine::Graphics {

class CSprFileWriter
{
public:
    // The first profile packs colours with the given type and alpha with
    // the given alpha type (PNG with alpha and no alpha pack by default).
    explicit CSprFileWriter(int32_t colorPackType = AnimSDK::CSprProfile::PackPngAlpha,
                            int32_t alphaPackType = AnimSDK::CSprProfile::AlphaNone);

    // A sprite with one frame per image: each image a bitmap of its own, or
    // with atlas all of them side by side in one bitmap.
    AnimSDK::CSprAnimation* AddSprite(const char* name, const std::vector<Resources::CBitmapIO::CImage>& frames,
                                      bool atlas = false);
    // A bitmap of the image, packed with the first profile; its index.
    int AddBitmap(const Resources::CBitmapIO::CImage& image);

    // Encodes every bitmap's packs under its profile. False (logged) when
    // an image cannot be packed that way (PVRTC cannot be written here).
    [[nodiscard]] static bool EncodePacks(AnimSDK::CAnimBitmap& bitmap, const Resources::CBitmapIO::CImage& image);
    // The whole file; empty when a pack could not be made.
    std::vector<uint8_t> Store();
    [[nodiscard]] bool Save(const char* path);

    AnimSDK::CSprFile& GetDocument() { return m_document; }
    AnimSDK::CSprProfile& GetProfile() { return *m_document.m_profiles.front(); }

private:
    AnimSDK::CSprFile m_document;
    std::vector<Resources::CBitmapIO::CImage> m_images; // one per bitmap
};

} // namespace Engine::Graphics
