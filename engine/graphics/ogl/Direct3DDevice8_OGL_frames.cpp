// The translation's device: render targets (a texture target drawn into a
// corner of the back buffer), copies out of surfaces and the back buffer,
// scenes and clears. Presents are in Direct3DDevice8_OGL_present.cpp.
#include "engine/graphics/PixelConversion.h"
#include "engine/graphics/d3d8/D3D8PixelFormats.h"
#include "engine/graphics/ogl/Device8Support_OGL.h"
#include "engine/graphics/ogl/Direct3D8Objects_OGL.h"
#include "engine/graphics/ogl/HardwareTexture_OGL.h"
#include "engine/platform/GLContext.h"
#include "engine/platform/Window.h"

#include <algorithm>

namespace Engine::Graphics::D3D8 {

// --- targets ------------------------------------------------------------------------------------

int CDevice8_OGL::GetTargetHeight() const
{
    // The height that rows are counted down from when a device rectangle is turned into OpenGL's.
    // With its own back buffer that is the height fixed when it was taken; otherwise it follows
    // the window, or the configured height when the window reports none.
    if (UsesOwnBackBuffer())
        return m_ownRowsHeight;
    int width = 0, height = 0;
    m_window->GetClientSize(width, height);
    return height > 0 ? height : int(m_parameters.BackBufferHeight);
}

bool CDevice8_OGL::IsTargetFlipped() const
{
    // No target counts as the back buffer. There OpenGL's rows run up while the device's run down,
    // whereas a texture target is drawn with its top row at the bottom of the corner.
    return !m_target || m_target->GetKind() == CSurface8_OGL::BackBuffer;
}

void CDevice8_OGL::GLRect(int left, int top, int right, int bottom, GLint out[4]) const
{
    // Takes edges and gives x, y, width and height. Rows 10 to 110 of a back buffer 480 high start
    // at y = 370, those of a texture target at y = 10; both are 100 high.
    out[0] = left;
    out[1] = IsTargetFlipped() ? GetTargetHeight() - bottom : top;
    out[2] = right - left;
    out[3] = bottom - top;
}

void CDevice8_OGL::ApplyTarget()
{
    // Nothing is sent until the flag is raised, so a change of target, viewport or culling has to
    // raise it to take effect at the next draw.
    if (!m_targetDirty)
        return;
    m_targetDirty = false;
    const D3DVIEWPORT8& v = m_viewport;
    GLint rect[4];
    GLRect(int(v.X), int(v.Y), int(v.X + v.Width), int(v.Y + v.Height), rect);
    glViewport(rect[0], rect[1], rect[2], rect[3]);
    glDepthRange(v.MinZ, v.MaxZ);
    // The device culls by the winding on its screen; a texture target is
    // drawn upside down, which turns every winding over.
    const uint32_t cull = m_renderStates[D3DRS_CULLMODE];
    if (cull == D3DCULL_CW || cull == D3DCULL_CCW) {
        // Culling counter-clockwise removes OpenGL's front faces on the back buffer and its back
        // faces on a texture target; culling clockwise is the reverse in both cases.
        const bool culledIsFront = (cull == D3DCULL_CCW) == IsTargetFlipped();
        glCullFace(culledIsFront ? GL_FRONT : GL_BACK);
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

HRESULT CDevice8_OGL::GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface)
{
    if (index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    // The reference added here is the caller's to release, as in the two getters below.
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return D3D_OK;
}

HRESULT CDevice8_OGL::GetRenderTarget(IDirect3DSurface8** target)
{
    if (!target || !m_target)
        return D3DERR_INVALIDCALL;
    m_target->AddRef();
    *target = m_target;
    return D3D_OK;
}

HRESULT CDevice8_OGL::GetDepthStencilSurface(IDirect3DSurface8** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // The caller's pointer is already null here, so a device without a depth surface never leaves
    // an old value in it.
    if (!m_depthTarget)
        return D3DERR_NOTFOUND;
    m_depthTarget->AddRef();
    *surface = m_depthTarget;
    return D3D_OK;
}

GLuint CDevice8_OGL::CopyToScratch(GLuint& name, int& size, int x, int y, int width, int height)
{
    // The scratch texture is square with a power of two as its side, so 640 by 480 needs 1024. It
    // only grows, and growing discards the picture it held. Callers pass the size on to
    // DrawTexels, as the picture fills just a part of it.
    const int needed = CHardwareTexture_OGL::NextPowerOfTwo(std::max(width, height));
    // Saves the texture binding, so that the copy does not disturb what the stages have bound.
    glPushAttrib(GL_TEXTURE_BIT);
    if (name == 0)
        glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    if (size < needed) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, needed, needed, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        size = needed;
    }
    // x and y are OpenGL's, counted from the bottom left, and the picture keeps its row order in
    // the texture.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    glPopAttrib();
    return name;
}

void CDevice8_OGL::DrawTexels(GLuint texture, int textureWidth, int textureHeight, const int texels[4],
                              const GLint rect[4], GLint filter)
{
    int clientWidth = 0, clientHeight = 0;
    m_window->GetClientSize(clientWidth, clientHeight);
    const int window[4] = {rect[0], rect[1], rect[2], rect[3]};
    const float w = float(textureWidth), h = float(textureHeight);
    // Texels arrive as x, y, width and height and leave as two corners between 0 and 1: 640 by 480
    // from the origin of a 1024 texture gives 0, 0, 0.625 and 0.46875.
    const float coordinates[4] = {float(texels[0]) / w, float(texels[1]) / h, float(texels[0] + texels[2]) / w,
                                  float(texels[1] + texels[3]) / h};
    DrawTextureToWindow(m_gl, m_info.textureUnits, texture, coordinates, clientWidth, clientHeight, window, filter);
}

void CDevice8_OGL::BlitTexture(GLuint texture, int textureWidth, int textureHeight, const int texels[4],
                               const GLint rect[4], GLint filter)
{
    // The way to draw an application's texture. The scratch textures go straight to DrawTexels, as
    // no texture object of the device remembers their sampler states.
    DrawTexels(texture, textureWidth, textureHeight, texels, rect, filter);
    // The texture's own sampler states changed behind the cache.
    for (CDeviceChild_OGL* child : m_children)
        if (auto* ours = dynamic_cast<CTexture8_OGL*>(child); ours && ours->GetName() == texture)
            ours->applied = CTexture8_OGL::SSampler();
}

void CDevice8_OGL::LeaveTextureTarget()
{
    if (!m_target || m_target->GetKind() != CSurface8_OGL::TextureLevel)
        return;
    CTexture8_OGL* texture = m_target->GetTexture();
    // Limited to the part that was put aside on entry; a target larger than the window keeps its
    // old texels beyond it.
    const int width = std::min(int(m_target->GetWidth()), m_savedWidth);
    const int height = std::min(int(m_target->GetHeight()), m_savedHeight);
    // The order matters: the drawn corner is copied into the texture first, and only then is the
    // saved piece of the back buffer drawn over it.
    if (width > 0 && height > 0) {
        // The corner holds the target's rows top down, as the texture does.
        glPushAttrib(GL_TEXTURE_BIT);
        glBindTexture(GL_TEXTURE_2D, texture->GetName());
        glCopyTexSubImage2D(GL_TEXTURE_2D, GLint(m_target->GetLevel()), 0, 0, 0, 0, width, height);
        glPopAttrib();
        const GLint corner[4] = {0, 0, m_savedWidth, m_savedHeight};
        const int saved[4] = {0, 0, m_savedWidth, m_savedHeight};
        DrawTexels(m_savedCorner, m_savedCornerSize, m_savedCornerSize, saved, corner, GL_NEAREST);
    }
    m_savedWidth = m_savedHeight = 0;
}

HRESULT CDevice8_OGL::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depthStencil)
{
    auto* next = dynamic_cast<CSurface8_OGL*>(target);
    auto* depth = dynamic_cast<CSurface8_OGL*>(depthStencil);
    // A failed cast of a surface that was given is an error, while a null one is a valid request
    // handled below.
    if ((target && !next) || (depthStencil && !depth))
        return D3DERR_INVALIDCALL;
    // Only the top level of a texture made as a render target can be drawn into.
    if (next && next->GetKind() == CSurface8_OGL::TextureLevel &&
        (!next->GetTexture()->IsRenderTarget() || next->GetLevel() != 0))
        return D3DERR_INVALIDCALL;
    if (next && next->GetKind() != CSurface8_OGL::TextureLevel && next->GetKind() != CSurface8_OGL::BackBuffer)
        return D3DERR_INVALIDCALL;
    // Done before the early return, so a null or unchanged target still replaces the depth
    // surface, and a null depth surface removes it. In that case the viewport stays as it was.
    SetReference(m_depthTarget, depth);
    if (!next || next == m_target)
        return D3D_OK;
    // The old texture target has to hand the corner back before the next one saves it; otherwise
    // the old target's picture would be saved as part of the back buffer.
    LeaveTextureTarget();
    if (next->GetKind() == CSurface8_OGL::TextureLevel) {
        // The corner of the back buffer the target draws into is kept aside,
        // and the target's image put there to draw on.
        int clientWidth = 0, clientHeight = 0;
        m_window->GetClientSize(clientWidth, clientHeight);
        m_savedWidth = std::min(int(next->GetWidth()), clientWidth);
        m_savedHeight = std::min(int(next->GetHeight()), clientHeight);
        if (m_savedWidth > 0 && m_savedHeight > 0) {
            // Saved before the blit below covers the same pixels. A window without a client area
            // gives a size of 0, and both steps are skipped.
            CopyToScratch(m_savedCorner, m_savedCornerSize, 0, 0, m_savedWidth, m_savedHeight);
            CTexture8_OGL* texture = next->GetTexture();
            const GLint corner[4] = {0, 0, m_savedWidth, m_savedHeight};
            BlitTexture(texture->GetName(), int(texture->GetWidth()), int(texture->GetHeight()), corner, corner,
                        GL_NEAREST);
        }
    }
    // m_target names the old target up to here, because LeaveTextureTarget reads it to know where
    // the corner belongs.
    SetReference(m_target, next);
    m_viewport = D3DVIEWPORT8();
    m_viewport.Width = next->GetWidth();
    m_viewport.Height = next->GetHeight();
    // A new target may change both the viewport and the direction of the rows, so target state and
    // transforms are sent again at the next draw.
    m_targetDirty = m_transformsDirty = true;
    return D3D_OK;
}

// --- copies ---------------------------------------------------------------------------------------------

void CDevice8_OGL::ReadBackBuffer(const RECT& rect, std::vector<uint32_t>& pixels)
{
    // The rectangle must be checked and not empty: a negative size would become a huge one in the
    // cast. CopyRects does so before calling.
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    std::vector<uint32_t> rows(size_t(width) * size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL_BACK names a buffer of the window; the device's own back buffer is a framebuffer object,
    // which does not have one.
    if (!UsesOwnBackBuffer())
        glReadBuffer(GL_BACK);
    // This format and type give words of 0xAARRGGBB, the A8R8G8B8 layout CopyRects converts from.
    // In a target 480 high, rows 0 to 100 are read from y = 380.
    glReadPixels(rect.left, GetTargetHeight() - rect.bottom, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 rows.data());
    // OpenGL's rows run bottom to top.
    pixels.resize(rows.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + size_t(height - 1 - y) * size_t(width), size_t(width),
                    pixels.data() + size_t(y) * size_t(width));
}

HRESULT CDevice8_OGL::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, uint32_t count,
                                IDirect3DSurface8* destination, const POINT* destinationPoints)
{
    auto* from = dynamic_cast<CSurface8_OGL*>(source);
    auto* to = dynamic_cast<CSurface8_OGL*>(destination);
    if (!from || !to || from == to)
        return D3DERR_INVALIDCALL;
    const bool fromBackBuffer = from->GetKind() == CSurface8_OGL::BackBuffer;
    // A texture level can be a source only when it is not a render target. No way back from a
    // render target's texture to memory is offered here.
    const bool fromMemory = from->GetKind() == CSurface8_OGL::Image ||
        (from->GetKind() == CSurface8_OGL::TextureLevel && !from->GetTexture()->IsRenderTarget());
    const bool toTexture = to->GetKind() == CSurface8_OGL::TextureLevel;
    if ((!fromBackBuffer && !fromMemory) || (!toTexture && to->GetKind() != CSurface8_OGL::Image))
        return D3DERR_INVALIDCALL;
    CPixelFormat sourceFormat, destinationFormat;
    if (!GetPixelFormat(from->GetFormat(), sourceFormat) || !GetPixelFormat(to->GetFormat(), destinationFormat) ||
        !sourceFormat.IsPlain() || !destinationFormat.IsPlain())
        return D3DERR_INVALIDCALL;
    const RECT whole{0, 0, int32_t(from->GetWidth()), int32_t(from->GetHeight())};
    const POINT origin{0, 0};
    // Without rectangles the caller's count is ignored and the whole surface is copied once.
    if (!sourceRects)
        count = 1;
    for (uint32_t i = 0; i < count; ++i) {
        const RECT& r = sourceRects ? sourceRects[i] : whole;
        // Without points each rectangle lands at its own position in the destination, and a whole
        // surface at the origin.
        const POINT& p = destinationPoints ? destinationPoints[i] : (sourceRects ? POINT{r.left, r.top} : origin);
        const int width = r.right - r.left, height = r.bottom - r.top;
        // Each rectangle is checked just before its copy, so the ones ahead of a bad one have
        // already been written when the call fails.
        if (r.left < 0 || r.top < 0 || width <= 0 || height <= 0 || r.right > whole.right || r.bottom > whole.bottom ||
            p.x < 0 || p.y < 0 || uint32_t(p.x + width) > to->GetWidth() || uint32_t(p.y + height) > to->GetHeight())
            return D3DERR_INVALIDCALL;
        // Every copy passes through A8R8G8B8 here, so any allowed source can go to any allowed
        // destination without a conversion for each pair.
        std::vector<uint32_t> pixels;
        if (fromBackBuffer) {
            if (!IsTargetFlipped())
                return D3DERR_INVALIDCALL; // a texture target covers its corner
            ReadBackBuffer(r, pixels);
        } else {
            // Storage ReadLevel may fill. It has to live until ConvertPixels is done, because
            // memory may point into it.
            CLevelBytes scratch;
            const uint8_t* memory = nullptr;
            size_t size = 0;
            if (from->GetKind() == CSurface8_OGL::Image) {
                memory = from->GetMemory().data();
                size = from->GetMemory().size();
            } else if (const CLevelBytes* level = from->GetTexture()->ReadLevel(from->GetLevel(), scratch)) {
                memory = level->data();
                size = level->size();
            } else {
                return D3DERR_INVALIDCALL;
            }
            int32_t pitch = 0;
            // Asked for a single row, as only the pitch is wanted.
            LevelSize(from->GetFormat(), from->GetWidth(), 1, &pitch);
            // With a pitch of 256 and 4 bytes a pixel, left 8 and top 2 give 2 * 256 + 8 * 4 =
            // 544. The size passed on shrinks by the same amount, so it still ends at the end of
            // the surface.
            const size_t offset = size_t(r.top) * size_t(pitch) + size_t(r.left) * BytesPerPixel(from->GetFormat());
            pixels.resize(size_t(width) * size_t(height));
            ConvertPixels(width, height, sourceFormat, memory + offset, size - offset, pitch, PixelFormatA8R8G8B8,
                          pixels.data(), pixels.size() * 4, width * 4, 0, 0);
        }
        if (toTexture) {
            to->GetTexture()->WritePixels(to->GetLevel(), p.x, p.y, width, height, pixels.data());
        } else {
            int32_t pitch = 0;
            LevelSize(to->GetFormat(), to->GetWidth(), 1, &pitch);
            std::vector<uint8_t>& memory = to->GetMemory();
            const size_t offset = size_t(p.y) * size_t(pitch) + size_t(p.x) * BytesPerPixel(to->GetFormat());
            ConvertPixels(width, height, PixelFormatA8R8G8B8, pixels.data(), pixels.size() * 4, width * 4,
                          destinationFormat, memory.data() + offset, memory.size() - offset, pitch, 0, 0);
        }
    }
    return D3D_OK;
}

// --- frames --------------------------------------------------------------------------------------------

HRESULT CDevice8_OGL::BeginScene()
{
    // A scene counts as something drawn for the next present, even when no draw call follows.
    m_present.FrameDrawn();
    return D3D_OK;
}

HRESULT CDevice8_OGL::EndScene()
{
    return D3D_OK;
}

HRESULT CDevice8_OGL::Clear(uint32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float z,
                            uint32_t stencil)
{
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & D3DCLEAR_STENCIL)
        mask |= GL_STENCIL_BUFFER_BIT;
    if (mask == 0)
        return D3DERR_INVALIDCALL;
    m_present.FrameDrawn();
    // The device clears its viewport, or the parts of the rectangles inside it.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_SCISSOR_BIT);
    // glClear obeys the write masks, so they are opened first; with depth writes off the depth
    // buffer would otherwise keep its values. The pop at the end brings back the masks, the clear
    // values and the scissor.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    GLfloat c[4];
    UnpackDeviceColor(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepth(z);
    glClearStencil(GLint(stencil));
    // glClear ignores the viewport, and the scissor is what confines it. The clear therefore does
    // not depend on ApplyTarget having run.
    glEnable(GL_SCISSOR_TEST);
    const D3DVIEWPORT8& v = m_viewport;
    const RECT viewport{int32_t(v.X), int32_t(v.Y), int32_t(v.X + v.Width), int32_t(v.Y + v.Height)};
    if (!rects)
        count = 1;
    for (uint32_t i = 0; i < count; ++i) {
        RECT r = rects ? rects[i] : viewport;
        // A rectangle from 50 to 200 in a viewport from 100 to 300 is cut to 100 to 200.
        r.left = std::max(r.left, viewport.left), r.top = std::max(r.top, viewport.top);
        r.right = std::min(r.right, viewport.right), r.bottom = std::min(r.bottom, viewport.bottom);
        // A rectangle wholly outside the viewport comes out empty or inverted, and glScissor
        // refuses a negative size: the old box would stay and be cleared instead.
        if (r.left >= r.right || r.top >= r.bottom)
            continue;
        GLint gl[4];
        GLRect(r.left, r.top, r.right, r.bottom, gl);
        glScissor(gl[0], gl[1], gl[2], gl[3]);
        glClear(mask);
    }
    glPopAttrib();
    return D3D_OK;
}

} // namespace Engine::Graphics::D3D8
