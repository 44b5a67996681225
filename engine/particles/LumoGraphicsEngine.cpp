/*
 * Turns the particle library's drawing calls into calls on the engine renderer. Textures and
 * vertex buffers are handed out as wrappers around engine objects, and the library passes those
 * wrappers back in later calls, where they are cast to the engine types. Blend factors and vertex
 * formats are translated through small tables. SetTexture remembers the current texture and Draw
 * uses it, so the texture has to be chosen before its batch is drawn.
 */
#include "engine/particles/LumoGraphicsEngine.h"

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureSet.h"
#include "engine/graphics/VertexBuffer.h"

#include <cstring>

namespace Engine::Particles {

using namespace Engine::Graphics;

CLumoTexture_Engine::CLumoTexture_Engine(ref_ptr<CTexture> texture, ref_ptr<Graphics::CBitmap> bitmap, CTextureSet* set)
    : m_texture(std::move(texture)), m_bitmap(std::move(bitmap)), m_set(set)
{}

CLumoTexture_Engine::~CLumoTexture_Engine()
{
    // The set is a plain pointer, so it must outlive every texture made through it.
    if (m_set && m_texture)
        m_set->ReleaseTexture(m_texture.get_raw());
}

CLumoVertexBuffer_Engine::CLumoVertexBuffer_Engine(ref_ptr<CVertexBuffer> buffer) : m_buffer(std::move(buffer)) {}

CLumoVertexBuffer_Engine::~CLumoVertexBuffer_Engine() = default;

int32_t CLumoVertexBuffer_Engine::Restore()
{
    m_buffer->Restore();
    return 0;
}

int32_t CLumoVertexBuffer_Engine::Invalidate()
{
    m_buffer->ReleaseResources();
    return 0;
}

int32_t CLumoVertexBuffer_Engine::Copy(const void* data, int offsetBytes, int sizeBytes, bool discard)
{
    // A buffer that cannot be written now (device lost) keeps its old
    // contents; the frame is drawn again once the device is back.
    if (!m_buffer->Lock(offsetBytes, sizeBytes, discard))
        return 0;
    if (void* target = m_buffer->GetData())
        std::memcpy(target, data, size_t(sizeBytes));
    // Reached even when the locked buffer gives no data pointer, so a successful Lock is always
    // paired with an Unlock.
    m_buffer->Unlock();
    return 0;
}

CLumoGraphics_Engine::CLumoGraphics_Engine(CGraphics* graphics, CTextureSet* textures)
    : m_graphics(graphics), m_textures(textures)
{}

CLumoGraphics_Engine::~CLumoGraphics_Engine() = default;

int32_t CLumoGraphics_Engine::SetRenderState(int state, int value)
{
    // State 0 is the alpha blend switch; other states are accepted and change nothing.
    if (state == 0) {
        if (value)
            m_graphics->Enable(Switch_AlphaBlend);
        else
            m_graphics->Disable(Switch_AlphaBlend);
    }
    return 0;
}

int CLumoGraphics_Engine::MapBlendFactor(int factor)
{
    // The library's factors by meaning; the renderer numbers them its own way.
    static const int map[9] = {Blend_Zero,        Blend_One,          Blend_SrcColor,
                               Blend_InvSrcColor, Blend_SrcAlpha,     Blend_InvSrcAlpha,
                               Blend_DestAlpha,   Blend_InvDestAlpha, Blend_DestColor};
    // 0 stands for no mapping. Factor 4 gives Blend_SrcAlpha, while 9 or -1 gives 0.
    return factor >= 0 && factor <= 8 ? map[factor] : 0;
}

int32_t CLumoGraphics_Engine::SetBlendFunc(int src, int dst)
{
    const int source = MapBlendFactor(src), destination = MapBlendFactor(dst);
    // One unknown factor drops the whole pair and the previous blending stays. This relies on the
    // renderer's own factors, Blend_Zero included, being non-zero.
    if (source != 0 && destination != 0)
        m_graphics->SetBlendFunc(source, destination);
    return 0;
}

uint32_t CLumoGraphics_Engine::MapVertexFormat(unsigned format)
{
    // Each pair is a library bit and the renderer bit it becomes; bits not listed are dropped.
    // Bits 19 and 17 become 8 and 6, so 0xA0000 maps to 0x140.
    static const int pairs[][2] = {{0, 0}, {2, 1}, {3, 3}, {16, 5}, {17, 6}, {18, 7}, {19, 8}};
    uint32_t mapped = 0;
    for (const auto& pair : pairs)
        if (format & (1u << pair[0]))
            mapped |= 1u << pair[1];
    return mapped;
}

int32_t CLumoGraphics_Engine::CreateVertexBuffer(LumoGraphics::IVertexBuffer2** out, int count, int vertexSize,
                                                 unsigned format, int)
{
    *out = nullptr;
    ref_ptr<CVertexBuffer> buffer = m_graphics->CreateVertexBuffer(count, vertexSize, MapVertexFormat(format), true);
    if (!buffer)
        return -1;
    *out = new CLumoVertexBuffer_Engine(std::move(buffer));
    return 0;
}

// No index buffer is made: the caller gets null with a success code, and Draw works from quad
// ranges alone.
int32_t CLumoGraphics_Engine::CreateIndexBuffer(void** out, int, int)
{
    *out = nullptr;
    return 0;
}

int32_t CLumoGraphics_Engine::CreateTexture(LumoGraphics::ITexture** out, LumoGraphics::CBitmap* bitmap, int)
{
    *out = nullptr;
    ref_ptr<Graphics::CBitmap> copy = new Graphics::CBitmap;
    if (!copy->Create(bitmap->m_width, bitmap->m_height))
        return -1;
    // Source rows must be tightly packed at 4 bytes a pixel: 64 by 32 copies 8192 bytes. Widening
    // before the multiplication keeps large sizes from overflowing int.
    std::memcpy(copy->GetPixels(), bitmap->m_pixels, size_t(bitmap->m_width) * size_t(bitmap->m_height) * 4);
    STextureOptions options;
    options.mipMaps = false;
    options.discardPixels = false;
    options.minAlphaBits = -1;
    options.colorDither = 1;
    options.alphaDither = 0;
    // The texture is made from the copy, so the library's bitmap is not needed afterwards; the
    // wrapper holds the copy and the texture together.
    ref_ptr<CTexture> texture = m_textures->CreateTexture(copy.get_raw(), nullptr, options);
    *out = new CLumoTexture_Engine(std::move(texture), std::move(copy), m_textures);
    return 0;
}

// The adapter keeps no reference to the new bitmap; it belongs to the caller.
int32_t CLumoGraphics_Engine::CreateBitmap(LumoGraphics::CBitmap** out, void* pixels, int width, int height, int format)
{
    *out = new LumoGraphics::CBitmap(pixels, width, height, format);
    return 0;
}

int32_t CLumoGraphics_Engine::SetMeshTransform(const float*)
{
    return 0;
}

// The stage argument is ignored and stage 0 is used. The texture must come from this device's
// CreateTexture, as the cast is unchecked.
int32_t CLumoGraphics_Engine::SetTexture(int, LumoGraphics::ITexture* texture)
{
    if (!texture) {
        m_current = nullptr;
        m_graphics->SetTexture(0, nullptr);
        return 0;
    }
    m_current = static_cast<CLumoTexture_Engine*>(texture)->GetTexture();
    m_graphics->SetTexture(0, m_current.get_raw());
    m_graphics->SetTextureAddress(0, Address_Clamp, Address_Clamp);
    return 0;
}

int32_t CLumoGraphics_Engine::Draw(LumoGraphics::IVertexBuffer2* buffer, int firstQuad, int quadCount, int)
{
    // A null buffer stays null through the cast and is passed on as such.
    auto* engineBuffer = static_cast<CLumoVertexBuffer_Engine*>(buffer);
    m_graphics->DrawBufferedPrimitives(engineBuffer ? engineBuffer->GetBuffer() : nullptr, m_current.get_raw(),
                                       firstQuad, quadCount);
    return 0;
}

bool CLumoGraphics_Engine::IsColorRGBA()
{
    return m_graphics->HasRGBAColorOrder();
}

} // namespace Engine::Particles
