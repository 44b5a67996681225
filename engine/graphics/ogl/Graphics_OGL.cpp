// The OpenGL renderer's life: context and driver information, the driver
// check and self-test, mode changes, clearing and presenting.
#include "engine/graphics/ogl/Graphics_OGL.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/DirtyRects.h"
#include "engine/graphics/GraphicsHost.h"
#include "engine/graphics/HardwareTextureParams.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/ogl/HardwareTexture_OGL.h"
#include "engine/graphics/ogl/OpenGLDriver.h"
#include "engine/graphics/ogl/RenderTarget_OGL.h"
#include "engine/graphics/ogl/TextureFormat_OGL.h"
#include "engine/platform/GLContext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Engine::Graphics {

namespace {

// The oldest version CheckDriver accepts: 1.2 is refused, 1.3 and 2.0 pass.
constexpr int kRequiredMajor = 1;
constexpr int kRequiredMinor = 3;

SMatrix34 Identity34()
{
    SMatrix34 m;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
    return m;
}

} // namespace

CGraphics* CreateGraphics_OGL(Input::CInputState* windowRecord)
{
    return new CGraphics_OGL(windowRecord);
}

// Fills pixels top row first, red in the first byte of each pixel. On false pixels is left as it
// was, though width and height may already hold an empty client size. It has to run before a swap,
// which leaves the back buffer undefined.
bool ReadBackBuffer_OGL(CGraphics& graphics, int& width, int& height, std::vector<uint32_t>& pixels)
{
    auto* gl = dynamic_cast<CGraphics_OGL*>(&graphics);
    if (!gl || !gl->IsCreated() || !gl->GetWindow())
        return false;
    gl->GetWindow()->GetClientSize(width, height);
    if (width <= 0 || height <= 0)
        return false;
    std::vector<uint32_t> rows(size_t(width) * size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL's rows run bottom to top.
    pixels.resize(rows.size());
    // For a height of 480, output row 0 comes from GL row 479 and output row 479 from GL row 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + size_t(height - 1 - y) * size_t(width), size_t(width),
                    pixels.data() + size_t(y) * size_t(width));
    return true;
}

CGraphics_OGL::CGraphics_OGL(Input::CInputState* windowRecord)
    : CGraphics(windowRecord), m_world(Identity34()), m_view(Identity34())
{
    // The base leaves the registry to whoever creates it; textures made
    // through this renderer need one.
    CreateOwnTextureManager();
    m_defaultTarget = new CRenderTarget_OGL(this, 0, 0, true);
    m_currentTarget = m_defaultTarget;
}

// TearDown comes last because it deletes the context, which textures given back before it may
// still need. After an earlier Destroy it finds neither the flag nor a context and returns at
// once.
CGraphics_OGL::~CGraphics_OGL()
{
    m_currentTarget = nullptr;
    m_defaultTarget = nullptr;
    DropResourceManagers(); // sprite files give their textures back first
    ReleaseOwnTextureManager();
    TearDown();
}

bool CGraphics_OGL::HasExtension(const char* name) const
{
    return HasGLExtension(m_extensions.c_str(), name);
}

// Both numbers must be there: "2.1 Driver" gives 2 and 1, while a null or unreadable text gives
// false, which CheckDriver lets pass.
bool CGraphics_OGL::ParseVersion(const char* version, int& major, int& minor)
{
    return version && std::sscanf(version, "%d.%d", &major, &minor) == 2;
}

// --- creation -------------------------------------------------------------------------

bool CGraphics_OGL::Create(const char* caption, const CVideoMode& mode)
{
    // The stages build on each other: the window before its context, the context before the
    // extension list and entry points, and those before the formats and tests. Once the window
    // exists, the failures here go through FailCreate, which takes down both context and window.
    if (!TakeCreationMode(mode))
        return false;
    Platform::SGLFramebuffer framebuffer;
    // A colour depth other than 16 asks for 32 bits. Depth 0 asks for no depth buffer, 16 stays 16
    // and anything else, 32 for example, becomes 24.
    framebuffer.colorBits = m_videoMode.colorBits == 16 ? 16 : 32;
    framebuffer.depthBits = m_videoMode.depthBits == 0 ? 0 : (m_videoMode.depthBits == 16 ? 16 : 24);
    framebuffer.stencilBits = m_videoMode.stencilBits;
    {
        CLogSection section("Engine::Graphics::CGraphics_OGL::SetupPixelFormat");
        CLog::GetInstance().WriteLine("cColorBits   = %d", framebuffer.colorBits);
        CLog::GetInstance().WriteLine("cDepthBits   = %d", framebuffer.depthBits);
        CLog::GetInstance().WriteLine("cStencilBits = %d", framebuffer.stencilBits);
        Platform::CGLContext::RequestFramebuffer(framebuffer);
    }
    if (!CreateMainWindow(caption, Platform::Window_OpenGL))
        return false;
    {
        CLogSection section("Engine::Graphics::CGraphics_OGL::Create()");
        // The application hears of the window before there is a context, so this callback cannot
        // make GL calls on it.
        if (IGraphicsHost* app = GetApplication())
            app->OnGraphicsWindowCreate();
        if (!CreateContext())
            return FailCreate(), false;
    }
    // Whether the driver renders in software is known only now, since CreateContext fills m_path.
    if (m_videoMode.requireHardware && m_path.software) {
        CLog::GetInstance().WriteLine("Hardware Acceleration Not Found");
        return FailCreate(), false;
    }
    DetermineVideoMemory();
    SetupTextureFormats();
    // CheckDriver reads the memory record and format list the two calls above filled. TestGL runs
    // even where the driver check is switched off.
    if ((m_checkDriver && !CheckDriver()) || !TestGL())
        return FailCreate(), false;
    return FinishCreate();
}

bool CGraphics_OGL::CreateContext()
{
    m_context = Platform::CGLContext::Create(*GetWindow());
    CLog::GetInstance().WriteLine("CreateContext(...) : %s", m_context ? "OK" : "FAILED");
    if (!m_context) {
        CLog::GetInstance().WriteLine("%s", Platform::CGLContext::GetLastError());
        return false;
    }
    const bool current = m_context->MakeCurrent();
    CLog::GetInstance().WriteLine("MakeCurrent(...) : %s", current ? "OK" : "FAILED");
    if (!current) {
        // A context that cannot be made current is dropped at once, so after this function a
        // non-null m_context has been current.
        m_context.reset();
        return false;
    }
    m_created = true;
    LoadDriverInfo();
    m_path = ChooseGLDriverPath(*m_context);
    return true;
}

void CGraphics_OGL::LoadDriverInfo()
{
    CLogSection section("OpenGL Driver Info");
    // Saved before anything else: the entry points are chosen by this list, and HasExtension goes
    // on searching the saved copy.
    m_extensions = GLString(GL_EXTENSIONS);
    CLog& log = CLog::GetInstance();
    log.WriteLine("GL_VENDOR : %s", GLString(GL_VENDOR));
    log.WriteLine("GL_VERSION : %s", GLString(GL_VERSION));
    log.WriteLine("GL_RENDERER : %s", GLString(GL_RENDERER));
    log.WriteLine("GL_EXTENSIONS : %s", m_extensions.c_str());
    m_gl = LoadGLEntryPoints(*m_context, m_extensions.c_str());
}

void CGraphics_OGL::DetermineVideoMemory()
{
    CLogSection section("Video memory determination");
    // -1 stands for no figure when there is no context; zero or less leaves the record alone.
    const int64_t total = m_context ? m_context->QueryVideoMemory() : -1;
    CLog::GetInstance().WriteLine("Video memory : %lld", static_cast<long long>(total));
    if (total > 0 && m_videoMemory) {
        // Only the total is known; the free amount stays as the record has it.
        const uint32_t measured = total > 0xFFFFFFFFll ? 0xFFFFFFFFu : uint32_t(total);
        // An entry of 0xFFFFFFFF takes any measured figure, 0 stays 0, and another entry only
        // grows: a recorded 64 MB becomes a measured 256 MB, but a recorded 512 MB stays.
        if (m_videoMemory[0] == 0xFFFFFFFFu || (m_videoMemory[0] != 0 && measured > m_videoMemory[0]))
            m_videoMemory[0] = measured;
    }
}

void CGraphics_OGL::SetupTextureFormats()
{
    // Compressed formats need the general extension, the S3TC one and the upload call itself; if
    // one is missing, the formats are registered with compression off.
    const bool compression = HasExtension("GL_ARB_texture_compression") &&
        HasExtension("GL_EXT_texture_compression_s3tc") && m_gl.compressedTexImage2D;
    RegisterTextureFormats_OGL(m_textureFormats, compression);
    LogTextureFormats(m_textureFormats);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
}

// The exceptions never leave this function: each failed test jumps to the one place that logs its
// text and returns false.
bool CGraphics_OGL::CheckDriver()
{
    CLogSection section("CGraphics_OGL::CheckDriver");
    try {
        const int freeMemory = m_videoMemory ? int(m_videoMemory[1]) : -1;
        // -1 on either side switches the test off; a free amount recorded as 0xFFFFFFFF becomes -1
        // through the cast.
        if (m_minimumFreeVideoMemory != -1 && freeMemory != -1 && freeMemory < m_minimumFreeVideoMemory)
            throw CException(FormatString("Not enough free video memory (Free : %d, Minimum : %d, Total : %d)",
                                          freeMemory, m_minimumFreeVideoMemory, int(m_videoMemory[0])));
        // The empty list has to be ruled out first, because the index chosen below is used on it
        // directly. If even the format chosen for an eight-bit alpha request has no alpha bits,
        // the driver is refused.
        if (m_textureFormats.empty())
            throw CException("There are no available texture formats");
        const int alphaFormat = ChooseTextureFormat(PixelFormatA8B8G8R8, 1);
        if (m_textureFormats[size_t(alphaFormat)]->GetPixelFormat().m_alphaBits == 0)
            throw CException("There are no available alpha texture formats");
        const char* version = GLString(GL_VERSION);
        int major = 0, minor = 0;
        if (ParseVersion(version, major, minor) &&
            (major < kRequiredMajor || (major == kRequiredMajor && minor < kRequiredMinor))) {
            // Only the number: drivers append their own names after a space.
            const char* end = std::strchr(version, ' ');
            // For "1.2.1 Driver" the length is 5, so the message says "Found : 1.2.1"; without a
            // space the whole text is shown.
            const int length = end ? int(end - version) : int(std::strlen(version));
            throw CException(FormatString("Unsupported driver version (Found : %.*s, Required : %d.%d)", length,
                                          version, kRequiredMajor, kRequiredMinor));
        }
    } catch (const CException& e) {
        CLog::GetInstance().WriteLine("%s", e.what());
        return false;
    }
    return true;
}

// Tries for real what the renderer lives on: a vertex buffer, an index buffer and a texture are
// made, and both buffers locked over their whole length. The objects are local to the try block,
// so they are let go whether the test passes or throws.
bool CGraphics_OGL::TestGL()
{
    CLogSection section("CGraphics_OGL::TestGL()");
    bool ok = true;
    try {
        ref_ptr<CVertexBuffer> vertices =
            CreateVertexBuffer(1024, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, true);
        ref_ptr<CIndexBuffer> indices = CreateIndexBuffer(Index_16, 1024, 0);
        SHardwareTextureParams params;
        params.bitmap = new CBitmap;
        if (!params.bitmap->Create(256, 256)) // zero-filled
            throw CException("CGraphics_OGL::TestGL() : FAILED : no memory for the test bitmap");
        params.discardPixelsAfterUpload = 0;
        ref_ptr<CHardwareTexture> texture = CreateHardwareTexture(params);
        if (!texture.IsValid())
            throw CException("CGraphics_OGL::TestGL() : FAILED : no texture");
        if (!vertices->Lock(0, 1024 * int(sizeof(SSpriteVertex)), true) || !indices->Lock())
            throw CException("CGraphics_OGL::TestGL() : FAILED : buffers cannot be locked");
        vertices->Unlock();
        indices->Unlock();
    } catch (const std::exception& e) {
        // Catching std::exception makes running out of memory a failed test as well, not an
        // exception out of Create.
        CLog::GetInstance().WriteLine("%s", e.what());
        ok = false;
    }
    CLog::GetInstance().WriteLine("TestOGL() : %s", ok ? "OK" : "FAILED");
    if (ok)
        WarmUpRasteriser();
    return ok;
}

void CGraphics_OGL::WarmUpRasteriser()
{
    WarmUpGLRasteriser();
}

bool CGraphics_OGL::FinishCreate()
{
    // A program that cannot be made is no failure: draws then stay with fixed function.
    if (m_path.texelProgram && m_texelProgram.Create(*m_context))
        CLog::GetInstance().WriteLine("CGraphics_OGL::Create() : plain textured draws go through the texel program");
    CLog::GetInstance().WriteLine("CGraphics_OGL::Create() : frames are presented %s",
                                  m_path.presentWithoutSwap ? "keeping the back buffer" : "by swapping");
    const bool vsync = m_videoMode.verticalSync && m_videoMode.fullScreen;
    // The interval is set to 0 explicitly when no sync is wanted, since a driver's default may be
    // to wait.
    const bool intervalSet = m_context->SetSwapInterval(vsync ? 1 : 0);
    // True only where a present really blocks: sync was asked for, the driver took the interval,
    // and frames are shown by swapping.
    m_swapWaits = vsync && intervalSet && !m_path.presentWithoutSwap;
    if (vsync && !intervalSet)
        CLog::GetInstance().WriteLine("CGraphics_OGL::Create() : no vertical sync, the engine paces the frames");
    // A present without a swap keeps the back buffer, in a full screen too:
    // it holds the frame shown last, not the one before it.
    m_flippedBuffers = !IsWindowed() && !m_path.presentWithoutSwap;
    // Has to come before BlackenBuffers, which switches the scissor test back on and relies on the
    // box set here.
    ApplyScreenViewport();
    if (m_videoMode.letterbox)
        BlackenBuffers();
    m_defaultTarget->SetName(-1);
    UpdateCursor(true);
    CallOnGraphicsCreate();
    // Looked at again after the callbacks, so one that tears the renderer down makes the creation
    // fail.
    return GetWindow() != nullptr && m_created;
}

void CGraphics_OGL::FailCreate()
{
    // Not created any more: the teardown only deletes the context.
    m_created = false;
    // The context goes before the window it was made for.
    TearDown();
    DestroyMainWindow();
}

// --- teardown --------------------------------------------------------------------------

void CGraphics_OGL::TearDown()
{
    // A context without m_created is a creation that failed halfway: it skips the callbacks and
    // device objects below but still has its context deleted.
    if (!m_created && !m_context)
        return;
    CLogSection section("Engine::Graphics::CGraphics_OGL::WM_DESTROY()");
    if (m_created) {
        CallOnGraphicsDestroy();
        ReleaseDeviceObjects();
    }
    // The kept frame and the texel program are GL objects, so they are deleted while the context
    // is still there.
    DeleteKeptFrame();
    if (m_context) {
        m_texelProgram.Release();
        CLog::GetInstance().WriteLine("DeleteContext(...)");
        m_context.reset();
    }
    m_created = false;
}

void CGraphics_OGL::Destroy()
{
    // The window marks that there is something to destroy; a second call returns here.
    if (!GetWindow())
        return;
    DoneDirtyRects();
    TearDown();
    DestroyMainWindow();
}

// --- mode changes -----------------------------------------------------------------------

bool CGraphics_OGL::ChangeVideoMode(const CVideoMode& requested)
{
    // The window covers the desktop in full screen: no display switch can fail.
    const uint64_t start = BeginModeChange(requested);
    if (m_videoMode.fullScreen && m_context)
        m_swapWaits = m_context->SetSwapInterval(m_videoMode.verticalSync ? 1 : 0) && m_videoMode.verticalSync &&
            !m_path.presentWithoutSwap;
    ResetAppliedStates(true);
    if (m_created) {
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        ApplyScreenViewport();
        // Done with or without a letterbox here, unlike at creation, because the window may have a
        // new size that the driver has to take up.
        BlackenBuffers();
    }
    m_flippedBuffers = !IsWindowed() && !m_path.presentWithoutSwap;
    UpdateCursor(true);
    // After the blackening swaps neither the back buffer nor a copy from the old mode may be shown
    // again, so the next picture has to be a newly drawn one.
    m_present.Forget();
    FinishModeChange(start);
    return true;
}

void CGraphics_OGL::ApplyScreenViewport()
{
    // The logical screen's place in display pixels, scaled to the window's
    // real size (a full-screen window has the desktop's).
    const Geometry::CRect place = GetViewportInClient();
    int clientW = 0, clientH = 0;
    if (GetWindow())
        GetWindow()->GetClientSize(clientW, clientH);
    // Without a client height the picture's own bottom edge stands in, which makes the y below 0.
    if (clientH <= 0)
        clientH = place.bottom;
    // GL counts y from the bottom of the window: in a client area 1200 high, a picture from 0 to
    // 1080 starts at y = 1200 - 1080 = 120.
    glViewport(place.left, clientH - place.bottom, place.GetWidth(), place.GetHeight());
    // Clears stay inside the picture, so the bars beside it stay black.
    if (m_videoMode.letterbox) {
        // glClear ignores the viewport and obeys only the scissor box, so the same rectangle is
        // set twice.
        glScissor(place.left, clientH - place.bottom, place.GetWidth(), place.GetHeight());
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void CGraphics_OGL::BlackenBuffers()
{
    if (!m_context)
        return;
    // Both buffers of the swap chain: the bars beside a letterboxed picture
    // stay black. The swaps also make the driver size its buffers by the
    // window, which may have just changed size: one that last looked before
    // the change draws the next frame at the old size and shows black once
    // the swap shows it the new one.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        m_context->SwapBuffers();
    }
    // Disabling the test did not lose the box ApplyScreenViewport set, so enabling it is enough.
    // The clear colour needs no restoring, as gClear sets its own each time.
    if (m_videoMode.letterbox)
        glEnable(GL_SCISSOR_TEST);
}

void CGraphics_OGL::BlankWindow()
{
    if (!m_created || !m_context)
        return;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    m_context->SwapBuffers();
    if (m_videoMode.letterbox)
        glEnable(GL_SCISSOR_TEST);
    // With all marks cleared, a present with nothing drawn since decides on Present_Nothing, so
    // the old picture does not return over the blank window.
    m_present.Forget();
}

int CGraphics_OGL::GetBackBufferHeight() const
{
    // In a letterboxed full screen the back buffer is the desktop's, not the
    // logical screen's.
    int width = 0, height = 0;
    if (GetWindow())
        GetWindow()->GetClientSize(width, height);
    // A missing window or an empty client area falls back to the display height, and to the
    // logical screen's height where that is not set.
    if (height <= 0)
        height = m_videoMode.displayHeight > 0 ? m_videoMode.displayHeight : GetScreenHeight();
    return height;
}

// --- frames -----------------------------------------------------------------------------

void CGraphics_OGL::gClear(int flags)
{
    // The returned flags replace the caller's; if none of the three known bits is left, GL is not
    // called.
    flags = RedirectDirtyClear(flags);
    GLbitfield mask = 0;
    if (flags & Clear_Color)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & Clear_Depth)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & Clear_Stencil)
        mask |= GL_STENCIL_BUFFER_BIT;
    if (mask == 0 || !m_created)
        return;
    // The bytes the engine colour packs to, so that a clear matches a sprite
    // drawn in the same colour.
    const uint32_t c = GetPackedClearColor(true);
    // Red is the lowest byte: 0x00336699 gives red 0x99 / 255 = 0.6, green 0.4 and blue 0.2. Alpha
    // is cleared to 0 whatever the colour.
    glClearColor(float(c & 0xFF) / 255.0f, float(c >> 8 & 0xFF) / 255.0f, float(c >> 16 & 0xFF) / 255.0f, 0.0f);
    glClear(mask);
}

void CGraphics_OGL::gEndScene()
{
    glFlush();
    m_frameReady = true;
    // Without this mark the next gFlipBuffers would take the frame for an old one and repeat an
    // earlier picture or show nothing.
    m_present.FrameDrawn();
}

void CGraphics_OGL::gFlipBuffers()
{
    if (!m_context)
        return;
    const SPresentPlan& plan = PlanPresent(m_present.IsFresh(), !m_path.presentWithoutSwap, EPartScaling::Outward);
    // Returns before Decide on purpose of order: Decide clears the fresh mark, so a frame not
    // shown now still counts as fresh at the next present.
    if (plan.show == SPresentPlan::Show_Nothing)
        return;
    switch (m_present.Decide(m_path.presentWithoutSwap, plan.show == SPresentPlan::Show_Parts)) {
    case CGLPresentPolicy::Present_Nothing:
        // No frame kept to show the window system's request with: the next
        // frame answers it.
        if (plan.show == SPresentPlan::Show_Window)
            RepeatPaint();
        return;
    case CGLPresentPolicy::Present_Changed:
        PresentParts(plan);
        return;
    case CGLPresentPolicy::Present_BackBuffer:
        PresentKeepingBackBuffer();
        return;
    // The copy must precede the swap, after which the back buffer is undefined. A failed copy is
    // recorded as not kept, so an older frame is never shown in its place.
    case CGLPresentPolicy::Present_Swap:
        // Kept for a request to paint that no frame follows (the focus
        // going at full screen stops the frames).
        m_present.SetKept(KeepFrame());
        m_context->SwapBuffers();
        return;
    // Decide leaves the kept mark set here, so the same copy can answer further requests until a
    // new frame is swapped in.
    case CGLPresentPolicy::Present_Kept:
        ShowKeptFrame();
        m_context->SwapBuffers();
        return;
    }
}

// Shows the whole client area, and is also what PresentParts falls back on when one of its parts
// cannot be shown.
void CGraphics_OGL::PresentKeepingBackBuffer()
{
    int width = 0, height = 0;
    if (GetWindow())
        GetWindow()->GetClientSize(width, height);
    if (m_context->PresentWithoutSwap(0, 0, width, height))
        return;
    m_context->SwapBuffers(); // shows what it can; the back buffer is undefined after it
    m_present.ShowFailed();
    ResetDirtyRects(); // the next frame is drawn whole
}

void CGraphics_OGL::PresentParts(const SPresentPlan& plan)
{
    // The back buffer holds the picture drawn at its place: each part is
    // shown where it lands in the window.
    int clientWidth = 0, clientHeight = 0;
    if (GetWindow())
        GetWindow()->GetClientSize(clientWidth, clientHeight);
    for (const SPresentPart& part : plan.parts) {
        const SCellRect& r = part.window;
        // The y is flipped to count from the bottom: in a client area 600 high, a part from 150 to
        // 200 is passed as y = 400, height 50. On a failure the rest are dropped, since the whole
        // picture covers them.
        if (!m_context->PresentWithoutSwap(r.left, clientHeight - r.bottom, r.right - r.left, r.bottom - r.top)) {
            PresentKeepingBackBuffer();
            return;
        }
    }
}

// --- the kept frame ------------------------------------------------------------------------

bool CGraphics_OGL::KeepFrame()
{
    int width = 0, height = 0;
    if (GetWindow())
        GetWindow()->GetClientSize(width, height);
    if (width <= 0 || height <= 0)
        return false;
    // OpenGL 1.3 textures need power-of-two sides, so an 800 x 600 window takes a 1024 x 1024
    // texture and fills only its lower-left part.
    const int textureWidth = CHardwareTexture_OGL::NextPowerOfTwo(width);
    const int textureHeight = CHardwareTexture_OGL::NextPowerOfTwo(height);
    // Saves the texture binding, so that the copy does not change which texture later draws use.
    glPushAttrib(GL_TEXTURE_BIT);
    if (m_keptFrame == 0)
        glGenTextures(1, &m_keptFrame);
    glBindTexture(GL_TEXTURE_2D, m_keptFrame);
    // Storage is made anew only when the rounded size changes: going from 800 x 600 to 1000 x 700
    // keeps the 1024 x 1024 texture.
    if (textureWidth != m_keptTextureWidth || textureHeight != m_keptTextureHeight) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, textureWidth, textureHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        m_keptTextureWidth = textureWidth;
        m_keptTextureHeight = textureHeight;
    }
    // Takes the client area from its lower-left corner, letterbox bars included, since the scissor
    // box does not clip this copy.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    glPopAttrib();
    m_keptWidth = width;
    m_keptHeight = height;
    return true;
}

void CGraphics_OGL::ShowKeptFrame()
{
    // Every state touched is restored, so the render-state cache still
    // tells what the device holds.
    const int rect[4] = {0, 0, m_keptWidth, m_keptHeight};
    // Only the filled part is drawn: 800 of 1024 texels gives u1 = 0.78125, 600 of 1024 gives v1 =
    // 0.5859375. The divisors are not zero, because this runs only after KeepFrame has succeeded.
    const float texels[4] = {0, 0, float(m_keptWidth) / float(m_keptTextureWidth),
                             float(m_keptHeight) / float(m_keptTextureHeight)};
    // The kept size is passed as the window's too, so each texel lands on one pixel and nearest
    // filtering reproduces the frame.
    DrawTextureToWindow(m_gl, 4, m_keptFrame, texels, m_keptWidth, m_keptHeight, rect, GL_NEAREST);
}

void CGraphics_OGL::DeleteKeptFrame()
{
    if (m_keptFrame != 0 && m_context)
        glDeleteTextures(1, &m_keptFrame);
    m_keptFrame = 0;
    // The sizes must go with the texture: otherwise KeepFrame would find them unchanged for a new
    // texture name and copy into one that has no storage.
    m_keptTextureWidth = m_keptTextureHeight = 0;
    m_present.SetKept(false);
}

} // namespace Engine::Graphics
