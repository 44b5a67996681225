// The one renderer through which the engine draws. Back ends (OpenGL,
// software) fill the device operations; the base carries what they share:
// the main window and what its events ask of the renderer, the video mode and display modes,
// the render-state cache, the device-object registry with the reset
// protocol, the cursor, and the dirty-rectangle bookkeeping.
//
// Main thread only. Built from the application's input state, which is also
// the window record: its application pointer is the IGraphicsHost.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/graphics/PresentPlan.h"
#include "engine/graphics/RenderStateCache.h"
#include "engine/graphics/TextureFormat.h"
#include "engine/graphics/VideoMode.h"
#include "engine/platform/DisplayModeSource.h"
#include "engine/platform/Window.h"
#include "engine/reflection/Color.h"
#include "engine/reflection/FloatRect.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine {
struct CFontDescription;
}

namespace Engine::Input {
class CInputState;
}

namespace Engine::Graphics {

class CBufferedSpritesContainer;
class CDeviceObject;
class CFont;
class ISpriteFile;
class CDirtyRects;
class CHardwareTexture;
class CIndexBuffer;
class CLineRenderer;
class CMapFileManager;
class CPlaceFileManager;
class CRenderTarget;
class CSprFileManager;
class CTexture;
class CTextureManager;
class CVertexBuffer;
class IGraphicsHost;
struct SHardwareTextureParams;
namespace FillCounter {
struct SFillPrimitives;
}

class CGraphics
{
public:
    using WindowFactory = std::function<std::unique_ptr<Platform::IWindow>(
        const char* caption, const Platform::SWindowPlacement& placement, uint32_t flags)>;

    explicit CGraphics(Input::CInputState* windowRecord);
    virtual ~CGraphics();
    CGraphics(const CGraphics&) = delete;
    CGraphics& operator=(const CGraphics&) = delete;

    // --- device operations, in the order every back end fills them ---------------
    virtual bool SupportsLetterbox() { return true; }
    virtual void ShowCursor(bool show, bool previousShow, int shape);
    virtual void SetCursorPosition(int /*x*/, int /*y*/) {}
    virtual bool IsSoftware() { return false; }
    // True when drawing only what changed in a frame is worth its
    // bookkeeping: the software renderer, and a device that rasterises in
    // software and keeps its back buffer across a present.
    virtual bool PrefersDirtyRects() { return IsSoftware(); }
    // Draws only the pixels of [left, right) x [top, bottom) (the engine's
    // pixels), each as the primitive drawn without the clip would, until
    // the clip is lifted; false, drawing everything, when the renderer has
    // no such clip.
    virtual bool SetDrawClip(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) { return false; }
    virtual void ClearDrawClip() {}
    virtual void SetLight(int index, const SLight& light) = 0;
    virtual void SetMaterial(int face, const SMaterial& material) = 0;
    virtual void SetFog(const SFog& fog) = 0;
    virtual void SetViewMatrix(const SMatrix34& matrix) { m_viewMatrix = matrix; }
    virtual void SetWorldMatrix(const SMatrix34& matrix) { m_worldMatrix = matrix; }
    virtual void SetPerspective(float width, float height, float zNear, float zFar) = 0;
    virtual void SetOrtho(float width, float height, float zNear, float zFar) = 0;
    // Window pixels, origin top-left, y downwards: the 2-D path's projection.
    virtual void SetOrtho2(float width, float height, float zNear, float zFar) = 0;
    virtual void GetBufferOffset(float& x, float& y) { x = y = 0; }
    virtual void GetTextureOffset(float& x, float& y) { x = y = 0; }
    // Flushes the render-state cache fully, then draws count primitives.
    virtual void DrawPrimitives(int type, CVertexBuffer* vertices, int start, int count, CIndexBuffer* indices) = 0;
    virtual ref_ptr<CVertexBuffer> CreateVertexBuffer(int count, int vertexSize, uint32_t format, bool dynamic) = 0;
    virtual ref_ptr<CIndexBuffer> CreateIndexBuffer(int format, int count, int usage) = 0;
    // Null on failure (logged).
    virtual ref_ptr<CHardwareTexture> CreateHardwareTexture(const SHardwareTextureParams& params) = 0;
    virtual ref_ptr<CRenderTarget> CreateRenderTarget(int width, int height) = 0;
    virtual bool HasRGBAColorOrder() = 0;
    virtual void gClear(int flags) = 0;
    // False when nothing may be drawn this frame.
    virtual bool gBeginScene() = 0;
    virtual void gEndScene() = 0;
    // Presents the frame gEndScene finished, as the plan says (PlanPresent);
    // asked again without a new frame (the window asked to be painted
    // again) it shows the last one again, whole.
    virtual void gFlipBuffers() = 0;
    // True when gFlipBuffers waits for the display's refresh; otherwise the
    // application paces its frames itself.
    virtual bool IsPresentPaced() const { return false; }
    virtual bool InitDriverLibrary() = 0;
    virtual void DoneDriverLibrary() = 0;
    // False when the old mode had to be restored.
    virtual bool ChangeVideoMode(const CVideoMode& mode) = 0;
    // Creates the window and the device, then calls OnGraphicsCreate.
    virtual bool Create(const char* caption, const CVideoMode& mode) = 0;
    virtual void Destroy() = 0;
    virtual void SetRenderTarget(CRenderTarget* target) = 0;
    virtual ref_ptr<CRenderTarget> GetRenderTarget() = 0;
    virtual ref_ptr<CRenderTarget> GetDefaultRenderTarget() = 0;
    virtual void Unused34(int, int) {}
    virtual void SetRenderTargetTexture(int stage, CRenderTarget* target) = 0;
    // Also resets the stage's filters to point, point, none (for stage 0
    // outside dirty-rectangle mode through the cache).
    virtual void SetTexture(int stage, CTexture* texture) = 0;
    virtual void SetTextureAddress(int stage, int u, int v) = 0;
    virtual void SetTextureFilter(int stage, int min, int mag, int mip, int skipMask) = 0;
    virtual void SetCullMode(int mode) = 0;
    virtual void SetFrontFace(int winding) = 0;
    // Switches a feature on the device at once (bypasses the cache).
    virtual void gSwitch(int index, bool on) = 0;
    virtual void SetCursorShape(int shape);
    virtual void SetDeviceBlendFunc(int source, int destination, int skipMask) = 0;
    virtual void SetDepthFunc(int compare) = 0;
    virtual void SetColorMaterial(int source) = 0;
    virtual void SetLightModel(int value) = 0;
    virtual void SetAmbientLight(float r, float g, float b, float a) = 0;
    virtual void SetLightModel2(int value) = 0;
    virtual void SetColorWriteMask(bool r, bool g, bool b, bool a) = 0;
    virtual void SetAlphaFunc(int compare, float reference) = 0;
    virtual void SetShadeModel(int model) = 0;
    virtual void SetStencilWriteMask(uint32_t mask) = 0;
    virtual void SetStencilOp(int fail, int depthFail, int pass) = 0;
    virtual void SetStencilFunc(int compare, int reference, uint32_t mask) = 0;
    virtual void SetTexGen(int stage, int mode) = 0;
    virtual void SetTextureMatrix(int stage, const SMatrix34& matrix) = 0;
    virtual void SetTextureStageCombine(int stage, int operation, int channel, int argument1, uint32_t constant1,
                                        int argument2, uint32_t constant2) = 0;

    // --- render state through the cache -----------------------------------------------
    void SetSwitch(int index, bool on);
    void Enable(int index) { SetSwitch(index, true); }
    void Disable(int index) { SetSwitch(index, false); }
    void SetBlendFunc(int source, int destination);
    void SetTextureFilterCached(int stage, int min, int mag);
    // Sends the wanted states that differ from the applied ones; full: the
    // switches and the blend pair too, else only the stage-0 filters.
    void FlushRenderStates(bool full);
    // Forgets what the device holds, so every wanted state is sent again;
    // all: the switches and the blend pair too, else only the filters.
    void ResetAppliedStates(bool all = true);
    const SRenderStateCache& GetRenderStates() const { return m_states; }

    // --- device objects and the reset protocol ------------------------------------------
    void RegisterDeviceObject(CDeviceObject* object);
    void UnregisterDeviceObject(CDeviceObject* object);
    const std::vector<CDeviceObject*>& GetDeviceObjects() const { return m_deviceObjects; }
    void ReleaseDeviceObjects();
    // The release before a device reset (a mode change's, or a lost
    // device's): only the objects whose resources do not survive it; true
    // when a texture made from a bitmap was among them.
    bool ReleaseDeviceObjectsLostByReset();
    void RestoreDeviceObjects(int group);
    // Between the two restore groups: sprite bitmaps (only when textures
    // were lost), then OnGraphicsRestored.
    void AfterDeviceRestore(bool texturesLost = true);
    // The sprite files' reload of their bitmaps, run first by AfterDeviceRestore
    // (set by the module that owns sprite files; empty clears it).
    void SetSpriteBitmapReloader(std::function<void()> reload) { m_reloadSpriteBitmaps = std::move(reload); }
    // The sprite-file manager lives in the module above that owns sprite
    // files: it makes the manager and hands it in once (with the manager's
    // reference-counted base, which this module cannot name). The renderer
    // keeps it until DropResourceManagers, which back ends call before their
    // texture registry goes.
    void SetSprFileManager(CSprFileManager* manager, CReferenced* reference);
    // The map and place-file managers come the same way, after the sprite
    // files' (their files load sprite files through it).
    void SetMapFileManager(CMapFileManager* manager, CReferenced* reference);
    void SetPlaceFileManager(CPlaceFileManager* manager, CReferenced* reference);
    void DropResourceManagers();
    // A font of the sprite the description names in the file. Throws
    // CException when the sprite is missing or does not fit the description.
    ref_ptr<CFont> CreateFont(ISpriteFile* file, const CFontDescription& description);
    void DrawBufferedPrimitives(CVertexBuffer* vertices, CTexture* texture, int firstQuad, int quadCount);

    // --- dirty rectangles (all nothing outside dirty-rectangle mode) ---------------------
    bool IsDirtyRectsEnabled() const { return m_dirtyRects.get_raw() != nullptr; }
    // Dirty-rectangle mode: the blending and filter the redraw gave the
    // device, which the cache does not follow there (for the fill counters).
    void NoteRedrawStates(bool blending, bool linear)
    {
        m_states.redrawBlending = blending;
        m_states.redrawLinear = linear;
    }
    CDirtyRects* GetDirtyRects() const { return m_dirtyRects.get_raw(); }
    // What this present shows (PresentPlan.h). The renderer gives what only
    // it knows: whether its frame is fresh (drawn since its last present),
    // whether a present flips its back buffer away, and how it scales a
    // part; the base adds the rest: whether a frame is ready, the window's
    // paint request, the changed rectangles (in dirty-rectangle mode), the
    // picture's place in the window. A plan of the whole window answers the
    // paint request; a renderer that then cannot show it asks again
    // (RepeatPaint).
    const SPresentPlan& PlanPresent(bool fresh, bool flipped, EPartScaling scaling);
    void RepeatPaint() { m_paintPending = true; }
    // Enters dirty-rectangle mode: the tracker and three empty containers.
    void InitDirtyRects();
    // Leaves dirty-rectangle mode for good, for a draw that reaches the
    // device directly, which the mode cannot tell apart between frames: what
    // the frame recorded so far is drawn now, whole, and the render-state
    // cache takes over the blending and the filter the mode kept per quad.
    void LeaveDirtyRects();
    bool IsRedrawingDirtyRects() const { return m_redrawingDirty; }
    void DoneDirtyRects();
    // Start of a frame: every cell clean.
    void ClearDirtyRects();
    // End of a frame's drawing: marks what changed since the shown frame,
    // draws it again, and rotates the containers.
    void UpdateDirtyRects();
    void ResetDirtyRects();
    void RotateSpriteContainers();
    // gClear's first step in dirty-rectangle mode: a colour clear becomes a
    // full-screen quad of the clear colour that takes part in the
    // bookkeeping. Returns the flags left for the device.
    int RedirectDirtyClear(int flags);
    // Dirty-rectangle mode: keeps line segments (pairs of vertices) with the
    // recorded blend state for the frame's comparison.
    void BufferLineSegments(const SSpriteVertex* ends, int segmentCount);
    CBufferedSpritesContainer* GetCurrentSprites() const { return m_currentSprites.get_raw(); }
    // The quads of the frame shown last.
    CBufferedSpritesContainer* GetShownSprites() const { return m_shownSprites.get_raw(); }
    // Dirty-rectangle mode: keeps a finished sprite quad with its texture and
    // the recorded blend state for the frame's comparison.
    void BufferSpriteQuad(const SSpriteVertex* quad, CTexture* texture);

    // --- window and cursor ----------------------------------------------------------------------
    IGraphicsHost* GetApplication() const;
    Input::CInputState* GetWindowRecord() const { return m_windowRecord; }
    Platform::IWindow* GetWindow() const { return m_window.get(); }
    void RequestClose() { m_closeRequested = true; }
    // The text is UTF-8; nothing without a window.
    void SetCaption(const char* caption);
    bool IsCloseRequested() const { return m_closeRequested; }
    void UpdateCursor(bool force);
    static Platform::ESystemCursor LoadCursorForShape(int shape);
    // The placement for a mode, at creation and after every mode change.
    static Platform::SWindowPlacement ComputeWindowRect(const Platform::SDisplayMode& desktop, const CVideoMode& mode);
    void ApplyWindowStyle(const CVideoMode& mode);
    // --- what the window's events ask of the renderer --------------------------------------
    // The application's window procedure (engine/app) reads the events and
    // calls these; the renderer reads none itself.
    //
    // A full-screen window whose application lost the focus gets out of
    // the way of the program the player switched to (the window's
    // StepAsideFromFullScreen: the window manager is asked to minimise it,
    // unless the focus is back already). While the window is away from full
    // screen the sizes it passes through are not laid out. Nothing unless
    // created, at full screen, with a window.
    void StepAsideFromFullScreen();
    // The application is active again at full screen: the window is shown
    // again over the display, whatever the window manager made of the
    // minimise (the window's ComeBackToFullScreen), and the picture laid
    // out again only when the display's size changed while it was away.
    // Nothing unless created, at full screen, with a window.
    void ReturnToFullScreen();
    // A pointer position in client pixels as a point of the logical screen,
    // clamped to it.
    Geometry::CPoint PointerToScreen(int x, int y) const;
    // The window's contents must be shown again: the last frame is
    // presented whole at once, the black around the picture too, active or
    // not (at full screen no frame runs once the focus goes, which may
    // follow at once); a renderer that has nothing to show yet shows the
    // whole window with its next frame.
    void OnPaint();
    // The window's client area has a size the picture was not laid out
    // for (a window manager gave a full-screen window the display's new
    // size, or a program resized the window): the back end lays it out
    // again for that size, as a mode change does, and the next frame is
    // drawn and shown whole. At full screen the window's size is the
    // desktop's from then on, whatever its size (smaller than the picture:
    // scaled down into it); a window keeps its mode and shows the picture
    // scaled over its client area. A size not laid out (the change failed,
    // or the window is minimised) is tried again at the next size event,
    // a minimised window's once the pump's events are handled after it is
    // back (LayOutPendingSize).
    void OnWindowResized();
    // The window's events are all handled: a size left for later (the
    // window was minimised) is laid out now.
    void LayOutPendingSize()
    {
        if (m_layoutPending)
            OnWindowResized();
    }
    // Tests hand in a fake window and display modes before Create.
    void SetWindowFactory(WindowFactory factory) { m_windowFactory = std::move(factory); }
    void SetDisplayModeSource(std::unique_ptr<Platform::IDisplayModeSource> source);

    // --- video modes ---------------------------------------------------------------------------
    void EnumVideoModes();
    // False, logged, where the video system reports no desktop (no display):
    // no window can be made there, so a back end's Create answers false and
    // the driver table moves on, instead of the mode check throwing and
    // ending the whole start-up.
    bool HasDesktop() const;
    void AdjustVideoMode(CVideoMode& mode);
    static void FitVideoMode(const Platform::SDisplayMode& desktop, CVideoMode& mode, bool letterboxAllowed);
    // Client points are display pixels: back ends show the display-size back
    // buffer over the whole client area, so the window procedure scales a
    // client area of another size (a full-screen desktop window) first.
    Geometry::CPoint ClientToLogical(const Geometry::CPoint& client) const;
    Geometry::CPoint LogicalToClient(const Geometry::CPoint& logical) const;
    // A display pixel as a pixel of the window's client area, which can be
    // of another size (a full-screen window over the desktop).
    Geometry::CPoint DisplayToClient(const Geometry::CPoint& display) const;
    // Where the logical screen is shown in the window's client area: the
    // viewport, scaled from display to client pixels (rounded). The logical
    // screen's rectangle before a mode is set.
    Geometry::CRect GetViewportInClient() const;
    void LogVideoModes() const;
    const std::vector<Platform::SDisplayMode>& GetDisplayModes() const { return m_displayModes; }
    const Platform::SDisplayMode& GetDesktopMode() const { return m_desktopMode; }
    // The display's refresh in Hz (the desktop's: full screen does not
    // switch the display); 60 when unknown.
    int GetRefreshRate() const;

    // --- simple accessors ----------------------------------------------------------------------
    bool IsWindowed() const { return !m_videoMode.fullScreen; }
    CVideoMode& GetVideoMode() { return m_videoMode; }
    const CVideoMode& GetVideoMode() const { return m_videoMode; }
    int GetScreenWidth() const { return m_videoMode.width; }
    int GetScreenHeight() const { return m_videoMode.height; }
    void SetClearColor(float r, float g, float b) { m_clearColor = {r, g, b, 1.0f}; }
    const SColorF& GetClearColor() const { return m_clearColor; }
    // The clear colour as every renderer clears with it: each channel packed
    // as the engine colour packs it (NaN and out-of-range channels limited
    // first), alpha 255, red in bits 16..23 (a D3DCOLOR), or in the low byte
    // with rgbaOrder.
    uint32_t GetPackedClearColor(bool rgbaOrder = false) const
    {
        const uint32_t r = PackColorChannel(m_clearColor.r), g = PackColorChannel(m_clearColor.g),
                       b = PackColorChannel(m_clearColor.b);
        return 0xFF000000u | (rgbaOrder ? b << 16 | g << 8 | r : r << 16 | g << 8 | b);
    }
    bool IsCreated() const { return m_created; }
    bool IsInScene() const { return m_inScene; }
    void SetInScene(bool inScene) { m_inScene = inScene; }
    float GetGlobalAlpha() const { return m_globalAlpha; }
    void SetGlobalAlpha(float alpha) { m_globalAlpha = alpha; }
    void SetVideoMemoryRecord(uint32_t* totalAndFree) { m_videoMemory = totalAndFree; }
    void SetCheckDriver(bool check) { m_checkDriver = check; }
    void SetMinimumFreeVideoMemory(int bytes) { m_minimumFreeVideoMemory = bytes; }
    void SetLetterboxAllowed(bool allowed) { m_letterboxAllowed = allowed; }
    int GetCursorShape() const { return m_cursorShape; }
    CSprFileManager* GetSprFileManager() const { return m_sprFileManager; }
    CPlaceFileManager* GetPlaceFileManager() const { return m_placeFileManager; }
    CMapFileManager* GetMapFileManager() const { return m_mapFileManager; }
    CTextureManager* GetTextureManager() const { return m_textureManager; }
    CLineRenderer* GetLineRenderer() const { return m_lineRenderer; }

    // The formats the device offers, in the back end's order; filled when the
    // device is created.
    TextureFormatList& GetTextureFormats() { return m_textureFormats; }
    // The index in GetTextureFormats() for an upload of the reference format
    // at the current mode's colour plus alpha bits; throws when none fits.
    int ChooseTextureFormat(const CPixelFormat& reference, int minAlphaBits) const;

    // --- 2-D transform ------------------------------------------------------------------------
    // (m00, m01, tx, m10, m11, ty). Nothing changes it after construction:
    // it stays the identity, and sprites missing the visible area are skipped.
    const float* GetTransform2D() const { return m_transform2D; }
    bool IsTransformIdentity() const { return m_transformIsIdentity; }
    bool IsVisibilityTestEnabled() const { return m_visibilityTest; }
    // The screen, mapped through the inverse transform when there is one.
    Geometry::CFloatRect GetVisibleArea() const;

protected:
    // Shows black over the whole window, before ApplyWindowStyle changes its
    // size: the window system carries the window's last picture to the new
    // size (unscaled, in a corner) until a frame is presented there, and
    // black is all it may show of the old size. Nothing without a device.
    virtual void BlankWindow() {}
    // Creates the main window for m_videoMode through the factory (the
    // system's window by default); false when it cannot be made.
    bool CreateMainWindow(const char* caption, uint32_t flags);
    void DestroyMainWindow();
    // The texture registry of a back end that needs one and was handed
    // none; ReleaseOwnTextureManager lets go of it only when it was made here.
    void CreateOwnTextureManager();
    void ReleaseOwnTextureManager();
    // The application's calls on a device made and on one about to go,
    // each in its log section (nothing without an application).
    void CallOnGraphicsCreate();
    void CallOnGraphicsDestroy();
    // Create's first steps for a back end with a window of its own: the
    // display modes are read and the mode is fitted to them, full screen or
    // windowed as asked; false (logged) where there is no desktop.
    bool TakeCreationMode(const CVideoMode& mode);
    // A mode change on a device that lives through it. Begin fits the mode,
    // releases the device objects the change loses, takes the mode and
    // styles the window; it returns the stopwatch reading for Finish, which
    // starts the frame afresh, restores the device objects (the sprite
    // bitmaps between the two groups, when textures were lost) and takes
    // the change's time off the game time.
    uint64_t BeginModeChange(const CVideoMode& requested);
    void FinishModeChange(uint64_t since);
    // Resets do not count as game time: the reading before one, and the
    // stopwatch shifted by the time since then (nothing while it is stopped).
    static uint64_t StopwatchNow();
    static void ShiftStopwatch(uint64_t since);
    // A draw call for the fill counter, as the back end draws it: with
    // blending on or off, and textured with a linear filter or not. The
    // caller checks FillCounter::IsEnabled first.
    // clip: only what lies inside it counts (the screen's bounds hold too).
    void CountFill(const FillCounter::SFillPrimitives& primitives, bool blended, bool filtered,
                   const Geometry::CRect* clip = nullptr) const;
    // The render-state cache's view after a full flush: blending on, and
    // stage 0's filters linear.
    bool IsBlendApplied() const;
    bool IsLinearFilterApplied() const;

    CLineRenderer* m_lineRenderer = nullptr; // owned; made with the renderer, started by the graphics start-up
    bool m_inScene = false;
    float m_globalAlpha = 1.0f;
    uint32_t* m_videoMemory = nullptr; // {total, free} in bytes, -1 unmeasured
    bool m_checkDriver = false;
    int m_minimumFreeVideoMemory = -1;
    float m_transform2D[6] = {1, 0, 0, 0, 1, 0};
    float m_inverseTransform2D[6] = {1, 0, 0, 0, 1, 0};
    bool m_transformIsIdentity = true;
    bool m_visibilityTest = true;
    bool m_letterboxAllowed = true;
    CSprFileManager* m_sprFileManager = nullptr; // owned references, created with their managers
    SRenderStateCache m_states;
    TextureFormatList m_textureFormats;
    Input::CInputState* m_windowRecord;
    bool m_created = false;
    bool m_frameReady = false;
    bool m_paintPending = false; // see PlanPresent
    SPresentPlan m_presentPlan; // the last present's, its storage kept
    std::vector<SCellRect> m_changedRects; // the last present's, its storage kept
    bool m_modeChangeLostTextures = false; // between BeginModeChange and FinishModeChange
    bool m_closeRequested = false;
    SColorF m_clearColor;
    SMatrix34 m_worldMatrix;
    SMatrix34 m_viewMatrix;
    int m_lastCursorShape = -1;
    int m_cursorShape = 1;
    bool m_lastShow = true; // the visibility last handed to ShowCursor
    bool m_flippedBuffers = false;
    ref_ptr<CBufferedSpritesContainer> m_currentSprites, m_shownSprites, m_spareSprites;
    ref_ptr<CDirtyRects> m_dirtyRects; // its presence is dirty-rectangle mode
    bool m_redrawingDirty = false; // the draws reaching the device are the mode's own
    CPlaceFileManager* m_placeFileManager = nullptr;
    CMapFileManager* m_mapFileManager = nullptr;
    CTextureManager* m_textureManager = nullptr;
    CVideoMode m_videoMode;
    std::vector<CDeviceObject*> m_deviceObjects; // not owning
    std::vector<Platform::SDisplayMode> m_displayModes;
    Platform::SDisplayMode m_desktopMode;

private:
    void FlushSwitchesAndBlend();
    // The client size a mode's window has once placed (the desktop's at
    // full screen), which the layout is made for.
    void NoteLayoutSize(const CVideoMode& mode, const Platform::SWindowPlacement& placement);
    // OnWindowResized's steps: the full-screen window's size as the
    // desktop's, then the back end's change; false when the picture stays
    // laid out for the old size (the fit refused the new one, or the change
    // failed and the back end kept its previous mode).
    void TakeWindowAsDesktop(int width, int height);
    bool LayOutForWindow();
    // Created, at full screen, with a window: what the window steps aside
    // from and returns to.
    bool IsShownAtFullScreen() const;
    Geometry::CPoint ClientToDisplay(int x, int y) const;

    std::unique_ptr<Platform::IWindow> m_window;
    int m_layoutWidth = 0, m_layoutHeight = 0; // see NoteLayoutSize
    bool m_layoutPending = false; // resized while minimised or away: laid out by LayOutPendingSize
    bool m_keepWindowPlacement = false; // a layout for the window's own size: ApplyWindowStyle leaves it
    WindowFactory m_windowFactory;
    std::function<void()> m_reloadSpriteBitmaps;
    bool m_ownsTextureManager = false;
    ref_ptr<CReferenced> m_sprFileManagerReference;
    ref_ptr<CReferenced> m_mapFileManagerReference;
    ref_ptr<CReferenced> m_placeFileManagerReference;
    std::unique_ptr<Platform::IDisplayModeSource> m_modeSource;
};

} // namespace Engine::Graphics
