// The particle library's device on the engine renderer: blending, textures
// made through the particle texture set, vertex buffers of the renderer, and
// every batch drawn as the renderer's buffered primitives (so particles take
// part in the dirty-rectangle mode like sprites).
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexBuffer.h"
#include "particles/LumoGraphics.h"

namespace Engine::Graphics {
class CGraphics;
class CTextureSet;
} // namespace Engine::Graphics

namespace Engine::Particles {

class CLumoTexture_Engine : public LumoGraphics::ITexture
{
public:
    CLumoTexture_Engine(ref_ptr<Graphics::CTexture> texture, ref_ptr<Graphics::CBitmap> bitmap,
                        Graphics::CTextureSet* set);
    // Gives the texture back to the set that made it.
    ~CLumoTexture_Engine() override;
    Graphics::CTexture* GetTexture() const { return m_texture.get_raw(); }

private:
    ref_ptr<Graphics::CTexture> m_texture;
    ref_ptr<Graphics::CBitmap> m_bitmap;
    Graphics::CTextureSet* m_set;
};

class CLumoVertexBuffer_Engine : public LumoGraphics::IVertexBuffer2
{
public:
    explicit CLumoVertexBuffer_Engine(ref_ptr<Graphics::CVertexBuffer> buffer);
    ~CLumoVertexBuffer_Engine() override;
    int32_t Restore() override;
    int32_t Invalidate() override;
    int32_t Copy(const void* data, int offsetBytes, int sizeBytes, bool discard) override;
    Graphics::CVertexBuffer* GetBuffer() const { return m_buffer.get_raw(); }

private:
    ref_ptr<Graphics::CVertexBuffer> m_buffer;
};

class CLumoGraphics_Engine : public LumoGraphics::IDevice
{
public:
    CLumoGraphics_Engine(Graphics::CGraphics* graphics, Graphics::CTextureSet* textures);
    ~CLumoGraphics_Engine() override;

    int32_t SetRenderState(int state, int value) override;
    int32_t SetBlendFunc(int src, int dst) override;
    int32_t CreateVertexBuffer(LumoGraphics::IVertexBuffer2** out, int count, int vertexSize, unsigned format,
                               int reserved) override;
    int32_t CreateIndexBuffer(void** out, int count, int format) override;
    int32_t CreateTexture(LumoGraphics::ITexture** out, LumoGraphics::CBitmap* bitmap, int reserved) override;
    int32_t CreateBitmap(LumoGraphics::CBitmap** out, void* pixels, int width, int height, int format) override;
    int32_t SetMeshTransform(const float m[12]) override;
    int32_t SetTexture(int stage, LumoGraphics::ITexture* texture) override;
    int32_t Draw(LumoGraphics::IVertexBuffer2* buffer, int firstQuad, int quadCount, int reserved) override;
    bool IsColorRGBA() override;

    // The renderer's vertex format for the library's format bits.
    static uint32_t MapVertexFormat(unsigned format);
    // The renderer's blend factor for a library factor; 0 outside 0..8.
    static int MapBlendFactor(int factor);

private:
    Graphics::CGraphics* m_graphics;
    Graphics::CTextureSet* m_textures;
    ref_ptr<Graphics::CTexture> m_current;
};

} // namespace Engine::Particles
