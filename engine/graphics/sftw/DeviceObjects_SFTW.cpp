/*
 * Keeps each software texture as a 32-bit copy of a source bitmap and points a render target at
 * pixels owned elsewhere. SetParameters empties the copy and Restore fills it; an empty copy is
 * the sign that converting is still to be done. Restore converts to A8B8G8R8 whatever the flag
 * says and corrects the byte order last, so a later change of order swaps the copy in place and
 * needs no source.
 */
#include "engine/graphics/sftw/DeviceObjects_SFTW.h"

#include "engine/core/Exception.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/graphics/PixelConversion.h"
#include "engine/graphics/TextureOpacity.h"

namespace Engine::Graphics {

CHardwareTexture_SFTW::CHardwareTexture_SFTW(CGraphics* graphics) : CHardwareTexture(graphics), m_bitmap(new CBitmap) {}

bool CHardwareTexture_SFTW::SetParameters(const SHardwareTextureParams& params)
{
    m_params = params;
    if (!m_params.bitmap)
        return false;
    // Restore returns at once while converted pixels exist, so without this the new source would
    // be ignored.
    m_bitmap->Clear();
    Restore();
    return !m_bitmap->IsEmpty();
}

void CHardwareTexture_SFTW::ReleaseResources()
{
    // Memory survives a mode change: a copy whose source pixels were
    // discarded is kept, since nothing could convert it again.
    if (m_params.bitmap && !m_params.bitmap->IsEmpty()) {
        m_bitmap->Clear();
        SetOpacity(nullptr);
    }
}

void CHardwareTexture_SFTW::Restore()
{
    if (!m_bitmap->IsEmpty() || !m_params.bitmap || m_params.bitmap->IsEmpty())
        return;
    const CBitmap& source = *m_params.bitmap;
    ref_ptr<CBitmap> converted(new CBitmap);
    if (!converted->Create(source.GetWidth(), source.GetHeight()))
        throw CException("CHardwareTexture_SFTW::Restore() : FAILED : no memory for the pixels");
    ConvertPixels(source.GetWidth(), source.GetHeight(), source.GetFormat(), source.GetData().data(),
                  source.GetData().size(), 0, PixelFormatA8B8G8R8, converted->GetPixels(),
                  size_t(source.GetWidth()) * size_t(source.GetHeight()) * 4, 0, m_params.colorDither,
                  m_params.alphaDither);
    // Alpha is byte 3 in either byte order; where the texels are all 0 lets
    // the rasteriser copy without reading them.
    SetOpacity(CTextureOpacity::FromPixels(converted->GetData().data(), converted->GetData().size(), 0,
                                           PixelFormatA8B8G8R8, converted->GetWidth(), converted->GetHeight(), true));
    // The source may be cleared only after this point, since the conversion reads it through a
    // reference rather than a copy.
    m_bitmap = converted;
    if (m_params.discardPixelsAfterUpload)
        m_params.bitmap->Clear();
    CorrectByteOrder();
}

void CHardwareTexture_SFTW::SetByteOrder(bool blueFirst)
{
    m_blueFirst = blueFirst;
    CorrectByteOrder();
}

void CHardwareTexture_SFTW::CorrectByteOrder()
{
    // Compares the order the pixels are in now with the one wanted, so a repeated call does not
    // swap them back.
    if (!m_bitmap->IsEmpty() && m_bitmap->IsRedBlueSwapped() != m_blueFirst)
        m_bitmap->SwapRedBlue();
}

CRenderTarget_SFTW::CRenderTarget_SFTW(CGraphics* graphics, int width, int height, bool isDefault)
    : CRenderTarget(graphics, width, height, isDefault)
{
    m_textureWidth = width;
    m_textureHeight = height;
}

void CRenderTarget_SFTW::SetPixels(uint32_t* pixels, int width, int height)
{
    m_pixels = pixels;
    m_width = m_textureWidth = width;
    m_height = m_textureHeight = height;
}

} // namespace Engine::Graphics
