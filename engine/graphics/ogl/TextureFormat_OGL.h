// A texture format the OpenGL driver takes: the engine's pixel-format
// descriptor with the three enums of its upload.
#pragma once

#include "engine/graphics/TextureFormat.h"

namespace Engine::Graphics {

class CTextureFormat_OGL : public CTextureFormat
{
public:
    // A plain format from its channel masks.
    CTextureFormat_OGL(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, int bitsPerPixel,
                       int externalFormat, int internalFormat, int type)
        : CTextureFormat(red, green, blue, alpha, bitsPerPixel), m_bitsPerPixel(bitsPerPixel),
          m_externalFormat(externalFormat), m_internalFormat(internalFormat), m_type(type)
    {}
    // A block-compressed format (DXT1, 3 or 5).
    CTextureFormat_OGL(const CPixelFormat& compressed, int bitsPerPixel, int externalFormat, int internalFormat)
        : CTextureFormat(compressed), m_bitsPerPixel(bitsPerPixel), m_externalFormat(externalFormat),
          m_internalFormat(internalFormat)
    {}

    int GetBitsPerPixel() const { return m_bitsPerPixel; }
    bool IsCompressed() const { return !GetPixelFormat().IsPlain(); }
    int GetExternalFormat() const { return m_externalFormat; }
    int GetInternalFormat() const { return m_internalFormat; }
    int GetType() const { return m_type; } // -1 for compressed formats

private:
    int m_bitsPerPixel;
    int m_externalFormat = -1;
    int m_internalFormat = -1;
    int m_type = -1;
};

// The driver's formats in their fixed order: nine plain ones, with the three
// DXT formats after the fourth when compression is available.
void RegisterTextureFormats_OGL(TextureFormatList& formats, bool compression);

// How pixels of a format are handed to the driver as they are (the three
// enums of glTexImage2D; compressed ones go through glCompressedTexImage2D).
struct SGLUpload
{
    int externalFormat = -1;
    int internalFormat = -1;
    int type = -1;
    bool compressed = false;
};
// False when no upload takes the format unconverted.
bool FindGLUpload(const CPixelFormat& format, SGLUpload& upload);

} // namespace Engine::Graphics
