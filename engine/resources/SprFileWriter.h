// Making .spr files: images become bitmaps whose packs are encoded by the
// image codecs under the bitmap's profile, frames and sprites are laid over
// them, and the document is written. Used by sprtool, the tests, the fuzz
// seeds and the benchmarks.
#pragma once

#include "engine/resources/BitmapIO.h"
#include "engine/resources/SprPacker.h"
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
    // A sprite whose frames are laid out, with those of every other sprite
    // added this way, in square power-of-two bitmaps (SprPacker.h) when the
    // file is stored: its frames get their pieces then. mayCut false keeps
    // each frame in one piece unless it is larger than the largest bitmap.
    AnimSDK::CSprAnimation* AddPackedSprite(const char* name, std::vector<Resources::CBitmapIO::CImage> frames,
                                            bool mayCut = true);
    void SetPackOptions(const SSprPackOptions& options) { m_packOptions = options; }
    // Lays out the frames of the packed sprites added so far (Store does it).
    void PackSprites();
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
    struct SPendingFrame
    {
        AnimSDK::CSprAnimFrame* frame;
        Resources::CBitmapIO::CImage image;
        bool mayCut;
    };
    std::vector<SPendingFrame> m_pending; // frames of packed sprites without pieces yet
    SSprPackOptions m_packOptions;
};

} // namespace Engine::Graphics
