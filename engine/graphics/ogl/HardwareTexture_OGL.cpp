#include "engine/graphics/ogl/HardwareTexture_OGL.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/BitmapResampler.h"
#include "engine/graphics/PixelConversion.h"
#include "engine/graphics/TextureOpacity.h"
#include "engine/graphics/ogl/Graphics_OGL.h"
#include "engine/graphics/ogl/TextureFormat_OGL.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Engine::Graphics {

CHardwareTexture_OGL::CHardwareTexture_OGL(CGraphics_OGL* graphics) : CHardwareTexture(graphics) {}

CHardwareTexture_OGL::~CHardwareTexture_OGL()
{
    CHardwareTexture_OGL::ReleaseResources();
}

bool CHardwareTexture_OGL::SetParameters(const SHardwareTextureParams& params)
{
    m_params = params;
    if (!m_params.bitmap)
        return false;
    Restore();
    return m_name >= 0;
}

void CHardwareTexture_OGL::ReleaseResources()
{
    // The context takes its textures with it when it goes first.
    if (m_name >= 0 && GetGraphics() && GetGraphics()->IsCreated()) {
        const GLuint name = GLuint(m_name);
        glDeleteTextures(1, &name);
    }
    m_name = -1;
    SetOpacity(nullptr); // the device holds no texels of it now
}

void CHardwareTexture_OGL::Restore()
{
    if (m_name >= 0 || !GetGraphics())
        return;
    GLuint name = 0;
    glGenTextures(1, &name);
    m_name = int(name);
    glBindTexture(GL_TEXTURE_2D, name);
    try {
        Upload();
    } catch (...) {
        ReleaseResources();
        throw;
    }
    DiscardPixels();
}

void CHardwareTexture_OGL::Update()
{
    // A discarded source has nothing to give: the texture keeps its image.
    if (!m_params.bitmap || m_params.bitmap->IsEmpty() || !GetGraphics())
        return;
    if (m_name < 0) {
        Restore();
        return;
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(m_name));
    Upload();
    DiscardPixels();
}

void CHardwareTexture_OGL::DiscardPixels()
{
    if (m_params.discardPixelsAfterUpload && m_params.bitmap)
        m_params.bitmap->Clear();
}

void CHardwareTexture_OGL::Upload()
{
    const CBitmap* bitmap = m_params.bitmap.get_raw();
    const bool havePixels = bitmap && !bitmap->IsEmpty();
    if (havePixels) {
        m_sourceWidth = bitmap->GetWidth();
        m_sourceHeight = bitmap->GetHeight();
        m_sourceFormat = bitmap->GetFormat();
    }
    m_textureWidth = NextPowerOfTwo(m_sourceWidth);
    m_textureHeight = NextPowerOfTwo(m_sourceHeight);
    if (!havePixels) {
        // Released with its pixels discarded: storage only, filled again by
        // Update once the owner reloads the bitmap.
        UploadLevel(nullptr, 0,
                    m_textureWidth != m_sourceWidth || m_textureHeight != m_sourceHeight ? PixelFormatA8B8G8R8
                                                                                         : m_sourceFormat);
        return;
    }
    CBitmapResampler resampled;
    const SUploadPixels source = FitBitmap(*bitmap, m_textureWidth, m_textureHeight, resampled);
    if (source.format.IsPlain() && m_params.mipMaps)
        UploadMipMaps(source.pixels, source.size, source.format);
    else
        UploadLevel(source.pixels, source.size, source.format);
}

void CHardwareTexture_OGL::UploadMipMaps(const uint8_t* pixels, size_t size, const CPixelFormat& format)
{
    // GLU reads four bytes red, green, blue, alpha per pixel: other formats
    // are converted first.
    std::vector<uint8_t> converted;
    SetOpacity(nullptr); // lower levels average their texels: no map holds for them
    if (format != PixelFormatA8B8G8R8) {
        converted.resize(size_t(m_textureWidth) * size_t(m_textureHeight) * 4);
        ConvertPixels(m_textureWidth, m_textureHeight, format, pixels, size, 0, PixelFormatA8B8G8R8, converted.data(),
                      converted.size(), 0, m_params.colorDither, m_params.alphaDither);
        pixels = converted.data();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, m_textureWidth, m_textureHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
}

void CHardwareTexture_OGL::UploadLevel(const uint8_t* pixels, size_t size, const CPixelFormat& format)
{
    auto* graphics = static_cast<CGraphics_OGL*>(GetGraphics());
    const int index = graphics->ChooseTextureFormat(format, m_params.minAlphaBits);
    const auto& target = static_cast<const CTextureFormat_OGL&>(*graphics->GetTextureFormats()[size_t(index)]);
    // Texels of four bytes red, green, blue, alpha are kept by the driver
    // as blue, green, red, alpha: the same texels, in the only order
    // llvmpipe's linear path samples (see GLTexelProgram.h). Storage made in
    // that order takes bytes in either order, the driver swapping them as
    // it copies; bytes already in it need no conversion here.
    const bool keptAsBGRA = !target.IsCompressed() && target.GetPixelFormat() == PixelFormatA8B8G8R8 &&
        target.GetExternalFormat() == GL_RGBA && target.GetType() == GL_UNSIGNED_INT_8_8_8_8_REV;
    const bool givenAsBGRA = keptAsBGRA && format == PixelFormatA8R8G8B8;
    const CPixelFormat& targetFormat = givenAsBGRA ? PixelFormatA8R8G8B8 : target.GetPixelFormat();
    std::vector<uint8_t> converted;
    if (pixels && format != targetFormat) {
        converted.resize(size_t(GetPixelBufferSize(targetFormat, m_textureWidth, m_textureHeight, 0)));
        ConvertPixels(m_textureWidth, m_textureHeight, format, pixels, size, 0, targetFormat, converted.data(),
                      converted.size(), 0, m_params.colorDither, m_params.alphaDither);
        pixels = converted.data();
    }
    SetOpacity(CTextureOpacity::FromPixels(pixels, pixels == converted.data() ? converted.size() : size, 0,
                                           targetFormat, m_textureWidth, m_textureHeight));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const auto type = GLenum(target.GetType());
    if (target.IsCompressed()) {
        const auto bytes = GLsizei(GetImageDataSize(targetFormat, m_textureWidth, m_textureHeight));
        graphics->GetEntryPoints().compressedTexImage2D(GL_TEXTURE_2D, 0, GLenum(target.GetInternalFormat()),
                                                        m_textureWidth, m_textureHeight, 0, bytes, pixels);
    } else if (keptAsBGRA && !givenAsBGRA) {
        glTexImage2D(GL_TEXTURE_2D, 0, target.GetInternalFormat(), m_textureWidth, m_textureHeight, 0, GL_BGRA, type,
                     nullptr);
        if (pixels)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_textureWidth, m_textureHeight, GL_RGBA, type, pixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, target.GetInternalFormat(), m_textureWidth, m_textureHeight, 0,
                     givenAsBGRA ? GLenum(GL_BGRA) : GLenum(target.GetExternalFormat()), type, pixels);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

} // namespace Engine::Graphics
