// The software renderer's device objects: vertex and index buffers in
// memory, textures converted once into the frame buffer's byte order, and
// the render target that stands for the frame buffer.
#pragma once

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/MemoryBuffers.h"
#include "engine/graphics/RenderTarget.h"

#include <vector>

namespace Engine::Graphics {

// Memory is not lost with a mode change.
class CVertexBuffer_SFTW : public CMemoryVertexBuffer
{
public:
    using CMemoryVertexBuffer::CMemoryVertexBuffer;
};

class CIndexBuffer_SFTW : public CMemoryIndexBuffer
{
public:
    using CMemoryIndexBuffer::CMemoryIndexBuffer;
};

// The source bitmap converted to 32-bit pixels in the frame buffer's byte
// order (blue in byte 0 when the byte-order flag is set), kept after the
// source's pixels are discarded, with the opacity map of its texels.
class CHardwareTexture_SFTW : public CHardwareTexture
{
public:
    explicit CHardwareTexture_SFTW(CGraphics* graphics);

    bool SetParameters(const SHardwareTextureParams& params) override;
    void Update() override {}
    void Unload() override {}
    // Frees the converted pixels only while the source can give them again.
    void ReleaseResources() override;
    // Converts the source when no converted pixels exist. Throws CException
    // when the source cannot be converted.
    void Restore() override;
    // The converted pixels are memory of our own.
    bool SurvivesModeChange() const override { return true; }

    // Brings the converted pixels into the byte order (blue first when set).
    void SetByteOrder(bool blueFirst);
    const CBitmap& GetBitmap() const { return *m_bitmap; }

private:
    void CorrectByteOrder();

    ref_ptr<CBitmap> m_bitmap;
    bool m_blueFirst = false;
};

class CRenderTarget_SFTW : public CRenderTarget
{
public:
    CRenderTarget_SFTW(CGraphics* graphics, int width, int height, bool isDefault);
    void CopyFromBackBuffer() override {}
    float GetLeftU() const override { return 0; }
    float GetTopV() const override { return 0; }
    float GetRightU() const override { return m_textureWidth > 0 ? float(m_width) / float(m_textureWidth) : 0; }
    float GetBottomV() const override { return m_textureHeight > 0 ? float(m_height) / float(m_textureHeight) : 0; }
    void ReleaseResources() override {}
    void Restore() override {}

    void SetPixels(uint32_t* pixels, int width, int height);
    uint32_t* GetPixels() const { return m_pixels; }

private:
    uint32_t* m_pixels = nullptr;
};

} // namespace Engine::Graphics
