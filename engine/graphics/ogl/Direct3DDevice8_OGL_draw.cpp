// The translation's device: client-array draws, the texture stages they
// sample and the quads of the usual index pattern drawn as GL quads.
#include "engine/graphics/ogl/Direct3D8Objects_OGL.h"

#include <cstring>

namespace Engine::Graphics::D3D8 {

namespace {

// Vertices of count primitives of the type; 0 for an unknown type.
uint32_t VertexCount(D3DPRIMITIVETYPE type, uint32_t primitives, GLenum& mode)
{
    // A list spends its own vertices on each primitive while strips and fans share them, so 4
    // triangles take 12 vertices as a list and 6 as a strip. An unknown type leaves mode as the
    // caller set it, and the 0 it returns makes both draw methods refuse the call.
    switch (type) {
    case D3DPT_POINTLIST:
        mode = GL_POINTS;
        return primitives;
    case D3DPT_LINELIST:
        mode = GL_LINES;
        return primitives * 2;
    case D3DPT_LINESTRIP:
        mode = GL_LINE_STRIP;
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        mode = GL_TRIANGLES;
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
        mode = GL_TRIANGLE_STRIP;
        return primitives + 2;
    case D3DPT_TRIANGLEFAN:
        mode = GL_TRIANGLE_FAN;
        return primitives + 2;
    default:
        return 0;
    }
}

// Bytes of the vertex parts before the texture coordinates.
struct SVertexLayout
{
    bool pretransformed = false;
    // Byte offsets from the start of a vertex, with -1 for a part the vertex lacks. texCoords is
    // always a real offset, even when texCoordSets is 0, because PrepareDraw also uses it as the
    // size of everything before the coordinates.
    int normal = -1, diffuse = -1, specular = -1, texCoords = 0, texCoordSets = 0;
};

// Walks the parts in the fixed order a flexible vertex stores them, moving the offset past each
// one present. Position, normal, diffuse and one coordinate set give normal 12, diffuse 24 and
// texCoords 28.
SVertexLayout Layout(uint32_t fvf)
{
    SVertexLayout layout;
    int offset = 0;
    // The position field is compared as a whole: the formats with blend weights share bits with
    // D3DFVF_XYZRHW, so testing its single bit would match some of them too.
    if ((fvf & 0xE) == D3DFVF_XYZRHW) {
        layout.pretransformed = true;
        offset = 16;
    } else {
        offset = 12;
    }
    if (fvf & D3DFVF_NORMAL) {
        layout.normal = offset;
        offset += 12;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        layout.diffuse = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout.specular = offset;
        offset += 4;
    }
    layout.texCoords = offset;
    layout.texCoordSets = int((fvf >> 8) & 0xF);
    return layout;
}

} // namespace

// --- drawing -----------------------------------------------------------------------------------------------

void CDevice8_OGL::ApplyStages(uint32_t fvf)
{
    const SVertexLayout layout = Layout(fvf);
    // The first stage whose colour operation is disabled ends the cascade for all later ones. A
    // stage that merely has no texture turns off its own unit and lets the next ones go on.
    bool cascade = true;
    // Cleared for each draw, so that an answer from the draw before cannot reach PrepareDraw,
    // which reads it once this method returns.
    m_texelOnly = false;
    // Without the multitexture entry points there is just unit 0, and no unit is ever selected.
    const int units = m_gl.activeTexture ? m_info.textureUnits : 1;
    for (int unit = 0; unit < units; ++unit) {
        SStage& stage = m_stages[size_t(unit)];
        cascade = cascade && stage.states[D3DTSS_COLOROP] != D3DTOP_DISABLE;
        CTexture8_OGL* texture = stage.texture;
        const bool enabled = cascade && texture && texture->GetName() != 0;
        if (enabled && unit > 0)
            m_texelOnly = false; // a later stage changes stage 0's texel
        if (m_gl.activeTexture)
            m_gl.activeTexture(GLenum(GL_TEXTURE0_ARB + unit));
        if (!enabled) {
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
            continue;
        }
        texture->Complete();
        glEnable(GL_TEXTURE_2D);
        // Wrap and filter settings belong to the bound texture object, so the bind has to come
        // before the sampler is applied.
        glBindTexture(GL_TEXTURE_2D, texture->GetName());
        ApplySampler(uint32_t(unit), *texture);
        ApplyCombiner(uint32_t(unit));
        // The low half picks the vertex's coordinate set, the high half a generator that replaces
        // it: plain 1 means set 1 and nothing generated.
        const uint32_t index = stage.states[D3DTSS_TEXCOORDINDEX];
        const uint32_t generator = index & 0xFFFF0000u;
        if (generator != 0 && m_info.cubeMap) {
            const GLint mode =
                generator == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR ? GL_REFLECTION_MAP_ARB : GL_NORMAL_MAP_ARB;
            for (GLenum coordinate : {GL_S, GL_T, GL_R}) {
                glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, mode);
            }
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
            glEnable(GL_TEXTURE_GEN_R);
        } else {
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
        }
        glMatrixMode(GL_TEXTURE);
        const uint32_t transform = stage.states[D3DTSS_TEXTURETRANSFORMFLAGS];
        if (transform == D3DTTFF_DISABLE) {
            glLoadIdentity();
        } else {
            // A copy, so that the swap leaves the stored transform alone. A shift of 0.5 in u sits
            // in m[2][0] and moves to m[3][0], where OpenGL looks for its translation. No
            // transposing is needed: the device's rows lie in memory as OpenGL's columns do.
            D3DMATRIX m = m_textureTransforms[size_t(unit)];
            // Two coordinates enter the device's transform as (u, v, 1, 0)
            // and OpenGL's as (s, t, 0, 1): rows 2 and 3 trade places.
            if (generator == 0 && transform == D3DTTFF_COUNT2)
                for (int c = 0; c < 4; ++c)
                    std::swap(m.m[2][c], m.m[3][c]);
            glLoadMatrixf(&m.m[0][0]);
        }
        glMatrixMode(GL_MODELVIEW);
        const int set = int(index & 0xFFFF);
        // Generated coordinates, or a set the vertex does not have, leave this unit's array off.
        // The pointer itself is set later, by PrepareDraw, for the units flagged here.
        if (generator == 0 && set < layout.texCoordSets) {
            if (m_gl.clientActiveTexture)
                m_gl.clientActiveTexture(GLenum(GL_TEXTURE0_ARB + unit));
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            m_enabledArrays |= 16 << unit;
        }
    }
    if (m_gl.activeTexture)
        m_gl.activeTexture(GL_TEXTURE0_ARB);
}

// Points OpenGL's arrays at the stream. A false return comes before any state is touched; after
// true the caller must draw and then call FinishDraw. The range first to first + count is relative
// to firstVertex, and quads says that it holds whole quads of four vertices.
bool CDevice8_OGL::PrepareDraw(uint32_t firstVertex, uint64_t first, uint64_t count, bool quads)
{
    if (!m_stream || m_stride == 0)
        return false;
    const SVertexLayout layout = Layout(m_fvf);
    // Each coordinate set is two floats. A pretransformed vertex with diffuse and one set needs 16
    // + 4 + 8 = 28 bytes, and a shorter stride would let the arrays run past the last vertex.
    const int needed = layout.texCoords + layout.texCoordSets * 8;
    if (int(m_stride) < needed)
        return false;
    ApplyTarget();
    m_present.FrameDrawn();
    ApplyLighting(layout.pretransformed, layout.diffuse >= 0);
    ApplyTransforms(layout.pretransformed);
    // Bit 1 stands for positions, 2 for normals, 4 for colours and 16 << unit for a unit's
    // coordinates, so unit 2 is 64. It has to be cleared before ApplyStages, which sets the unit
    // bits.
    m_enabledArrays = 0;
    // The arrays start at firstVertex, so the draw calls count their vertices from 0 there.
    const uint8_t* base = m_stream->GetBytes() + size_t(firstVertex) * m_stride;
    // Without lighting stage 0 sees the vertex colour, white where there is
    // none. Only a software rasteriser gains by knowing it (ApplyCombiner).
    m_whiteDiffuse = m_path.replaceForOpaqueWhite && !(m_renderStates[D3DRS_LIGHTING] && !layout.pretransformed);
    // Reads just the vertices to be drawn and stops at the first that is not opaque white. It must
    // run before ApplyStages, whose combiners depend on the answer.
    if (m_whiteDiffuse && layout.diffuse >= 0)
        for (uint64_t i = first; i < first + count && m_whiteDiffuse; ++i) {
            uint32_t c;
            std::memcpy(&c, base + i * m_stride + size_t(layout.diffuse), 4);
            m_whiteDiffuse = c == 0xFFFFFFFFu;
        }
    ApplyStages(m_fvf);
    const auto stride = GLsizei(m_stride);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Three floats for pretransformed vertices as well: their fourth, at byte 12, is stepped over
    // by the stride.
    glVertexPointer(3, GL_FLOAT, stride, base);
    m_enabledArrays |= 1;
    if (layout.normal >= 0 && !layout.pretransformed) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, base + layout.normal);
        m_enabledArrays |= 2;
    }
    if (layout.diffuse >= 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        if (m_info.bgraColors) {
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + layout.diffuse);
        } else {
            // Bytes blue, green, red, alpha become red, green, blue, alpha.
            const size_t count = (m_stream->GetLength() - size_t(firstVertex) * m_stride) / m_stride;
            // Converts from firstVertex to the end of the stream, not just the drawn range, since
            // the draw indexes this array from the same zero as the others. The buffer is a member
            // because OpenGL reads it only when the draw is issued.
            m_colorScratch.resize(count);
            for (size_t i = 0; i < count; ++i) {
                uint32_t c;
                std::memcpy(&c, base + i * m_stride + size_t(layout.diffuse), 4);
                // Swaps red and blue and keeps alpha and green: 0xFF102030 becomes 0xFF302010.
                m_colorScratch[i] = (c & 0xFF00FF00u) | ((c >> 16) & 0xFF) | ((c & 0xFF) << 16);
            }
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_colorScratch.data());
        }
        m_enabledArrays |= 4;
    }
    const int units = m_gl.activeTexture ? m_info.textureUnits : 1;
    for (int unit = 0; unit < units; ++unit) {
        if (!(m_enabledArrays & (16 << unit)))
            continue;
        const int set = int(m_stages[size_t(unit)].states[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
        if (m_gl.clientActiveTexture)
            m_gl.clientActiveTexture(GLenum(GL_TEXTURE0_ARB + unit));
        // Sets follow each other 8 bytes apart: with texCoords at 20, set 1 starts at byte 28.
        glTexCoordPointer(2, GL_FLOAT, stride, base + layout.texCoords + set * 8);
    }
    if (m_gl.clientActiveTexture)
        m_gl.clientActiveTexture(GL_TEXTURE0_ARB);
    // Unit 0 is the active one.
    const uint32_t coordinates = m_stages[0].states[D3DTSS_TEXCOORDINDEX];
    // The test that reads vertices stands last, so it runs only when the cheaper ones hold. The
    // comparison with texCoordSets also keeps its reads inside the vertex.
    m_texelProgram.Begin(m_texelOnly && m_texelProgram.IsCreated() && quads && (coordinates & 0xFFFF0000u) == 0 &&
                         int(coordinates) < layout.texCoordSets &&
                         CGLTexelProgram::QuadsMapTexelsOneToOne(base, m_stride,
                                                                 size_t(layout.texCoords) + coordinates * 8,
                                                                 int64_t(first), int64_t(count)));
    return true;
}

void CDevice8_OGL::FinishDraw()
{
    m_texelProgram.End();
    // Turns off exactly what m_enabledArrays records, so no array stays enabled with a pointer
    // into this stream for the next draw. Bits 16 to 2048 are units 0 to 7.
    for (int unit = 7; unit >= 0; --unit) {
        if (!(m_enabledArrays & (16 << unit)))
            continue;
        if (m_gl.clientActiveTexture)
            m_gl.clientActiveTexture(GLenum(GL_TEXTURE0_ARB + unit));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (m_gl.clientActiveTexture)
        m_gl.clientActiveTexture(GL_TEXTURE0_ARB);
    if (m_enabledArrays & 4)
        glDisableClientState(GL_COLOR_ARRAY);
    if (m_enabledArrays & 2)
        glDisableClientState(GL_NORMAL_ARRAY);
    if (m_enabledArrays & 1)
        glDisableClientState(GL_VERTEX_ARRAY);
    m_enabledArrays = 0;
}

HRESULT CDevice8_OGL::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount)
{
    GLenum mode = GL_POINTS;
    const uint64_t vertices = VertexCount(type, primitiveCount, mode);
    // The zero stride is caught before the division, and the 64-bit sum cannot wrap. A stream of
    // 1000 bytes at stride 28 holds 35 whole vertices, so 5 vertices from 30 pass and 6 are
    // refused.
    if (!m_stream || m_stride == 0 || vertices == 0 ||
        uint64_t(startVertex) + vertices > m_stream->GetLength() / m_stride)
        return D3DERR_INVALIDCALL;
    if (!PrepareDraw(startVertex, 0, vertices))
        return D3DERR_INVALIDCALL;
    glDrawArrays(mode, 0, GLsizei(vertices));
    FinishDraw();
    return D3D_OK;
}

// The caller's own vertex range is left unnamed and unused; the range comes from the indices
// themselves.
HRESULT CDevice8_OGL::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, uint32_t, uint32_t, uint32_t startIndex,
                                           uint32_t primitiveCount)
{
    GLenum mode = GL_POINTS;
    const uint64_t count = VertexCount(type, primitiveCount, mode);
    if (!m_stream || m_stride == 0 || !m_indices || count == 0 ||
        uint64_t(startIndex) + count > m_indices->GetIndexCount())
        return D3DERR_INVALIDCALL;
    // Indices come from callers' data: one past the vertices after the base
    // would make the driver read outside the buffer.
    const uint64_t total = m_stream->GetLength() / m_stride;
    // Also keeps the subtraction below from wrapping, and leaves at least one vertex available.
    if (m_baseVertex >= total)
        return D3DERR_INVALIDCALL;
    const uint32_t available = uint32_t(total - m_baseVertex);
    // Quads of the usual pattern go as GL quads, which the driver handles
    // faster than indexed triangles. A flat-shaded GL quad takes its last
    // vertex's colour where the device takes each triangle's first: those
    // stay triangles.
    if (mode == GL_TRIANGLES && startIndex % 6 == 0 && count % 6 == 0 &&
        m_renderStates[D3DRS_SHADEMODE] != D3DSHADE_FLAT &&
        (startIndex + count) / 6 <= m_indices->GetQuadPatternQuads()) {
        // Six indices make a quad of four vertices: startIndex 12 with 18 indices becomes 12
        // vertices from vertex 8, and needs the first 5 quads of the buffer to follow the pattern.
        const uint64_t firstVertex = startIndex / 6 * 4, vertices = count / 6 * 4;
        if (firstVertex + vertices > available)
            return D3DERR_INVALIDCALL;
        if (!PrepareDraw(m_baseVertex, firstVertex, vertices, true))
            return D3DERR_INVALIDCALL;
        glDrawArrays(GL_QUADS, GLint(firstVertex), GLsizei(vertices));
        FinishDraw();
        return D3D_OK;
    }
    uint32_t smallest = 0, largest = 0;
    // The range is relative to m_baseVertex, as are the arrays, so the indices go to OpenGL
    // unchanged and are checked against what remains after the base.
    m_indices->GetIndexRange(startIndex, uint32_t(count), smallest, largest);
    if (largest >= available)
        return D3DERR_INVALIDCALL;
    if (!PrepareDraw(m_baseVertex, smallest, uint64_t(largest) - smallest + 1))
        return D3DERR_INVALIDCALL;
    const GLenum indexType = m_indices->GetIndexSize() == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const uint8_t* pointer = m_indices->GetBytes() + size_t(startIndex) * size_t(m_indices->GetIndexSize());
    // The exact range: the driver may process every vertex of the one given.
    if (m_gl.drawRangeElements)
        m_gl.drawRangeElements(mode, smallest, largest, GLsizei(count), indexType, pointer);
    else
        glDrawElements(mode, GLsizei(count), indexType, pointer);
    FinishDraw();
    return D3D_OK;
}

} // namespace Engine::Graphics::D3D8
