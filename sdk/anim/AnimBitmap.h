// A bitmap of a sprite library: where its packed images lie in the file,
// its profile, and (once loaded by the library's own loader) its pixels.
#pragma once

#include "engine/core/AbstractFile.h"

#include <cstdint>
#include <vector>

namespace AnimSDK {

class CSprFile;
class CSprProfile;

class CAnimBitmap
{
public:
    explicit CAnimBitmap(CSprFile* owner) : m_owner(owner) {}
    virtual void OnChanged() {}
    virtual ~CAnimBitmap() = default;
    CAnimBitmap(const CAnimBitmap&) = delete;
    CAnimBitmap& operator=(const CAnimBitmap&) = delete;

    // width x height zeroed pixels. Throws CException
    // "CAnimBitmap::Create() : Can't allocate %d bytes!" when the size is
    // negative or too large or memory runs out.
    void Create(int32_t width, int32_t height);
    // The library's own image loader: decodes the colour pack (and the
    // alpha pack into its alpha) from the stream through the document's
    // pack decoder. A failing alpha pack keeps the colour image, logged.
    void LoadImageFromSprFile(Engine::CAbstractFile& stream);
    void FreePixels();

    CSprFile* GetOwner() const { return m_owner; }

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_pixels; // RGBA bytes (red first), empty when none
    int32_t m_ImagePackSize = -1;
    int32_t m_alphaPackSize = -1;
    int32_t m_imagePackOffset = -1; // absolute file positions
    int32_t m_alphaPackOffset = -1;
    CSprProfile* m_profile = nullptr;
    // The packs written when the document is stored (made by the engine's
    // writer from the image and the profile).
    std::vector<uint8_t> m_colorPack;
    std::vector<uint8_t> m_alphaPack;

private:
    CSprFile* m_owner;
};

} // namespace AnimSDK
