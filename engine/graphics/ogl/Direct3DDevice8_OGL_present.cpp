// The translation's presents. Where the driver can show the back buffer
// without a swap (GLDriverPath.h), the back buffer outlives a present, as the
// COPY swap effect has it, whether the present shows a part of it in its own
// place or scaled into another (a letterboxed full screen, or a window that
// a program outside gave another size): a renderer may then redraw and
// present only what changed. A scaled picture cannot be put
// together in the window's back buffer without drawing over the picture
// itself, so from the first such present on the device draws into a back
// buffer of its own (a texture), and every present draws its part of it into
// the window's. Elsewhere a fresh frame is swapped in, and a copy of it kept
// for a present with nothing drawn since.
//
// A scaled picture is sampled at the nearest texel, as the OpenGL renderer
// samples its sprites drawn scaled into a full screen: the two show the same
// kind of picture, and a part scaled on whole steps of the scale shows
// exactly what the whole picture would there (a filter reaching into the
// neighbouring texels would cost a software rasteriser twice the time).
#include "engine/graphics/ogl/Direct3D8Objects_OGL.h"
#include "engine/graphics/ogl/HardwareTexture_OGL.h"
#include "engine/platform/GLContext.h"
#include "engine/platform/Window.h"

#include <algorithm>

namespace Engine::Graphics::D3D8 {

HRESULT CDevice8_OGL::Present(const RECT* source, const RECT* destination, void*, const void*)
{
    int clientWidth = 0, clientHeight = 0;
    m_window->GetClientSize(clientWidth, clientHeight);
    const RECT whole{0, 0, int32_t(m_parameters.BackBufferWidth), int32_t(m_parameters.BackBufferHeight)};
    const RECT from = source ? *source : whole;
    const RECT to = destination ? *destination : RECT{0, 0, clientWidth, clientHeight};
    const int width = from.right - from.left, height = from.bottom - from.top;
    const bool same = from.left == to.left && from.top == to.top && width == to.right - to.left &&
        height == to.bottom - to.top && from.left == 0 && from.top == 0 &&
        (source != nullptr || (width == clientWidth && height == clientHeight));
    if (width <= 0 || height <= 0) {
        m_context->SwapBuffers();
        return D3D_OK;
    }
    // A part of the back buffer shown in its own place (what changed).
    const bool part = source && destination && from.left == to.left && from.top == to.top && from.right == to.right &&
        from.bottom == to.bottom && from.left >= 0 && from.top >= 0 && from.right <= whole.right &&
        from.bottom <= whole.bottom;
    // A part of the back buffer shown scaled or in another place, from what
    // the device holds of it: all of it in a back buffer of its own, else
    // what the window covers.
    const bool own = UsesOwnBackBuffer();
    const bool elsewhere = !same && !part && source && destination && IsTargetFlipped() && from.left >= 0 &&
        from.top >= 0 && from.right <= (own ? whole.right : std::min(whole.right, clientWidth)) &&
        from.bottom <= (own ? whole.bottom : std::min(whole.bottom, clientHeight)) && to.left < to.right &&
        to.top < to.bottom;
    const bool withoutSwap = m_path.presentWithoutSwap && (same || part || elsewhere);
    const CGLPresentPolicy::EAction action = m_present.Decide(withoutSwap, false);
    if (!withoutSwap) {
        PresentBySwap(from, to, same, action == CGLPresentPolicy::Present_Swap, clientHeight);
        return D3D_OK;
    }
    // The back buffer is the picture and stays as it is: nothing to copy,
    // and a re-present shows the same frame again.
    if (action != CGLPresentPolicy::Present_BackBuffer)
        return D3D_OK;
    if (elsewhere && !UsesOwnBackBuffer())
        TakeOwnBackBuffer(clientWidth, clientHeight);
    bool shown = false;
    if (UsesOwnBackBuffer())
        shown = ShowOwnBackBuffer(from, to, clientWidth, clientHeight);
    else if (elsewhere)
        shown = PresentElsewhere(from, to, clientWidth, clientHeight);
    else
        shown = m_context->PresentWithoutSwap(from.left, clientHeight - from.bottom, width, height);
    if (!shown) {
        m_context->SwapBuffers();
        m_present.ShowFailed();
    }
    return D3D_OK;
}

void CDevice8_OGL::PresentBySwap(const RECT& from, const RECT& to, bool same, bool fresh, int clientHeight)
{
    // The source rectangle of the last frame drawn is kept: presenting again
    // without drawing (the window uncovered, asked to be painted again)
    // shows that picture, not what a scaled present or the swap left behind.
    const int width = from.right - from.left, height = from.bottom - from.top;
    if (fresh && IsTargetFlipped()) {
        CopyToScratch(m_presentTexture, m_presentTextureSize, from.left, GetTargetHeight() - from.bottom, width,
                      height);
        m_keptWidth = width;
        m_keptHeight = height;
        m_present.SetKept(true);
    } else if (!m_present.IsKept() || m_keptWidth != width || m_keptHeight != height) {
        m_context->SwapBuffers(); // nothing kept of that size to show
        return;
    }
    // A back buffer of the device's own is not the window's: the picture is
    // always drawn into the window's.
    const bool own = UsesOwnBackBuffer();
    if (own)
        m_gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    if (!same || !fresh || own) {
        // The kept picture scaled into the destination, black around it.
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glPopAttrib();
        const GLint rect[4] = {to.left, clientHeight - to.bottom, to.right - to.left, to.bottom - to.top};
        const int kept[4] = {0, 0, width, height};
        DrawTexels(m_presentTexture, m_presentTextureSize, m_presentTextureSize, kept, rect, GL_NEAREST);
    }
    m_context->SwapBuffers();
    if (own)
        m_gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, m_ownFramebuffer);
}

// --- a back buffer of the device's own ----------------------------------------------------------

bool CDevice8_OGL::TakeOwnBackBuffer(int clientWidth, int clientHeight)
{
    // A depth or stencil buffer would have to come along: such a device
    // puts its scaled presents together in the window's back buffer.
    const int width = std::max(clientWidth, int(m_parameters.BackBufferWidth));
    const int height = std::max(clientHeight, int(m_parameters.BackBufferHeight));
    const int size = CHardwareTexture_OGL::NextPowerOfTwo(std::max(width, height));
    if (!m_gl.genFramebuffers || m_parameters.EnableAutoDepthStencil || clientWidth <= 0 || clientHeight <= 0 ||
        size > m_info.maxTextureSize)
        return false;
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    glPushAttrib(GL_TEXTURE_BIT);
    glGenTextures(1, &m_ownBackBuffer);
    glBindTexture(GL_TEXTURE_2D, m_ownBackBuffer);
    glTexImage2D(GL_TEXTURE_2D, 0, alphaBits > 0 ? GL_RGBA8 : GL_RGB8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // What the device drew so far, row for row: its rows count down from
    // the top of the window or of the taller back buffer, the window's from
    // its own top.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, height - clientHeight, 0, 0, clientWidth, clientHeight);
    glPopAttrib();
    m_gl.genFramebuffers(1, &m_ownFramebuffer);
    m_gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, m_ownFramebuffer);
    m_gl.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, m_ownBackBuffer, 0);
    m_ownBackBufferSize = size;
    m_ownRowsHeight = height;
    if (m_gl.checkFramebufferStatus(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT)
        return true;
    DropOwnBackBuffer();
    return false;
}

void CDevice8_OGL::DropOwnBackBuffer()
{
    if (m_ownFramebuffer != 0) {
        m_gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
        m_gl.deleteFramebuffers(1, &m_ownFramebuffer);
    }
    if (m_ownBackBuffer != 0)
        glDeleteTextures(1, &m_ownBackBuffer);
    m_ownFramebuffer = m_ownBackBuffer = 0;
    m_ownBackBufferSize = 0;
}

bool CDevice8_OGL::ShowOwnBackBuffer(const RECT& from, const RECT& to, int clientWidth, int clientHeight)
{
    const RECT shown{std::max(to.left, 0), std::max(to.top, 0), std::min(to.right, int32_t(clientWidth)),
                     std::min(to.bottom, int32_t(clientHeight))};
    if (shown.left >= shown.right || shown.top >= shown.bottom)
        return true;
    if (std::max(clientWidth, clientHeight) > m_ownBackBufferSize)
        return false; // the window outgrew it: the reset that follows draws afresh
    const int texels[4] = {from.left, m_ownRowsHeight - from.bottom, from.right - from.left, from.bottom - from.top};
    const GLint onto[4] = {to.left, clientHeight - to.bottom, to.right - to.left, to.bottom - to.top};
    m_gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    DrawTexels(m_ownBackBuffer, m_ownBackBufferSize, m_ownBackBufferSize, texels, onto, GL_NEAREST);
    const bool ok = m_context->PresentWithoutSwap(shown.left, clientHeight - shown.bottom, shown.right - shown.left,
                                                  shown.bottom - shown.top);
    m_gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, m_ownFramebuffer);
    return ok;
}

// --- without a back buffer of its own ------------------------------------------------------------

bool CDevice8_OGL::PresentElsewhere(const RECT& from, const RECT& to, int clientWidth, int clientHeight)
{
    // The picture is drawn over the destination, shown, and what it drew
    // over put back: the back buffer outlives the present as the COPY swap
    // effect has it, so a renderer may go on drawing only what changes.
    const RECT shown{std::max(to.left, 0), std::max(to.top, 0), std::min(to.right, int32_t(clientWidth)),
                     std::min(to.bottom, int32_t(clientHeight))};
    const int shownWidth = shown.right - shown.left, shownHeight = shown.bottom - shown.top;
    if (shownWidth <= 0 || shownHeight <= 0)
        return true;
    CopyToScratch(m_presentTexture, m_presentTextureSize, from.left, clientHeight - from.bottom, from.right - from.left,
                  from.bottom - from.top);
    CopyToScratch(m_underPresent, m_underPresentSize, shown.left, clientHeight - shown.bottom, shownWidth, shownHeight);
    const int picture[4] = {0, 0, from.right - from.left, from.bottom - from.top};
    const GLint onto[4] = {to.left, clientHeight - to.bottom, to.right - to.left, to.bottom - to.top};
    DrawTexels(m_presentTexture, m_presentTextureSize, m_presentTextureSize, picture, onto, GL_NEAREST);
    const bool ok = m_context->PresentWithoutSwap(shown.left, clientHeight - shown.bottom, shownWidth, shownHeight);
    const int under[4] = {0, 0, shownWidth, shownHeight};
    const GLint back[4] = {shown.left, clientHeight - shown.bottom, shownWidth, shownHeight};
    DrawTexels(m_underPresent, m_underPresentSize, m_underPresentSize, under, back, GL_NEAREST);
    return ok;
}

} // namespace Engine::Graphics::D3D8
