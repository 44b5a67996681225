/*
 * Runs the life cycle of a renderer, with window, render targets, application hooks and mode
 * changes, and stands in for drawing with two counters. Create fits the mode, opens the window and
 * only then calls the application; Destroy undoes this, calling the application first. Draws and
 * flips pass through DrawPrimitives and gFlipBuffers, which count calls.
 */
#include "engine/graphics/Graphics_Null.h"

#include "engine/core/Log.h"
#include "engine/graphics/GraphicsHost.h"
#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/MemoryBuffers.h"
#include "engine/graphics/RenderTarget.h"

#include <vector>

namespace Engine::Graphics {

namespace {

// Covers the full 0 to 1 texture range and has no pixels to copy, release or restore.
class CNullRenderTarget : public CRenderTarget
{
public:
    using CRenderTarget::CRenderTarget;
    void CopyFromBackBuffer() override {}
    float GetLeftU() const override { return 0; }
    float GetTopV() const override { return 0; }
    float GetRightU() const override { return 1; }
    float GetBottomV() const override { return 1; }
    void ReleaseResources() override {}
    void Restore() override {}
};

} // namespace

CGraphics_Null::CGraphics_Null(Input::CInputState* windowRecord) : CGraphics(windowRecord) {}

CGraphics_Null::~CGraphics_Null()
{
    // Dropped in the body, while the object is still a whole CGraphics_Null, because the targets
    // were built with a pointer to it.
    m_target = nullptr;
    m_defaultTarget = nullptr;
}

bool CGraphics_Null::Create(const char* caption, const CVideoMode& mode)
{
    EnumVideoModes();
    m_videoMode = mode;
    AdjustVideoMode(m_videoMode);
    if (!CreateMainWindow(caption, 0))
        return false;
    m_flippedBuffers = !IsWindowed();
    m_defaultTarget = new CNullRenderTarget(this, m_videoMode.displayWidth, m_videoMode.displayHeight, true);
    m_target = m_defaultTarget;
    // Set before the hooks, so gBeginScene already succeeds inside them. If OnGraphicsCreate then
    // returns false, Create fails but Destroy still calls OnGraphicsDestroy.
    m_created = true;
    IGraphicsHost* app = GetApplication();
    if (app)
        app->OnGraphicsWindowCreate();
    UpdateCursor(true);
    return app ? app->OnGraphicsCreate() : true;
}

void CGraphics_Null::Destroy()
{
    // The hook runs while the targets and window still exist. m_created keeps it from running
    // after a failed window creation or on a second Destroy.
    if (IGraphicsHost* app = GetApplication(); app && m_created)
        app->OnGraphicsDestroy();
    m_target = nullptr;
    m_defaultTarget = nullptr;
    ReleaseDeviceObjects();
    DoneDirtyRects();
    DestroyMainWindow();
    m_created = false;
}

bool CGraphics_Null::ChangeVideoMode(const CVideoMode& mode)
{
    // The reset protocol every back end follows, without a device to reset.
    const uint64_t start = StopwatchNow();
    ReleaseDeviceObjects();
    m_videoMode = mode;
    AdjustVideoMode(m_videoMode);
    ApplyWindowStyle(m_videoMode);
    UpdateCursor(true);
    m_flippedBuffers = !IsWindowed();
    ResetDirtyRects();
    m_frameReady = false;
    // Restoring takes two passes: 1 before the applied states are reset and AfterDeviceRestore
    // runs, 0 after both.
    RestoreDeviceObjects(1);
    ResetAppliedStates();
    AfterDeviceRestore();
    RestoreDeviceObjects(0);
    ShiftStopwatch(start);
    return true;
}

void CGraphics_Null::DrawPrimitives(int, CVertexBuffer*, int, int, CIndexBuffer*)
{
    FlushRenderStates(true);
    // Counts calls, not primitives: one call with a count of 500 adds 1.
    ++m_drawCount;
}

ref_ptr<CVertexBuffer> CGraphics_Null::CreateVertexBuffer(int count, int vertexSize, uint32_t format, bool dynamic)
{
    return ref_ptr<CVertexBuffer>(new CMemoryVertexBuffer(this, count, vertexSize, format, dynamic));
}

ref_ptr<CIndexBuffer> CGraphics_Null::CreateIndexBuffer(int format, int count, int /*usage*/)
{
    return ref_ptr<CIndexBuffer>(new CMemoryIndexBuffer(this, format, count));
}

ref_ptr<CHardwareTexture> CGraphics_Null::CreateHardwareTexture(const SHardwareTextureParams& /*params*/)
{
    // Each request logs a line and yields null, so callers must cope without a texture.
    CLog::GetInstance().WriteLine("CGraphics_Null::CreateHardwareTexture() : FAILED : no device to hold textures");
    return nullptr;
}

ref_ptr<CRenderTarget> CGraphics_Null::CreateRenderTarget(int width, int height)
{
    return ref_ptr<CRenderTarget>(new CNullRenderTarget(this, width, height, false));
}

void CGraphics_Null::gFlipBuffers()
{
    if (m_frameReady)
        ++m_presentCount;
}

void CGraphics_Null::SetRenderTarget(CRenderTarget* target)
{
    // Null selects the default target, which is itself null before Create and after Destroy.
    m_target = target ? ref_ptr<CRenderTarget>(target) : m_defaultTarget;
}

ref_ptr<CRenderTarget> CGraphics_Null::GetRenderTarget()
{
    return m_target;
}

ref_ptr<CRenderTarget> CGraphics_Null::GetDefaultRenderTarget()
{
    return m_defaultTarget;
}

void CGraphics_Null::SetTexture(int stage, CTexture* /*texture*/)
{
    // Point filtering is requested whatever the texture, null included. Only stage 0 with dirty
    // rectangles off takes the cached path.
    if (stage == 0 && !IsDirtyRectsEnabled())
        SetTextureFilterCached(0, Filter_Point, Filter_Point);
    else
        SetTextureFilter(stage, Filter_Point, Filter_Point, Filter_MipNone, 0);
}

} // namespace Engine::Graphics
