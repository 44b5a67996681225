// The renderer base: construction and teardown, the render-state cache, the
// device-object registry and the dirty-rectangle bookkeeping.
#include "engine/graphics/Graphics.h"

#include "engine/core/Log.h"
#include "engine/graphics/BufferedSpritesContainer.h"
#include "engine/graphics/DeviceObject.h"
#include "engine/graphics/DirtyRects.h"
#include "engine/graphics/FillCounter.h"
#include "engine/graphics/GraphicsHost.h"
#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/input/InputState.h"

#include <algorithm>
#include <cstring>

namespace Engine::Graphics {

// The window record is kept as a plain pointer and never deleted here, so it has to outlive the
// renderer. It may be null, in which case GetApplication answers null and the application's
// callbacks are skipped.
CGraphics::CGraphics(Input::CInputState* windowRecord) : m_windowRecord(windowRecord)
{
    // The line renderer receives this object before the back end's constructor has run, when the
    // device operations are still pure virtual. Its constructor may therefore keep the pointer but
    // not draw or create buffers through it.
    m_lineRenderer = new CLineRenderer(this);
}

CGraphics::~CGraphics()
{
    // The managers go while the device and the object registry still exist, because dropping the
    // last reference to their files can release device objects that unregister here.
    DropResourceManagers();
    // The sprite queue's buffer and the line buffers are device objects of
    // this renderer: they go before the check for undeleted ones.
    if (GetSpriteGraphics() == this)
        DoneSpriteQueue();
    delete m_lineRenderer;
    m_lineRenderer = nullptr;
    if (!m_deviceObjects.empty()) {
        CLog::GetInstance().WriteLine("Engine::Graphics::CDeviceObjectManager() : Undeleted device objects found!");
        // Detached first, so that neither their release nor their later
        // destruction reaches this dying renderer.
        std::vector<CDeviceObject*> objects;
        // Swapping the list out leaves the registry empty, so an unregister during the releases
        // below cannot change the vector being walked.
        objects.swap(m_deviceObjects);
        // Every object is detached before the first one is released, which is why this takes two
        // loops and not one.
        for (CDeviceObject* object : objects)
            object->m_graphics = nullptr;
        for (CDeviceObject* object : objects)
            object->ReleaseResources();
    }
    DoneDirtyRects();
    m_textureFormats.clear();
    DestroyMainWindow();
}

// The cast is unchecked: whatever is stored as the record's application pointer must really be an
// IGraphicsHost.
IGraphicsHost* CGraphics::GetApplication() const
{
    return m_windowRecord ? static_cast<IGraphicsHost*>(m_windowRecord->GetApplication()) : nullptr;
}

Geometry::CFloatRect CGraphics::GetVisibleArea() const
{
    const float w = float(GetScreenWidth()), h = float(GetScreenHeight());
    if (m_transformIsIdentity)
        return Geometry::CFloatRect(0, 0, w, h);
    // The transform can rotate or mirror the screen, so all four corners are mapped and their
    // bounding box is returned. For 800 x 600 and an inverse of (0, -1, 0, 1, 0, 0), the corners
    // become (0, 0), (0, 800), (-600, 800) and (-600, 0), which gives left -600, top 0, right 0,
    // bottom 800.
    const float* m = m_inverseTransform2D;
    const float xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h};
    // The box starts inside out, so the first corner replaces all four sides.
    Geometry::CFloatRect area(1e30f, 1e30f, -1e30f, -1e30f);
    for (int i = 0; i < 4; ++i) {
        const float x = m[0] * xs[i] + m[1] * ys[i] + m[2];
        const float y = m[3] * xs[i] + m[4] * ys[i] + m[5];
        area.Set(std::min(area.left, x), std::min(area.top, y), std::max(area.right, x), std::max(area.bottom, y));
    }
    return area;
}

int CGraphics::ChooseTextureFormat(const CPixelFormat& reference, int minAlphaBits) const
{
    // The namespace qualifier is needed: without it the name would find this member function and
    // not the free one that searches the list.
    return Graphics::ChooseTextureFormat(m_textureFormats, m_videoMode.colorBits + m_videoMode.alphaBits, reference,
                                         minAlphaBits);
}

// --- render-state cache ----------------------------------------------------------

void CGraphics::SetSwitch(int index, bool on)
{
    // The switch table is fixed; other indices would write past it.
    if (index < 0 || index >= kRenderSwitchCount)
        return;
    // In dirty-rectangle mode the switch reaches the device at once, and blending is also recorded
    // because each buffered quad carries its own blending flag. Outside the mode only the wanted
    // value changes, and nothing is sent until a full flush.
    if (IsDirtyRectsEnabled()) {
        if (index == Switch_AlphaBlend)
            m_states.dirtyBlending = on;
        gSwitch(index, on);
        return;
    }
    m_states.wantedSwitches[index] = on ? 1 : 0;
}

void CGraphics::SetBlendFunc(int source, int destination)
{
    // Dirty-rectangle mode stores the pair for the quads recorded from now on; otherwise it waits
    // for FlushSwitchesAndBlend. The device is not touched in either case.
    int* pair = IsDirtyRectsEnabled() ? m_states.dirtyBlend : m_states.wantedBlend;
    pair[0] = source;
    pair[1] = destination;
}

void CGraphics::SetTextureFilterCached(int stage, int min, int mag)
{
    // The cache covers stage 0 alone, so other stages go straight to the device with a skip mask
    // of 0. In dirty-rectangle mode stage 0 does too, and whether either filter is linear is noted
    // for the quads that follow.
    if (stage != 0 || IsDirtyRectsEnabled()) {
        if (stage == 0)
            m_states.dirtyLinear = min == Filter_Linear || mag == Filter_Linear;
        SetTextureFilter(stage, min, mag, Filter_MipNone, 0);
        return;
    }
    m_states.wantedFilters[0] = min;
    m_states.wantedFilters[1] = mag;
    m_states.wantedFilters[2] = Filter_MipNone;
}

void CGraphics::FlushSwitchesAndBlend()
{
    for (int i = 0; i < kRenderSwitchCount; ++i) {
        if (m_states.wantedSwitches[i] != m_states.appliedSwitches[i]) {
            gSwitch(i, m_states.wantedSwitches[i] != 0);
            m_states.appliedSwitches[i] = m_states.wantedSwitches[i];
        }
    }
    // Each set bit marks a factor the device already has. If only the destination changed, skip is
    // 1 and the call still goes out; at 3 both match and it is saved.
    int skip = 0;
    if (m_states.wantedBlend[0] == m_states.appliedBlend[0])
        skip |= 1;
    if (m_states.wantedBlend[1] == m_states.appliedBlend[1])
        skip |= 2;
    if (skip != 3) {
        SetDeviceBlendFunc(m_states.wantedBlend[0], m_states.wantedBlend[1], skip);
        m_states.appliedBlend[0] = m_states.wantedBlend[0];
        m_states.appliedBlend[1] = m_states.wantedBlend[1];
    }
}

void CGraphics::FlushRenderStates(bool full)
{
    if (IsDirtyRectsEnabled())
        return; // state there is applied at once or kept per quad
    if (full)
        FlushSwitchesAndBlend();
    // One bit per filter, in the order min, mag, mip. When only mag differs, skip is 1 | 4 = 5; 7
    // means that nothing has to be sent.
    int skip = 0;
    for (int i = 0; i < 3; ++i)
        if (m_states.wantedFilters[i] == m_states.appliedFilters[i])
            skip |= 1 << i;
    if (skip != 7) {
        SetTextureFilter(0, m_states.wantedFilters[0], m_states.wantedFilters[1], m_states.wantedFilters[2], skip);
        std::copy(m_states.wantedFilters, m_states.wantedFilters + 3, m_states.appliedFilters);
    }
}

bool CGraphics::IsBlendApplied() const
{
    // The applied values are not maintained in dirty-rectangle mode, so the answer comes from what
    // the redraw reported through NoteRedrawStates.
    if (IsDirtyRectsEnabled())
        return m_states.redrawBlending;
    // After ResetAppliedStates the value is -1, which counts as not blended until the next full
    // flush.
    return m_states.appliedSwitches[Switch_AlphaBlend] == 1;
}

bool CGraphics::IsLinearFilterApplied() const
{
    if (IsDirtyRectsEnabled())
        return m_states.redrawLinear;
    const auto linear = [](int filter) { return filter == Filter_Linear || filter == Filter_Anisotropic; };
    return linear(m_states.appliedFilters[0]) || linear(m_states.appliedFilters[1]);
}

void CGraphics::CountFill(const FillCounter::SFillPrimitives& primitives, bool blended, bool filtered,
                          const Geometry::CRect* clip) const
{
    // The area starts as the screen and the clip can only shrink it. If nothing is left, the draw
    // is still counted, with 0 pixels.
    float left = 0, top = 0, right = float(GetScreenWidth()), bottom = float(GetScreenHeight());
    if (clip) {
        left = std::max(left, float(clip->left)), top = std::max(top, float(clip->top));
        right = std::min(right, float(clip->right)), bottom = std::min(bottom, float(clip->bottom));
    }
    const double pixels =
        left < right && top < bottom ? FillCounter::CoveredPixels(primitives, left, top, right, bottom) : 0.0;
    // Adding 0.5 before the cast rounds to the nearest whole pixel: 10.6 becomes 11, 10.4 becomes
    // 10.
    FillCounter::AddDraw(uint64_t(pixels + 0.5), blended, filtered);
}

void CGraphics::ResetAppliedStates(bool all)
{
    if (all) {
        // Wanted switches are 0 or 1, so -1 matches neither and the next full flush sends every
        // one of them.
        std::fill(m_states.appliedSwitches, m_states.appliedSwitches + kRenderSwitchCount, -1);
        m_states.appliedBlend[0] = m_states.appliedBlend[1] = -1;
    }
    std::fill(m_states.appliedFilters, m_states.appliedFilters + 3, -1);
}

// --- device objects ---------------------------------------------------------------------

void CGraphics::RegisterDeviceObject(CDeviceObject* object)
{
    m_deviceObjects.push_back(object);
}

void CGraphics::UnregisterDeviceObject(CDeviceObject* object)
{
    // An object that is not in the list is ignored, which covers those the destructor has already
    // taken out.
    auto it = std::find(m_deviceObjects.begin(), m_deviceObjects.end(), object);
    if (it != m_deviceObjects.end())
        m_deviceObjects.erase(it);
}

namespace {
// Calls operation on every object in list order, holding a reference during
// the call. An object that leaves the list during its own call (its last
// other reference dropped) does not make the walk skip its successor.
template <class Operation> void ForEachDeviceObject(std::vector<CDeviceObject*>& objects, Operation operation)
{
    // The walk uses an index and reads the size anew each round, so objects registered during a
    // call may reallocate the vector and are still visited.
    for (size_t i = 0; i < objects.size();) {
        CDeviceObject* object = objects[i];
        {
            ref_ptr<CDeviceObject> hold(object);
            operation(*object);
        }
        // The object may be gone once hold is released, so only its address is compared. In a list
        // A, B, C where B leaves during its call, slot 1 now holds C and i stays 1; if C leaves,
        // the bounds test ends the walk.
        if (i < objects.size() && objects[i] == object)
            ++i;
    }
}
} // namespace

void CGraphics::CreateOwnTextureManager()
{
    // A manager that is already there is kept and not marked as owned, so ReleaseOwnTextureManager
    // will leave it alone.
    if (m_textureManager)
        return;
    m_textureManager = new CTextureManager(this);
    m_textureManager->AddRef();
    m_ownsTextureManager = true;
}

void CGraphics::ReleaseOwnTextureManager()
{
    if (m_ownsTextureManager && m_textureManager) {
        m_textureManager->Release();
        m_textureManager = nullptr;
    }
}

void CGraphics::CallOnGraphicsCreate()
{
    if (IGraphicsHost* app = GetApplication()) {
        CLogSection section("CApplication::OnGraphicsCreate()");
        app->OnGraphicsCreate();
    }
}

void CGraphics::CallOnGraphicsDestroy()
{
    if (IGraphicsHost* app = GetApplication()) {
        CLogSection section("CApplication::OnGraphicsDestroy()");
        app->OnGraphicsDestroy();
    }
}

void CGraphics::ReleaseDeviceObjects()
{
    ForEachDeviceObject(m_deviceObjects, [](CDeviceObject& object) { object.ReleaseResources(); });
}

bool CGraphics::ReleaseDeviceObjectsLostByReset()
{
    bool textures = false;
    ForEachDeviceObject(m_deviceObjects, [&textures](CDeviceObject& object) {
        // Objects that survive the reset keep their resources and do not influence the result,
        // even if they are textures.
        if (object.SurvivesModeChange())
            return;
        // Render targets are drawn again each frame; only textures made
        // from bitmaps need the bitmaps again.
        textures = textures || dynamic_cast<CHardwareTexture*>(&object) != nullptr;
        object.ReleaseResources();
    });
    return textures;
}

void CGraphics::RestoreDeviceObjects(int group)
{
    // Only the given group is restored, in the order of registration, so a caller needs one call
    // per group, with AfterDeviceRestore between them.
    ForEachDeviceObject(m_deviceObjects, [group](CDeviceObject& object) {
        if (object.GetRestoreGroup() == group)
            object.Restore();
    });
}

void CGraphics::AfterDeviceRestore(bool texturesLost)
{
    // Reloading reads and decodes every bitmap of every sprite file: seconds
    // to minutes, and only of use when textures have to be made again.
    if (texturesLost && m_reloadSpriteBitmaps)
        m_reloadSpriteBitmaps();
    // The application is told even when no texture was lost; only the bitmap reload depends on
    // that.
    if (IGraphicsHost* app = GetApplication())
        app->OnGraphicsRestored();
}

void CGraphics::SetSprFileManager(CSprFileManager* manager, CReferenced* reference)
{
    // The typed pointer serves the getter, while the reference is what keeps the manager alive.
    // Both must name the same object, or the pointer can dangle.
    m_sprFileManager = manager;
    m_sprFileManagerReference = reference;
}

void CGraphics::SetMapFileManager(CMapFileManager* manager, CReferenced* reference)
{
    m_mapFileManager = manager;
    m_mapFileManagerReference = reference;
}

void CGraphics::SetPlaceFileManager(CPlaceFileManager* manager, CReferenced* reference)
{
    m_placeFileManager = manager;
    m_placeFileManagerReference = reference;
}

void CGraphics::DropResourceManagers()
{
    // Maps and scene documents hold sprite files: they go first.
    m_placeFileManager = nullptr;
    // Each plain pointer is cleared before its reference, so code run by a manager's destruction
    // already gets null from the getter.
    m_placeFileManagerReference = nullptr;
    m_mapFileManager = nullptr;
    m_mapFileManagerReference = nullptr;
    m_reloadSpriteBitmaps = nullptr;
    m_sprFileManager = nullptr;
    m_sprFileManagerReference = nullptr;
}

void CGraphics::DrawBufferedPrimitives(CVertexBuffer* vertices, CTexture* texture, int firstQuad, int quadCount)
{
    // Outside dirty-rectangle mode the texture argument is not used: the caller must have set the
    // texture before this draw.
    if (!IsDirtyRectsEnabled()) {
        DrawPrimitives(Primitive_Quads, vertices, firstQuad, quadCount, nullptr);
        return;
    }
    // Dirty-rectangle mode: the quads are kept for the frame's comparison
    // instead of reaching the device.
    if (!vertices || !m_currentSprites || firstQuad < 0 || quadCount <= 0 ||
        vertices->GetVertexSize() != int(sizeof(SSpriteVertex)))
        return;
    const int bytes = vertices->GetCount() * vertices->GetVertexSize();
    // The end of the range is computed in 64 bits, so large quad numbers cannot wrap around and
    // pass the check against the buffer's size.
    if (int64_t(firstQuad + int64_t(quadCount)) * kSpriteQuadBytes > bytes || !vertices->Lock(0, bytes, true))
        return;
    if (const auto* data = static_cast<const uint8_t*>(vertices->GetData()))
        m_currentSprites->AddQuads(reinterpret_cast<const SSpriteVertex*>(data + size_t(firstQuad) * kSpriteQuadBytes),
                                   quadCount, texture, m_states.dirtyBlend[0], m_states.dirtyBlend[1],
                                   m_states.dirtyBlending, m_states.dirtyLinear && texture);
    vertices->Unlock();
}

void CGraphics::BufferLineSegments(const SSpriteVertex* ends, int segmentCount)
{
    if (!m_currentSprites || !ends)
        return;
    // Segment i takes vertices 2i and 2i + 1, so ends must hold twice segmentCount vertices. All
    // segments get the blend state recorded at the time of this call.
    for (int i = 0; i < segmentCount; ++i)
        m_currentSprites->AddLine(ends[2 * i], ends[2 * i + 1], m_states.dirtyBlend[0], m_states.dirtyBlend[1],
                                  m_states.dirtyBlending);
}

void CGraphics::BufferSpriteQuad(const SSpriteVertex* quad, CTexture* texture)
{
    if (!m_currentSprites || !quad)
        return;
    m_currentSprites->AddQuads(quad, 1, texture, m_states.dirtyBlend[0], m_states.dirtyBlend[1], m_states.dirtyBlending,
                               m_states.dirtyLinear && texture);
}

// --- dirty rectangles ---------------------------------------------------------------------

void CGraphics::InitDirtyRects()
{
    m_dirtyRects = new CDirtyRects(this);
    m_currentSprites = new CBufferedSpritesContainer;
    m_shownSprites = new CBufferedSpritesContainer;
    m_spareSprites = new CBufferedSpritesContainer;
}

void CGraphics::LeaveDirtyRects()
{
    // The redraw's own draws also reach the device; without the second test they would tear the
    // mode down while it is drawing.
    if (!m_dirtyRects || m_redrawingDirty)
        return;
    CLog::GetInstance().WriteLine("CGraphics : a draw reached the device directly : whole frames from now on");
    if (m_currentSprites && m_shownSprites) {
        m_redrawingDirty = true;
        m_dirtyRects->Resize();
        // With every cell marked and the shown container emptied, nothing counts as unchanged, so
        // the whole recorded frame is drawn.
        m_dirtyRects->MarkAll();
        m_shownSprites->Empty();
        m_dirtyRects->RedrawDirtyInBatches(*m_currentSprites, *this, *m_shownSprites);
        m_redrawingDirty = false;
    }
    const SRenderStateCache kept = m_states;
    DoneDirtyRects();
    // While the mode was on, the setters wrote only the dirty fields, so the wanted values are out
    // of date and are rebuilt from the recorded ones.
    m_states.wantedSwitches[Switch_AlphaBlend] = kept.dirtyBlending ? 1 : 0;
    m_states.wantedBlend[0] = kept.dirtyBlend[0];
    m_states.wantedBlend[1] = kept.dirtyBlend[1];
    const int filter = kept.dirtyLinear ? Filter_Linear : Filter_Point;
    m_states.wantedFilters[0] = m_states.wantedFilters[1] = filter;
    m_states.wantedFilters[2] = Filter_MipNone;
    // The mode changed the device without updating the applied values, so they are forgotten and
    // the next flush sends everything.
    ResetAppliedStates(true);
}

void CGraphics::DoneDirtyRects()
{
    // A null tracker means the mode is off already, so a repeated call, such as the destructor's
    // after LeaveDirtyRects, changes nothing.
    if (m_dirtyRects)
        m_dirtyRects->ReleaseBuffers();
    m_dirtyRects = nullptr;
    m_currentSprites = nullptr;
    m_shownSprites = nullptr;
    m_spareSprites = nullptr;
}

void CGraphics::ClearDirtyRects()
{
    if (!m_dirtyRects)
        return;
    m_dirtyRects->Resize();
    m_dirtyRects->Clear();
}

void CGraphics::UpdateDirtyRects()
{
    if (!IsDirtyRectsEnabled())
        return;
    m_dirtyRects->Resize();
    // The flag tells LeaveDirtyRects that the draws made meanwhile belong to the redraw, and it
    // must be lowered again before the next frame records.
    m_redrawingDirty = true;
    if (m_currentSprites && m_shownSprites)
        m_dirtyRects->RedrawDirtyInBatches(*m_currentSprites, *this, *m_shownSprites);
    m_redrawingDirty = false;
    // The rotation makes this container the one the next frame records into, so it has to be empty
    // by then.
    if (m_shownSprites)
        m_shownSprites->Empty();
    RotateSpriteContainers();
}

void CGraphics::ResetDirtyRects()
{
    // All history is dropped, the spare container's included, so the next frame is not compared
    // with quads from before the reset.
    for (CBufferedSpritesContainer* container :
         {m_currentSprites.get_raw(), m_shownSprites.get_raw(), m_spareSprites.get_raw()})
        if (container)
            container->Empty();
    if (m_dirtyRects) {
        m_dirtyRects->Resize();
        m_dirtyRects->Clear();
    }
}

int CGraphics::RedirectDirtyClear(int flags)
{
    if (!IsDirtyRectsEnabled() || !(flags & Clear_Color))
        return flags;
    if (m_currentSprites) {
        // The colour is packed in the device's channel order, because it now travels as a vertex
        // colour and not as a clear value.
        const uint32_t color = GetPackedClearColor(HasRGBAColorOrder());
        // The screen's pixels as the renderer's quads cover them (the
        // Direct3D 8 renderer's stand half a pixel up and left).
        float dx = 0, dy = 0;
        GetBufferOffset(dx, dy);
        // Both edges move by the offset, so the size is unchanged: at a width of 800 and an offset
        // of -0.5 the quad runs from -0.5 to 799.5.
        const float w = float(GetScreenWidth()) + dx, h = float(GetScreenHeight()) + dy;
        SSpriteVertex quad[4];
        const float xs[4] = {dx, w, w, dx}, ys[4] = {dy, dy, h, h};
        for (int i = 0; i < 4; ++i) {
            quad[i].x = xs[i], quad[i].y = ys[i];
            quad[i].color = color;
        }
        // An opaque rectangle: drawn without blending whatever the state is.
        m_currentSprites->AddQuads(quad, 1, nullptr, Blend_One, Blend_Zero, false);
    }
    // Only the colour bit is taken out; the caller still has to clear whatever else was asked for
    // on the device.
    return flags & ~Clear_Color;
}

void CGraphics::RotateSpriteContainers()
{
    // With flipped buffers the back buffer holds the frame before last, so that is what a frame
    // must be compared with. Starting from containers A, B, C, frame 1 records into A, frame 2
    // into B, and frame 3 into C with A as the shown one.
    if (m_flippedBuffers) {
        // Three frames of history: (current, shown, spare) := (shown, spare, current).
        ref_ptr<CBufferedSpritesContainer> oldCurrent = m_currentSprites;
        m_currentSprites = m_shownSprites;
        m_shownSprites = m_spareSprites;
        m_spareSprites = oldCurrent;
    } else {
        // Without flipping, two containers are enough: the frame just drawn becomes the shown one,
        // and the emptied one records the next.
        std::swap(m_currentSprites, m_shownSprites);
    }
}

} // namespace Engine::Graphics
