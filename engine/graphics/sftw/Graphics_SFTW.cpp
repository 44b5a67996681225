// The software renderer's life (frame buffer, mode changes, presenting) and
// its dispatch of primitives to the rasteriser.
#include "engine/graphics/sftw/Graphics_SFTW.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/DirtyRects.h"
#include "engine/graphics/FillCounter.h"
#include "engine/graphics/GraphicsHost.h"
#include "engine/graphics/HardwareTextureParams.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/sftw/DeviceObjects_SFTW.h"
#include "engine/graphics/sftw/Rasterizer.h"
#include "engine/graphics/sftw/SoftwareDriver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Engine::Graphics {

namespace {

using namespace Software;

// Texels to 16.16 fixed point: 2.5 gives 163840. NaN gives 0 and values beyond the 32-bit range
// are clamped first, because casting such a double to int32_t is undefined.
int32_t ToFixed(double texels)
{
    const double v = texels * 65536.0;
    if (!(v == v))
        return 0;
    return int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Where the components of a vertex lie.
struct SVertexLayout
{
    int stride = 0;
    int position = -1, diffuse = -1, tex = -1;

    // Adds up byte offsets in the order the components lie in memory. Position, diffuse and one
    // texture pair give offsets 0, 12 and 16 with 24 bytes in use. Components the drawing does not
    // read, such as the normal, only move the offset on. An offset left at -1 means the component
    // is absent, and DrawPrimitives refuses a layout without a position.
    explicit SVertexLayout(const CVertexBuffer& buffer)
    {
        const uint32_t f = buffer.GetFormat();
        stride = buffer.GetVertexSize();
        int offset = 0;
        if (f & VertexFormat_Position)
            position = offset, offset += 12;
        if (f & VertexFormat_PositionRHW)
            offset += 4;
        if (f & VertexFormat_Normal)
            offset += 12;
        if (f & VertexFormat_Diffuse)
            diffuse = offset, offset += 4;
        if (f & VertexFormat_Specular)
            offset += 4;
        if (f & VertexFormat_Tex1)
            tex = offset, offset += 8;
        if (offset > stride)
            position = -1; // the format does not fit the vertex size
    }
};

struct SVertex
{
    float x = 0, y = 0, u = 0, v = 0;
    // Stays in force when the format has no diffuse component, as ReadVertex then leaves it alone.
    uint32_t color = kNoModulation;
};

// Needs a layout with a position and an index already checked against the buffer. The copies go
// through memcpy because nothing here guarantees that the components are aligned. Of the position
// only x and y are read.
SVertex ReadVertex(const uint8_t* data, const SVertexLayout& layout, int index)
{
    const uint8_t* p = data + size_t(index) * size_t(layout.stride);
    SVertex v;
    std::memcpy(&v.x, p + layout.position, 4);
    std::memcpy(&v.y, p + layout.position + 4, 4);
    if (layout.diffuse >= 0)
        std::memcpy(&v.color, p + layout.diffuse, 4);
    if (layout.tex >= 0) {
        std::memcpy(&v.u, p + layout.tex, 4);
        std::memcpy(&v.v, p + layout.tex + 4, 4);
    }
    return v;
}

} // namespace

CGraphics* CreateGraphics_SFTW(Input::CInputState* windowRecord)
{
    return new CGraphics_SFTW(windowRecord);
}

// Copies the frame out with red and blue exchanged: 0xFF112233 becomes 0xFF332211, alpha and green
// staying in place. For another kind of device, or with no frame buffer, it returns false and
// leaves the outputs untouched.
bool ReadFrameBuffer_SFTW(CGraphics& graphics, int& width, int& height, std::vector<uint32_t>& pixels)
{
    auto* software = dynamic_cast<CGraphics_SFTW*>(&graphics);
    if (!software || !software->GetFrameBuffer())
        return false;
    width = software->GetScreenWidth();
    height = software->GetScreenHeight();
    pixels.resize(size_t(width) * size_t(height));
    const uint32_t* frame = software->GetFrameBuffer();
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = frame[i]; // blue in the low byte
        pixels[i] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    }
    return true;
}

// Reports what gFlipBuffers last recorded. A flip that finds nothing to show records nothing, so
// the figures of the one before remain.
bool GetLastPresent_SFTW(CGraphics& graphics, int& rectangles, int64_t& pixels)
{
    auto* software = dynamic_cast<CGraphics_SFTW*>(&graphics);
    if (!software)
        return false;
    rectangles = software->GetLastPresentRects();
    pixels = software->GetLastPresentPixels();
    return true;
}

CGraphics_SFTW::CGraphics_SFTW(Input::CInputState* windowRecord) : CGraphics(windowRecord)
{
    CreateOwnTextureManager();
    // The target starts with no size and no pixels; InitFrameBuffer gives it both.
    m_defaultTarget = new CRenderTarget_SFTW(this, 0, 0, true);
    m_currentTarget = m_defaultTarget;
}

CGraphics_SFTW::~CGraphics_SFTW()
{
    // The stages and targets let go of their objects while the texture manager still exists; it is
    // released last.
    for (ref_ptr<CTexture>& stage : m_stages)
        stage = nullptr;
    m_currentTarget = nullptr;
    m_defaultTarget = nullptr;
    ReleaseOwnTextureManager();
}

// --- creation -------------------------------------------------------------------------

bool CGraphics_SFTW::Create(const char* caption, const CVideoMode& mode)
{
    if (!TakeCreationMode(mode))
        return false;
    if (!CreateMainWindow(caption, 0))
        return false;
    {
        CLogSection section("CGraphics_SFTW::Create()");
        CLog::GetInstance().WriteLine("GetDC() : 0x%08x",
                                      unsigned(reinterpret_cast<uintptr_t>(GetWindow()->GetNativeHandle())));
        // The application hears of the window before the frame buffer exists; CallOnGraphicsCreate
        // follows only once InitSFTW has succeeded.
        if (IGraphicsHost* app = GetApplication())
            app->OnGraphicsWindowCreate();
        m_created = InitSFTW();
    }
    if (m_created) {
        m_flippedBuffers = false; // one frame buffer: two frames of history
        UpdateCursor(true);
        CallOnGraphicsCreate();
    }
    return GetWindow() != nullptr && m_created;
}

// Sets up the frame buffer, then the byte order. The InitDDraw section only writes its fixed line
// to the log; the result rests on InitFrameBuffer alone, which moves m_presentationMode to 0.
// Destroy puts it back to -1.
bool CGraphics_SFTW::InitSFTW()
{
    {
        CLogSection section("Engine::Graphics::CGraphics_SFTW::InitSFTW() : InitDDraw()");
        CLog::GetInstance().WriteLine("InitDDraw() : %s", "FAILED");
    }
    {
        CLogSection section("Engine::Graphics::CGraphics_SFTW::InitSFTW() : InitGDI()");
        const bool ok = InitFrameBuffer();
        CLog::GetInstance().WriteLine("InitGDI() : %s", ok ? "OK" : "FAILED");
        if (ok)
            m_presentationMode = 0;
    }
    if (m_presentationMode < 0)
        return false;
    m_blueFirst = true;
    // Textures that already exist are swapped to the order of the frame buffer here; later ones
    // receive the flag in CreateHardwareTexture.
    for (CDeviceObject* object : GetDeviceObjects())
        if (auto* texture = dynamic_cast<CHardwareTexture_SFTW*>(object))
            texture->SetByteOrder(m_blueFirst);
    return true;
}

bool CGraphics_SFTW::InitFrameBuffer()
{
    const int width = GetScreenWidth(), height = GetScreenHeight();
    try {
        // The product is taken in 64 bits so that it cannot overflow before the test. The limit of
        // 2^28 pixels is 1 GiB at four bytes each. Throwing bad_alloc sends a bad size down the
        // same path as a failed allocation: logged, m_frame left empty, false returned.
        if (width <= 0 || height <= 0 || int64_t(width) * height > (int64_t(1) << 28))
            throw std::bad_alloc();
        m_frame.assign(size_t(width) * size_t(height), 0u);
    } catch (const std::bad_alloc&) {
        CLog::GetInstance().WriteLine("CGraphics_SFTW::InitGDI() : CreateDIBSection(...) : FAILED");
        m_frame.clear();
        return false;
    }
    // In bytes, not pixels: a width of 640 gives 2560.
    m_pitch = width * 4;
    // The target holds a bare pointer into the vector, so it has to be told again whenever m_frame
    // is allocated anew.
    m_defaultTarget->SetPixels(m_frame.data(), width, height);
    return true;
}

void CGraphics_SFTW::DoneFrameBuffer()
{
    // Assigning a new vector gives the memory back, where clear() would keep the capacity.
    m_frame = std::vector<uint32_t>();
    m_pitch = 0;
    m_defaultTarget->SetPixels(nullptr, 0, 0);
}

// Frees the old buffer before allocating the next, so the two are not held together. The picture
// is lost: the new pixels start at 0. If the allocation fails, m_frame stays empty, which drawing,
// clearing and presenting each test for.
void CGraphics_SFTW::ResizeBuffer()
{
    DoneFrameBuffer();
    InitFrameBuffer();
}

void CGraphics_SFTW::Destroy()
{
    if (!GetWindow())
        return;
    CLogSection section("CGraphics_SFTW::Destroy()");
    // Only a device that finished its creation has announced itself through CallOnGraphicsCreate,
    // so only then is its end announced. The call comes first, while the frame buffer and the
    // window still exist.
    if (m_created)
        CallOnGraphicsDestroy();
    DoneDirtyRects();
    DoneFrameBuffer();
    m_presentationMode = -1;
    m_created = false;
    DestroyMainWindow();
}

void CGraphics_SFTW::BlankWindow()
{
    Platform::IWindow* window = GetWindow();
    int width = 0, height = 0;
    if (!m_created || !window)
        return;
    window->GetClientSize(width, height);
    if (width <= 0 || height <= 0)
        return;
    // A picture of exactly the client size, shown from and to the same rectangle; the frame buffer
    // itself is not touched.
    const std::vector<uint32_t> black(size_t(width) * size_t(height), 0xFF000000u);
    // The order is left, right, top, bottom, not that of a CRect.
    const Platform::SPresentRect whole{0, width, 0, height};
    window->PresentPixels(black.data(), width, height, width * 4, &whole, 1, &whole, true);
}

// Rebuilds the frame buffer between BeginModeChange and FinishModeChange, which share the start
// value. ResizeBuffer takes its size from GetScreenWidth and GetScreenHeight at that moment, so it
// has to follow BeginModeChange. Before creation there is no buffer to rebuild.
bool CGraphics_SFTW::ChangeVideoMode(const CVideoMode& requested)
{
    const uint64_t start = BeginModeChange(requested);
    ResetAppliedStates(true);
    if (m_created)
        ResizeBuffer();
    m_flippedBuffers = false;
    UpdateCursor(true);
    FinishModeChange(start);
    return true;
}

// --- state ------------------------------------------------------------------------------

ref_ptr<CVertexBuffer> CGraphics_SFTW::CreateVertexBuffer(int count, int vertexSize, uint32_t format, bool dynamic)
{
    return ref_ptr<CVertexBuffer>(new CVertexBuffer_SFTW(this, count, vertexSize, format, dynamic));
}

ref_ptr<CIndexBuffer> CGraphics_SFTW::CreateIndexBuffer(int format, int count, int /*usage*/)
{
    return ref_ptr<CIndexBuffer>(new CIndexBuffer_SFTW(this, format, count));
}

ref_ptr<CHardwareTexture> CGraphics_SFTW::CreateHardwareTexture(const SHardwareTextureParams& params)
{
    ref_ptr<CHardwareTexture_SFTW> texture(new CHardwareTexture_SFTW(this));
    // Set ahead of SetParameters, whose conversion ends by bringing the pixels into this order.
    texture->SetByteOrder(m_blueFirst);
    bool ok = false;
    // Restore throws when it has no memory for the pixels; here that is logged and becomes a null
    // result, like a missing or empty source bitmap.
    try {
        ok = texture->SetParameters(params);
    } catch (const std::exception& e) {
        CLog::GetInstance().WriteLine("%s", e.what());
    }
    if (!ok) {
        CLog::GetInstance().WriteLine("CGraphics_SFTW::CreateHardwareTexture() : FAILED");
        return nullptr;
    }
    return texture;
}

// Null selects the default target, so m_currentTarget is not left empty by this call.
void CGraphics_SFTW::SetRenderTarget(CRenderTarget* target)
{
    m_currentTarget = target ? ref_ptr<CRenderTarget>(target) : ref_ptr<CRenderTarget>(m_defaultTarget);
}

ref_ptr<CRenderTarget> CGraphics_SFTW::GetRenderTarget()
{
    return m_currentTarget;
}

// Stages outside 0 to 3 are ignored. DrawPrimitives samples stage 0 alone, and that stage also
// goes back to point filtering here while dirty rectangles are off.
void CGraphics_SFTW::SetTexture(int stage, CTexture* texture)
{
    if (stage < 0 || stage >= 4)
        return;
    m_stages[stage] = texture;
    if (stage == 0 && !IsDirtyRectsEnabled())
        SetTextureFilterCached(0, Filter_Point, Filter_Point);
}

// Keeps alpha blending, the one switch the drawing here consults, and drops the others.
void CGraphics_SFTW::gSwitch(int index, bool on)
{
    if (index == Switch_AlphaBlend)
        m_blendOn = on;
}

// Bit 0 of the mask leaves the source factor as it was and bit 1 the destination: a mask of 1
// changes only the destination, 3 changes nothing.
void CGraphics_SFTW::SetDeviceBlendFunc(int source, int destination, int skipMask)
{
    if (!(skipMask & 1))
        m_srcBlend = source;
    if (!(skipMask & 2))
        m_dstBlend = destination;
}

// Only stores the rectangle; DrawPrimitives hands it to the rasteriser with each call. gClear does
// not look at it.
bool CGraphics_SFTW::SetDrawClip(int left, int top, int right, int bottom)
{
    m_clipped = true;
    m_clip.left = left, m_clip.top = top, m_clip.right = right, m_clip.bottom = bottom;
    return true;
}

int CGraphics_SFTW::GetBlendMode() const
{
    return ChooseBlendMode(m_blendOn, m_srcBlend, m_dstBlend);
}

// --- drawing ----------------------------------------------------------------------------

void CGraphics_SFTW::DrawPrimitives(int type, CVertexBuffer* vertices, int start, int count, CIndexBuffer* indices)
{
    // Stands before the early returns, so it runs even for a call that draws nothing, and ahead of
    // the reads of blend, clip and texture below.
    FlushRenderStates(true);
    auto* buffer = dynamic_cast<CVertexBuffer_SFTW*>(vertices);
    if (!buffer || count <= 0 || start < 0 || m_frame.empty() || type == Primitive_Points)
        return;
    const SVertexLayout layout(*buffer);
    if (layout.position < 0 || layout.stride <= 0)
        return;
    const uint8_t* data = buffer->GetBytes();
    // Counts whole vertices only: 100 bytes at a stride of 24 give 4. Slots or indices are checked
    // against it before a vertex is read.
    const int64_t vertexCount = int64_t(buffer->GetByteCount() / size_t(layout.stride));

    // Vertices per primitive, and how far the next primitive starts.
    int per = 3, step = 3;
    // Primitive 2 of a triangle list reads slots 6, 7 and 8, as both numbers are 3; in a strip,
    // with a step of 1, it reads 2, 3 and 4.
    switch (type) {
    case Primitive_Lines:
        per = step = 2;
        break;
    case Primitive_LineStrip:
        per = 2, step = 1;
        break;
    case Primitive_TriangleStrip:
    case Primitive_TriangleFan:
        step = 1;
        break;
    case Primitive_Quads:
        per = step = 4;
        break;
    default:
        break;
    }
    // For separate lines, triangles and quads the start counts primitives, for strips and fans it
    // counts slots: a start of 2 means slot 8 for quads but slot 2 for a strip.
    const int64_t first = type == Primitive_Lines || type == Primitive_Triangles || type == Primitive_Quads
        ? int64_t(start) * per
        : int64_t(start);

    // Indices: 16 or 32 bits as the buffer says.
    const uint8_t* indexData = nullptr;
    int64_t indexCount = 0;
    // A successful lock is paired with the Unlock at the end of the method, so nothing in between
    // may return from it.
    const bool indexed = indices && indices->IsAlive() && indices->Lock();
    if (indexed) {
        indexData = static_cast<const uint8_t*>(indices->GetData());
        indexCount = indices->GetCount();
    }
    const bool wide = indexed && indices->GetFormat() == Index_32;
    const int64_t available = indexed ? indexCount : vertexCount;
    // Reads the vertex behind a slot, going through the index buffer when there is one. Both steps
    // are bounded: the slot by the number of indices or vertices, the fetched index by the number
    // of vertices, so a bad index cannot read outside the buffer. On false the output is
    // unchanged.
    auto vertexAt = [&](int64_t slot, SVertex& out) {
        if (slot < 0 || slot >= available)
            return false;
        int64_t index = slot;
        if (indexed) {
            if (!indexData)
                return false;
            if (wide) {
                uint32_t i32;
                std::memcpy(&i32, indexData + slot * 4, 4);
                index = i32;
            } else {
                uint16_t i16;
                std::memcpy(&i16, indexData + slot * 2, 2);
                index = i16;
            }
            if (index >= vertexCount)
                return false;
        }
        out = ReadVertex(data, layout, int(index));
        return true;
    };

    if (FillCounter::IsEnabled()) {
        FillCounter::SFillPrimitives p;
        p.type = type;
        // Moved on to the position, so that stepping by the stride lands on the coordinates of
        // each vertex.
        p.vertices = data + layout.position;
        p.stride = layout.stride;
        p.vertexCount = vertexCount;
        p.indices = indexed ? indexData : nullptr;
        p.indexSize = wide ? 4 : 2;
        p.indexCount = indexCount;
        // The caller's value, not the slot worked out in first; the type goes along with it.
        p.start = start;
        p.count = count;
        // The rasteriser samples every texel as it is.
        CountFill(p, m_blendOn, false, m_clipped ? &m_clip : nullptr);
    }

    STexels texels;
    // Without texture coordinates in the vertices, or without converted pixels to sample, texels
    // stays empty and the primitives are drawn in plain colour.
    if (CTexture* texture = m_stages[0].get_raw(); texture && layout.tex >= 0) {
        auto* hw = dynamic_cast<CHardwareTexture_SFTW*>(texture->GetHardwareTexture());
        if (hw && hw->IsAlive() && !hw->GetBitmap().IsEmpty()) {
            texels.texels = hw->GetBitmap().GetPixels();
            texels.width = hw->GetBitmap().GetWidth();
            texels.height = hw->GetBitmap().GetHeight();
            texels.opacity = hw->GetOpacity();
        }
    }
    const bool textured = texels.texels != nullptr;
    SSurface surface{m_frame.data(), GetScreenWidth(), GetScreenHeight(), m_pitch};
    if (m_clipped) {
        surface.clipLeft = m_clip.left, surface.clipTop = m_clip.top;
        surface.clipRight = m_clip.right, surface.clipBottom = m_clip.bottom;
    }
    const int mode = GetBlendMode();

    // Scales texture coordinates to texels, so a u of 0.5 on a texture 64 wide becomes 32. One
    // colour serves the whole triangle, that of its first vertex; nothing is blended between
    // corners.
    auto drawTriangle = [&](const SVertex& a, const SVertex& b, const SVertex& c) {
        const SVertex* v[3] = {&a, &b, &c};
        STriangleVertex t[3];
        for (int i = 0; i < 3; ++i)
            t[i] = {v[i]->x, v[i]->y, v[i]->u * float(texels.width), v[i]->v * float(texels.height)};
        DrawTriangle(surface, texels, t, a.color, mode);
    };

    for (int p = 0; p < count; ++p) {
        const int64_t base = first + int64_t(p) * step;
        SVertex v[4];
        bool ok = true;
        // A fan shares its first slot: primitive 2 of a fan from slot 0 reads 0, 3 and 4. Reading
        // stops at the first vertex that fails.
        for (int i = 0; i < per && ok; ++i)
            ok = vertexAt(type == Primitive_TriangleFan && i == 0 ? first : base + i, v[i]);
        if (!ok) {
            // Tells two failures apart. With 10 slots, triangle 3 of a list would need slots 9 to
            // 11, and later ones lie further on, so the loop ends. An index that is too large
            // inside the range costs only its own primitive.
            if (base + per > available)
                break; // past the end: the rest of the call too
            continue;
        }
        if (per == 2) {
            DrawLine(surface, v[0].x, v[0].y, v[1].x, v[1].y, v[0].color, mode);
            continue;
        }
        if (type == Primitive_Quads) {
            // Corners must run from top left to top right, bottom right and bottom left, with
            // edges exactly parallel to the axes. With a texture, u and v must follow the same
            // pattern and not decrease. Rotated, mirrored or otherwise ordered quads fail the test
            // and are drawn as two triangles.
            const bool rectangle = v[3].x == v[0].x && v[1].y == v[0].y && v[2].x == v[1].x && v[3].y == v[2].y &&
                v[2].x >= v[0].x && v[2].y >= v[0].y &&
                (!textured ||
                 (v[3].u == v[0].u && v[1].v == v[0].v && v[2].u == v[1].u && v[3].v == v[2].v && v[0].u <= v[1].u &&
                  v[0].v <= v[2].v));
            if (rectangle) {
                if (!textured) {
                    FillRect(surface, v[0].x, v[0].y, v[2].x, v[2].y, mode, v[0].color);
                    continue;
                }
                const double w = texels.width, h = texels.height;
                const double texelsX = std::fabs(double(v[2].u) - v[0].u) * w;
                const double texelsY = std::fabs(double(v[2].v) - v[0].v) * h;
                const double pixelsX = double(v[2].x) - v[0].x, pixelsY = double(v[2].y) - v[0].y;
                const int32_t s0 = ToFixed(v[0].u * w), t0 = ToFixed(v[0].v * h);
                // Compares the size in texels with the size in pixels. On a texture 64 wide, u
                // from 0 to 0.5 covers 32 texels: drawn 32 pixels wide it is copied, at 33 it is
                // scaled. The margin of 0.03 absorbs rounding in the float coordinates. CopyRect
                // needs only the starting texel, ScaleRect the end as well.
                if (std::fabs(texelsX - pixelsX) < 0.03 && std::fabs(texelsY - pixelsY) < 0.03)
                    CopyRect(surface, texels, v[0].x, v[0].y, v[2].x, v[2].y, s0, t0, mode, v[0].color);
                else
                    ScaleRect(surface, texels, v[0].x, v[0].y, v[2].x, v[2].y, s0, t0, ToFixed(v[2].u * w),
                              ToFixed(v[2].v * h), mode, v[0].color);
                continue;
            }
            // Split along the diagonal from corner 0 to corner 2. Both halves begin with corner 0,
            // so both take its colour.
            drawTriangle(v[0], v[1], v[2]);
            drawTriangle(v[0], v[2], v[3]);
            continue;
        }
        // Every other strip triangle is wound the other way; coverage does
        // not depend on the winding.
        drawTriangle(v[0], v[1], v[2]);
    }
    if (indexed)
        indices->Unlock();
}

void CGraphics_SFTW::gClear(int flags)
{
    // The flags may come back changed, so they are tested only afterwards. Of them only the colour
    // bit has an effect below, and it fills the whole frame whatever clip is set.
    flags = RedirectDirtyClear(flags);
    if (!(flags & Clear_Color) || m_frame.empty())
        return;
    std::fill(m_frame.begin(), m_frame.end(), GetPackedClearColor());
}

// --- presenting -------------------------------------------------------------------------

void CGraphics_SFTW::gFlipBuffers()
{
    // One frame buffer, which a present only copies from; the window maps
    // each of its pixels itself.
    const SPresentPlan& plan = PlanPresent(m_freshFrame, false, EPartScaling::Outward);
    // Leaves m_freshFrame as it is, so the next plan is still told of a fresh frame.
    if (plan.show == SPresentPlan::Show_Nothing)
        return;
    m_freshFrame = false;
    const int width = GetScreenWidth(), height = GetScreenHeight();
    std::vector<Platform::SPresentRect> rects;
    if (plan.show == SPresentPlan::Show_Parts) {
        // A part's picture rectangle is in frame buffer pixels; its members are reordered here to
        // left, right, top, bottom.
        for (const SPresentPart& part : plan.parts)
            rects.push_back({part.picture.left, part.picture.right, part.picture.top, part.picture.bottom});
    } else if (width > 0 && height > 0) {
        rects.push_back({0, width, 0, height});
    }
    m_lastPresentPixels = 0;
    // A rectangle of 32 by 16 adds 512. Overlapping rectangles are each counted in full.
    for (const Platform::SPresentRect& r : rects)
        m_lastPresentPixels += int64_t(r.right - r.left) * (r.bottom - r.top);
    m_lastPresentRects = int(rects.size());
    const bool wholeWindow = plan.show == SPresentPlan::Show_Window;
    // A plan for the whole window goes through even with no rectangles, while one for parts needs
    // at least one. The rectangles say what to take from the frame, the target where the picture
    // lies in the window.
    if (GetWindow() && !m_frame.empty() && (!rects.empty() || wholeWindow)) {
        const Geometry::CRect& place = plan.place;
        const Platform::SPresentRect target{place.left, place.right, place.top, place.bottom};
        GetWindow()->PresentPixels(m_frame.data(), width, height, m_pitch, rects.data(), int(rects.size()), &target,
                                   wholeWindow);
    }
}

} // namespace Engine::Graphics
