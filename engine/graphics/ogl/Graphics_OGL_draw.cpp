// The OpenGL renderer's device objects and drawing: client-array draws,
// texture binding, and render targets copied out of the back buffer.
#include "engine/graphics/ogl/Graphics_OGL.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/FillCounter.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/ogl/HardwareTexture_OGL.h"
#include "engine/graphics/ogl/IndexBuffer_OGL.h"
#include "engine/graphics/ogl/RenderTarget_OGL.h"
#include "engine/graphics/ogl/VertexBuffer_OGL.h"

#include <algorithm>
#include <cstring>

namespace Engine::Graphics {

namespace {

// Turns the renderer's device objects, bound textures and vertex buffers into OpenGL calls.
// SetTexture and SetRenderTargetTexture bind to a stage and note in m_noTexture whether it has a
// picture; the draw code reads that to decide which texture coordinates to feed and whether the
// texel can replace the vertex colour. DrawPrimitives sends out the waiting render states, checks
// the vertex and index ranges, picks the texture environment, points the client arrays into the
// buffer's memory, draws and disables the arrays again. SetRenderTarget copies the finished
// picture of the outgoing target out of the back buffer before the next target draws over it.
struct SPrimitiveMapping
{
    GLenum mode;
    int firstPerPrimitive; // first vertex = start x this (0: start itself)
    int perPrimitive; // vertices = count x this + extra
    // Strips and fans need vertices beyond one per primitive: a strip of 5 triangles takes 5 x 1 +
    // 2 = 7 vertices, while 5 separate triangles take 5 x 3 + 0 = 15.
    int extra;
};

bool MapPrimitive(int type, SPrimitiveMapping& out)
{
    // Indexed by type - Primitive_Points, so the rows must stay in the order of the Primitive_
    // values from points to quads.
    static const SPrimitiveMapping kTable[] = {
        {GL_POINTS, 1, 1, 0},         {GL_LINES, 2, 2, 0},        {GL_LINE_STRIP, 1, 1, 1}, {GL_TRIANGLES, 3, 3, 0},
        {GL_TRIANGLE_STRIP, 1, 1, 2}, {GL_TRIANGLE_FAN, 1, 1, 2}, {GL_QUADS, 4, 4, 0},
    };
    // The range check keeps the table lookup in bounds; out is left unset on false, so a caller
    // must not read it then.
    if (type < Primitive_Points || type > Primitive_Quads)
        return false;
    out = kTable[type - Primitive_Points];
    return true;
}

// Indexed by the bit number of the component in the vertex format, which is also the order of the
// components in memory. The offset sums below rely on both.
constexpr int kComponentBytes[] = {12, 4, 12, 4, 4}; // position, rhw, normal, diffuse, specular

} // namespace

// --- device objects ----------------------------------------------------------------------

ref_ptr<CVertexBuffer> CGraphics_OGL::CreateVertexBuffer(int count, int vertexSize, uint32_t format, bool dynamic)
{
    return ref_ptr<CVertexBuffer>(new CVertexBuffer_OGL(this, count, vertexSize, format, dynamic));
}

ref_ptr<CIndexBuffer> CGraphics_OGL::CreateIndexBuffer(int format, int count, int usage)
{
    return ref_ptr<CIndexBuffer>(new CIndexBuffer_OGL(this, format, count, usage));
}

ref_ptr<CHardwareTexture> CGraphics_OGL::CreateHardwareTexture(const SHardwareTextureParams& params)
{
    // The local reference owns the object while SetParameters runs, so a refusal or an exception
    // releases it on the way out. Both end in the log and a null result, not in an exception for
    // the caller.
    ref_ptr<CHardwareTexture_OGL> texture(new CHardwareTexture_OGL(this));
    try {
        if (texture->SetParameters(params))
            return ref_ptr<CHardwareTexture>(texture.get_raw());
    } catch (const std::exception& e) {
        CLog::GetInstance().WriteLine("%s", e.what());
    }
    CLog::GetInstance().WriteLine("Engine::Graphics::CGraphics_OGL::CreateHardwareTexture() : FAILED");
    return nullptr;
}

ref_ptr<CRenderTarget> CGraphics_OGL::CreateRenderTarget(int width, int height)
{
    // Unlike CreateHardwareTexture, a bad request throws here; each side has to be 1 to 8192.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        throw CException(FormatString("CGraphics_OGL::CreateRenderTarget(%d, %d) : FAILED : bad size", width, height));
    return ref_ptr<CRenderTarget>(new CRenderTarget_OGL(this, width, height, false));
}

// --- textures and targets ----------------------------------------------------------------------

void CGraphics_OGL::SelectTextureUnit(int stage)
{
    // Does nothing without the entry point or for a stage outside 0 to 3, leaving the active unit
    // as it was.
    if (m_gl.activeTexture && stage >= 0 && stage < 4)
        m_gl.activeTexture(GLenum(GL_TEXTURE0_ARB + stage));
}

void CGraphics_OGL::SetTexture(int stage, CTexture* texture)
{
    auto* hardware = texture ? static_cast<CHardwareTexture_OGL*>(texture->GetHardwareTexture()) : nullptr;
    // Texture names are kept signed here, and a negative one means there is no texture object to
    // bind.
    const bool usable = hardware && hardware->IsAlive() && hardware->GetName() >= 0;
    SelectTextureUnit(stage);
    const int slot = stage >= 0 && stage < 4 ? stage : 0;
    if (!usable) {
        glDisable(GL_TEXTURE_2D);
        // Beyond switching the unit off, this flag keeps EnableClientArrays from feeding the
        // stage's coordinates and ChooseTextureEnv from touching its environment.
        m_noTexture[slot] = true;
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(hardware->GetName()));
    // The new texture object keeps its own filters: what the cache thinks
    // the device holds no longer applies.
    ResetAppliedStates(false);
    // Filters belong to the bound texture object, so the request has to follow both the bind and
    // the reset: with the old cache still in force, an unchanged point filter could be taken as
    // already set.
    SetTextureFilterCached(stage, Filter_Point, Filter_Point);
    FlushRenderStates(false);
    m_noTexture[slot] = false;
}

void CGraphics_OGL::SetRenderTargetTexture(int stage, CRenderTarget* target)
{
    auto* glTarget = static_cast<CRenderTarget_OGL*>(target);
    SelectTextureUnit(stage);
    const int slot = stage >= 0 && stage < 4 ? stage : 0;
    if (!glTarget || glTarget->GetName() < 0) {
        glDisable(GL_TEXTURE_2D);
        m_noTexture[slot] = true;
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(glTarget->GetName()));
    // Stage 0 outside the dirty-rectangle mode only records the filters it wants, and they go out
    // with a later flush such as the one in DrawPrimitives. The other cases set them at once.
    if (stage != 0 || IsDirtyRectsEnabled()) {
        SetTextureFilter(stage, Filter_Point, Filter_Point, Filter_MipNone, 0);
    } else {
        m_states.wantedFilters[0] = Filter_Point;
        m_states.wantedFilters[1] = Filter_Point;
        m_states.wantedFilters[2] = Filter_MipNone;
    }
    m_noTexture[slot] = false;
}

void CGraphics_OGL::SetRenderTarget(CRenderTarget* target)
{
    // Null selects the default target, so m_defaultTarget has to exist by then. Holding a
    // reference in next keeps the target alive through the switch.
    ref_ptr<CRenderTarget_OGL> next(target ? static_cast<CRenderTarget_OGL*>(target) : m_defaultTarget.get_raw());
    // Targets share the back buffer, so the outgoing one must save its pixels before anything else
    // is drawn there. Setting the same target again copies nothing.
    if (m_currentTarget.IsValid() && m_currentTarget.get_raw() != next.get_raw() && m_currentTarget->GetName() >= 0)
        m_currentTarget->CopyFromBackBuffer();
    if (next->IsDefault()) {
        ApplyScreenViewport();
    } else {
        // The target's corner of the back buffer, top left; the letterbox's
        // scissor would cut it off, so clears follow the target too.
        const int y = GetBackBufferHeight() - next->GetHeight();
        // GL counts rows from the bottom: a target 256 high in a back buffer 768 high gets y =
        // 512, which covers the top rows 512 to 767.
        glViewport(0, y, next->GetWidth(), next->GetHeight());
        if (m_videoMode.letterbox)
            glScissor(0, y, next->GetWidth(), next->GetHeight());
    }
    m_currentTarget = next;
}

ref_ptr<CRenderTarget> CGraphics_OGL::GetRenderTarget()
{
    return ref_ptr<CRenderTarget>(m_currentTarget.get_raw());
}

ref_ptr<CRenderTarget> CGraphics_OGL::GetDefaultRenderTarget()
{
    return ref_ptr<CRenderTarget>(m_defaultTarget.get_raw());
}

// --- drawing ------------------------------------------------------------------------------------

int CGraphics_OGL::EnableClientArrays(CVertexBuffer* vertices)
{
    auto* buffer = static_cast<CVertexBuffer_OGL*>(vertices);
    const uint8_t* data = buffer->GetBytes();
    const GLsizei stride = vertices->GetVertexSize();
    const uint32_t format = vertices->GetFormat();
    // The offset moves past every component the format holds, whether or not it is handed to GL.
    // With position, diffuse and one texture coordinate pair, the colour lies at 12 and the
    // coordinates at 16.
    size_t offset = 0;
    int enabledMask = 0;
    if (format & VertexFormat_Position) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, stride, data + offset);
        enabledMask |= 1;
    }
    offset += (format & VertexFormat_Position) ? kComponentBytes[0] : 0;
    // The rhw value is stepped over and not passed on; the vertex pointer takes just the three
    // position floats.
    offset += (format & VertexFormat_PositionRHW) ? kComponentBytes[1] : 0;
    if (format & VertexFormat_Normal) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, data + offset);
        enabledMask |= 2;
        offset += kComponentBytes[2];
    }
    if (format & VertexFormat_Diffuse) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, data + offset);
        enabledMask |= 4;
        offset += kComponentBytes[3];
    }
    if (format & VertexFormat_Specular) {
        if (m_gl.secondaryColorPointer) {
            glEnableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
            m_gl.secondaryColorPointer(3, GL_UNSIGNED_BYTE, stride, data + offset);
            enabledMask |= 8;
        }
        // Outside the entry point check on purpose: the bytes are in the vertex even when the
        // driver cannot take them, and the texture coordinates behind them would otherwise be read
        // 4 bytes early.
        offset += kComponentBytes[4];
    }
    for (int stage = 0; stage < 4; ++stage) {
        if (!(format & (VertexFormat_Tex1 << stage)))
            continue;
        // Without glClientActiveTexture only the first coordinate set can be chosen, so later
        // stages are skipped. A stage with no texture has no use for coordinates.
        const bool fed = (stage == 0 || m_gl.clientActiveTexture) && !m_noTexture[stage];
        if (fed) {
            if (m_gl.clientActiveTexture)
                m_gl.clientActiveTexture(GLenum(GL_TEXTURE0_ARB + stage));
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride, data + offset);
            enabledMask |= 16 << stage;
        }
        // Two floats per stage, skipped for unfed stages too.
        offset += 8;
    }
    return enabledMask;
}

// Takes the mask from EnableClientArrays, so just the arrays of this draw are switched off. One
// left enabled would make the next draw read through a stale pointer if its format lacks that
// component.
void CGraphics_OGL::DisableClientArrays(int enabledMask)
{
    // Counting down handles stage 0 last, which leaves client unit 0 selected whenever that stage
    // was fed.
    for (int stage = 3; stage >= 0; --stage) {
        if (!(enabledMask & (16 << stage)))
            continue;
        if (m_gl.clientActiveTexture)
            m_gl.clientActiveTexture(GLenum(GL_TEXTURE0_ARB + stage));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (enabledMask & 8)
        glDisableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
    if (enabledMask & 4)
        glDisableClientState(GL_COLOR_ARRAY);
    if (enabledMask & 2)
        glDisableClientState(GL_NORMAL_ARRAY);
    if (enabledMask & 1)
        glDisableClientState(GL_VERTEX_ARRAY);
}

namespace {

// The bytes a vertex of the format takes, to check a buffer's stride.
int VertexBytes(uint32_t format)
{
    // Position, normal and one texture coordinate pair give 12 + 12 + 8 = 32. DrawPrimitives
    // refuses a smaller stride but accepts a larger one, as padding does no harm.
    int bytes = 0;
    for (int bit = 0; bit < 5; ++bit)
        bytes += (format & (1u << bit)) ? kComponentBytes[bit] : 0;
    for (int stage = 0; stage < 4; ++stage)
        bytes += (format & (VertexFormat_Tex1 << stage)) ? 8 : 0;
    return bytes;
}

// Whether the vertices [first, first + count) all carry opaque white.
bool AllWhite(const uint8_t* data, int stride, size_t offset, int64_t first, int64_t count)
{
    // The caller must have checked the range against the buffer, since nothing here does.
    const uint8_t* at = data + size_t(first) * size_t(stride) + offset;
    for (int64_t i = 0; i < count; ++i, at += stride) {
        uint32_t color;
        // Copied out because the colour need not be aligned for a 32-bit read. All four bytes are
        // equal in opaque white, so byte order does not matter.
        std::memcpy(&color, at, 4);
        if (color != 0xFFFFFFFFu)
            return false;
    }
    return true;
}

} // namespace

bool CGraphics_OGL::ChooseTextureEnv(CVertexBuffer* vertices, int64_t first, int64_t count)
{
    // A stage with its own combine keeps the environment it was given, and without a texture there
    // is no texel to replace with.
    if (m_stageCombines[0] || m_noTexture[0])
        return false;
    // Modulating by opaque white gives the texel itself: replacing draws the
    // same picture, and a software rasteriser shades it measurably faster.
    // Lighting makes its own colour out of the vertex colour.
    bool white = m_path.replaceForOpaqueWhite && !glIsEnabled(GL_LIGHTING);
    const uint32_t format = vertices->GetFormat();
    // Without a diffuse component the vertex colour is the white DrawPrimitives sets with
    // glColor4f, so there is nothing to scan.
    if (white && (format & VertexFormat_Diffuse)) {
        size_t offset = (format & VertexFormat_Position) ? kComponentBytes[0] : 0;
        offset += (format & VertexFormat_PositionRHW) ? kComponentBytes[1] : 0;
        offset += (format & VertexFormat_Normal) ? kComponentBytes[2] : 0;
        white = AllWhite(static_cast<CVertexBuffer_OGL*>(vertices)->GetBytes(), vertices->GetVertexSize(), offset,
                         first, count);
    }
    // SetTexture may have left another unit active, and glTexEnvi acts on the active one.
    SelectTextureUnit(0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, white ? GL_REPLACE : GL_MODULATE);
    // A texture on any later unit would still be combined with the texel of unit 0, so the result
    // would no longer be the plain texel.
    return white && m_noTexture[1] && m_noTexture[2] && m_noTexture[3];
}

bool CGraphics_OGL::QuadsMapTexelsOneToOne(CVertexBuffer* vertices, int64_t first, int64_t count) const
{
    const uint32_t format = vertices->GetFormat();
    if (!(format & VertexFormat_Position) || !(format & VertexFormat_Tex1))
        return false;
    size_t texCoords = 0;
    // Coordinates of stage 0 follow all five leading components, so their offset is the sum of
    // those present: 12 + 4 = 16 for position and diffuse.
    for (int bit = 0; bit < 5; ++bit)
        texCoords += (format & (1u << bit)) ? size_t(kComponentBytes[bit]) : 0;
    return CGLTexelProgram::QuadsMapTexelsOneToOne(static_cast<CVertexBuffer_OGL*>(vertices)->GetBytes(),
                                                   size_t(vertices->GetVertexSize()), texCoords, first, count);
}

// Start and count are passed on in primitives, as DrawPrimitives received them, along with the
// buffer sizes.
void CGraphics_OGL::CountDrawFill(CVertexBuffer* vertices, CIndexBuffer* indices, int type, int start, int count) const
{
    const auto* buffer = static_cast<const CVertexBuffer_OGL*>(vertices);
    FillCounter::SFillPrimitives p;
    p.type = type;
    p.vertices = buffer->GetBytes();
    p.stride = vertices->GetVertexSize();
    p.vertexCount = vertices->GetCount();
    if (indices) {
        const auto* index = static_cast<const CIndexBuffer_OGL*>(indices);
        p.indices = index->GetArray();
        p.indexSize = index->GetIndexSize();
        p.indexCount = indices->GetCount();
    }
    p.start = start;
    p.count = count;
    // The filter counts as linear only if stage 0 really samples: it needs both a texture and
    // coordinates in the vertices.
    const bool textured = !m_noTexture[0] && (vertices->GetFormat() & VertexFormat_Tex1);
    CountFill(p, IsBlendApplied(), textured && IsLinearFilterApplied());
}

void CGraphics_OGL::DrawPrimitives(int type, CVertexBuffer* vertices, int start, int count, CIndexBuffer* indices)
{
    // A draw the dirty-rectangle mode did not record (its callers leave the
    // mode first; this one may find the texture the mode drew with last).
    if (IsDirtyRectsEnabled() && !IsRedrawingDirtyRects())
        LeaveDirtyRects();
    // Has to come before ChooseTextureEnv, which asks the device itself whether lighting is on.
    FlushRenderStates(true);
    // Set again for each draw because GL leaves the current colour undefined after drawing with a
    // colour array.
    glColor4f(1, 1, 1, 1);
    SPrimitiveMapping map;
    if (!m_created || !vertices || !MapPrimitive(type, map) || start < 0 || count <= 0)
        return;
    // Counted in indices for an indexed draw, otherwise in vertices. Quads with start 2 and count
    // 3 give first 8 and used 12, so 20 entries must exist. 64-bit sums keep large arguments from
    // wrapping past the check below.
    const int64_t first = int64_t(start) * map.firstPerPrimitive;
    const int64_t used = int64_t(count) * map.perPrimitive + map.extra;
    const bool indexed = indices && indices->IsAlive();
    // Draw ranges come from callers' counts: a range past the buffers would
    // make the driver read past the client arrays.
    const int64_t limit = indexed ? indices->GetCount() : vertices->GetCount();
    if (first + used > limit || vertices->GetVertexSize() < VertexBytes(vertices->GetFormat())) {
        CLog::GetInstance().WriteLine("CGraphics_OGL::DrawPrimitives(%d, %d, %d) : FAILED : outside the buffers", type,
                                      start, count);
        return;
    }
    // Index values come from data too (meshes of place files): one past the
    // vertex buffer would make the driver read outside the client arrays.
    int64_t firstVertex = first, vertexCount = used;
    if (indexed) {
        auto* buffer = static_cast<CIndexBuffer_OGL*>(indices);
        const uint32_t available = uint32_t(std::max(vertices->GetCount(), 0));
        uint32_t largest = buffer->GetLargestIndex();
        // The largest index of the whole buffer may belong to a part that is not drawn, so the
        // drawn range alone decides. With 100 vertices, 120 overall but 80 in the range still
        // draws.
        if (largest >= available)
            largest = buffer->GetLargestIndex(size_t(first), size_t(used));
        if (largest >= available) {
            CLog::GetInstance().WriteLine(
                "CGraphics_OGL::DrawPrimitives(%d, %d, %d) : FAILED : index %u outside the %u vertices", type, start,
                count, largest, available);
            return;
        }
        // An indexed draw may touch any vertex up to the largest index, so the white test covers
        // them all: a largest index of 80 means 81 vertices from 0.
        firstVertex = 0, vertexCount = int64_t(largest) + 1;
    }
    // Unit 0 is the active one when the texel is all it hands on.
    const bool replaces = ChooseTextureEnv(vertices, firstVertex, vertexCount);
    // The vertex test stands last so that it reads the buffer only when everything else fits.
    // Begin is called with false too, and End follows the draw either way.
    m_texelProgram.Begin(replaces && m_texelProgram.IsCreated() && map.mode == GL_QUADS && !indexed &&
                         QuadsMapTexelsOneToOne(vertices, first, used));
    if (FillCounter::IsEnabled())
        CountDrawFill(vertices, indexed ? indices : nullptr, type, start, count);
    const int enabledMask = EnableClientArrays(vertices);
    if (!indexed) {
        // Both values fit the narrower types, as the check above bounds their sum by the vertex
        // count.
        glDrawArrays(map.mode, GLint(first), GLsizei(used));
    } else {
        auto* buffer = static_cast<CIndexBuffer_OGL*>(indices);
        const GLenum indexType = buffer->GetIndexSize() == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        // The array is addressed in bytes: first 6 with 2-byte indices starts 12 bytes in.
        const uint8_t* pointer = buffer->GetArray() + first * buffer->GetIndexSize();
        // The range promised to the driver is the whole vertex buffer, which holds because the
        // largest index drawn was checked against it.
        if (m_gl.drawRangeElements)
            m_gl.drawRangeElements(map.mode, 0, GLuint(vertices->GetCount() - 1), GLsizei(used), indexType, pointer);
        else
            glDrawElements(map.mode, GLsizei(used), indexType, pointer);
    }
    m_texelProgram.End();
    DisableClientArrays(enabledMask);
}

} // namespace Engine::Graphics
