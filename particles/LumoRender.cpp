// Drawing a layer: its particles become coloured, textured quads, copied in
// batches of up to the library's maximum into the one shared vertex buffer.
#include "engine/core/Profiling.h"
#include "engine/reflection/AXYZ.h"
#include "engine/reflection/Matrix.h"
#include "engine/reflection/Quaternion.h"
#include "particles/LumoInternal.h"

#include <cmath>
#include <cstring>

namespace LumoParticles {

namespace {

// One corner as it lies in the vertex buffer: 16 bytes of position and rhw, 4 of colour, 8 of
// texture coordinates. Four make the 112 bytes counted per quad elsewhere, so layout and byte
// counts must change together.
struct SVertex
{
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(SVertex) == 28, "particle vertices are 28 bytes");

// Channels outside 0..1 (curves and tints are not bounded) are clamped
// before packing, so they never wrap into another colour; an undefined
// channel packs as 0.
inline float Clamp01(float value)
{
    // NaN > 0 is false, so this step turns NaN into 0; with the upper limit tested first it would
    // come out as 1.
    value = value > 0 ? value : 0;
    return value < 1 ? value : 1;
}

inline uint32_t ToByte(float value)
{
    return uint32_t(Clamp01(value) * 255 + 0.5f);
}

inline uint32_t PackColor(const CParticle& p, bool rgba)
{
    float r = p.color[0], g = p.color[1], b = p.color[2], a = p.color[3];
    const float t = p.tintAmount;
    if (t != 0) {
        r = (1 - t) * r + t * p.tint[0];
        g = (1 - t) * g + t * p.tint[1];
        b = (1 - t) * b + t * p.tint[2];
        a = (1 - t) * a + t * p.tint[3];
    }
    const uint32_t R = ToByte(r), G = ToByte(g), B = ToByte(b);
    // Alpha is clamped before visibility scales it, so an alpha of 2 at visibility 0.25 packs as
    // 64; clamped only afterwards it would pack as 128.
    const uint32_t A = ToByte(p.visibility * Clamp01(a));
    // Opaque red becomes 0xFF0000FF with rgba set and 0xFFFF0000 without.
    return rgba ? (A << 24 | B << 16 | G << 8 | R) : (A << 24 | R << 16 | G << 8 | B);
}

// Collects quads in the library's staging array and draws them together. The caller writes 112
// bytes at NextQuad, then calls Added, and must call Flush after the last quad, as no destructor
// does it. Each batch starts at the front of the same array, so two batches pending on one library
// would overwrite each other.
class CBatch
{
public:
    explicit CBatch(CLumoParticleLibrary& library)
        : m_library(library), m_device(library.GetDevice()), m_max(library.GetMaxParticles())
    {}

    uint8_t* NextQuad() { return m_library.GetStaging() + size_t(m_pending) * 112; }
    void Added()
    {
        // Flushing as soon as the limit is reached keeps room for the next quad: with 512
        // particles the last slot starts at byte 57232 of 57344.
        if (++m_pending >= m_max)
            Flush();
    }
    void Flush()
    {
        if (m_pending == 0)
            return;
        LumoGraphics::IVertexBuffer2* buffer = m_library.GetVertexBuffer();
        const int start = m_library.m_batchStart;
        const int32_t rc = buffer->Copy(m_library.GetStaging(), start * 28, m_pending * 112, start == 0);
        if (rc < 0) {
            m_pending = 0;
            throw LumoGraphics::CLumoGraphicsException("Can't copy data to particles vertex buffer", rc);
        }
        m_device->Draw(buffer, start / 4, m_pending, 0);
        m_drawn += m_pending;
        m_pending = 0;
        m_library.m_batchStart = 0;
    }
    int Drawn() const { return m_drawn; }

private:
    CLumoParticleLibrary& m_library;
    LumoGraphics::IDevice* m_device;
    int m_max;
    int m_pending = 0;
    int m_drawn = 0;
};

} // namespace

// What every quad of one draw shares.
struct CParticleLayer::SDrawContext
{
    const CLumoParticleEmitter* outer;
    const float* origin;
    // How far the particle follows the emitter: 0 leaves it where it is, 1 fixes it at its birth
    // offset from the emitter.
    float attachment;
    float scale;
    CLumoParticleEmitter::SVector offset;
    bool transform;
    const float* matrix;
    bool oriented;
};

// Writes one particle's four corners, using m_half and m_uv, which Render must have set for this
// draw. The position is first drawn towards the emitter, then the pivot shifts the centre, and
// scale and offset come after that. Flat quads turn in the x-y plane; oriented ones are built on
// the axes in m_orientation.
void CParticleLayer::WriteQuad(const CParticle& p, uint8_t* out, bool rgba, const SDrawContext& context) const
{
    const float* origin = context.origin;
    const float a = context.attachment;
    float pos[3] = {p.position[0], p.position[1], p.position[2]};
    if (a != 0) {
        for (int i = 0; i < 3; ++i) {
            const float anchored = origin[i] + p.birthOffset[i];
            // With attachment 0.25, position 10 and anchor 30 the result is 10 + 0.25 * 20 = 15.
            // At exactly 1 the anchor is taken without rounding.
            pos[i] = a == 1 ? anchored : pos[i] + a * (anchored - pos[i]);
        }
    }
    const uint32_t color = PackColor(p, rgba);
    const float W = p.size * m_half[0], H = p.size * m_half[1];
    const float scale = context.scale;
    const CLumoParticleEmitter::SVector offset = context.offset;
    const float px = m_desc->pivot[0], py = m_desc->pivot[1];
    const float uL = m_uv[0], vT = m_uv[1], uR = m_uv[2], vB = m_uv[3];
    const float us[4] = {uL, uR, uR, uL};
    const float vs[4] = {vT, vT, vB, vB};
    if (!context.oriented) {
        const float cg = std::cos(p.angle), sg = std::sin(p.angle);
        const float ux = W * cg, uy = W * sg, vx = -H * sg, vy = H * cg;
        // The pivot is measured in half extents: at angle 0 a pivot x of 1 moves the centre by -W,
        // so the uR edge lies on the particle's position.
        const float cx = pos[0] - px * ux - py * vx;
        const float cy = pos[1] - px * uy - py * vy;
        // Corners top-left, top-right, bottom-right, bottom-left: c - U - V,
        // c + U - V, c + U + V, c - U + V.
        const float ax = ux + vx, ay = uy + vy, bx = ux - vx, by = uy - vy;
        const float z = scale * pos[2] + offset.z;
        auto* v = reinterpret_cast<SVertex*>(out);
        if (!context.transform) {
            const float sx = scale * cx + offset.x, sy = scale * cy + offset.y;
            const float sax = scale * ax, say = scale * ay, sbx = scale * bx, sby = scale * by;
            v[0] = {sx - sax, sy - say, z, 1.0f, color, uL, vT};
            v[1] = {sx + sbx, sy + sby, z, 1.0f, color, uR, vT};
            v[2] = {sx + sax, sy + say, z, 1.0f, color, uR, vB};
            v[3] = {sx - sbx, sy - sby, z, 1.0f, color, uL, vB};
            return;
        }
        const float xs[4] = {cx - ax, cx + bx, cx + ax, cx - bx};
        const float ys[4] = {cy - ay, cy + by, cy + ay, cy - by};
        const float* m = context.matrix;
        for (int k = 0; k < 4; ++k) {
            const float x = scale * xs[k] + offset.x;
            const float y = scale * ys[k] + offset.y;
            v[k].x = m[0] * x + m[1] * y + m[2] * z + m[3];
            v[k].y = m[4] * x + m[5] * y + m[6] * z + m[7];
            v[k].z = m[8] * x + m[9] * y + m[10] * z + m[11];
            v[k].rhw = 1.0f;
            v[k].color = color;
            v[k].u = us[k];
            v[k].v = vs[k];
        }
        return;
    } else {
        SVertex vertices[4];
        float X[3] = {m_orientation[0], m_orientation[1], m_orientation[2]};
        float Y[3] = {m_orientation[3], m_orientation[4], m_orientation[5]};
        if (p.angle != 0) {
            // The third row of m_orientation is the turning axis; it must have unit length for the
            // half-angle sine and cosine to form a unit quaternion.
            const float* Z = &m_orientation[6];
            const float h = std::sin(p.angle / 2);
            const Engine::Geometry::CMatrix r = Engine::Geometry::CMatrix::FromQuaternion(
                Engine::Geometry::CQuaternion(std::cos(p.angle / 2), h * Z[0], h * Z[1], h * Z[2]));
            float x2[3], y2[3];
            for (int j = 0; j < 3; ++j) {
                x2[j] = X[0] * r.m[0][j] + X[1] * r.m[1][j] + X[2] * r.m[2][j];
                y2[j] = Y[0] * r.m[0][j] + Y[1] * r.m[1][j] + Y[2] * r.m[2][j];
            }
            std::memcpy(X, x2, sizeof X);
            std::memcpy(Y, y2, sizeof Y);
        }
        float centre[3];
        for (int i = 0; i < 3; ++i) {
            // The lengths go in after the turn: from here X and Y are half extents, and the pivot
            // works as in the flat case.
            X[i] *= W;
            Y[i] *= H;
            centre[i] = pos[i] - px * X[i] - py * Y[i];
        }
        const float off[3] = {offset.x, offset.y, offset.z};
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            float c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = scale * (centre[i] + su[k] * X[i] + sv[k] * Y[i]) + off[i];
            vertices[k] = {c[0], c[1], c[2], 1.0f, color, us[k], vs[k]};
        }
        if (p.mesh) {
            Engine::Geometry::CMatrix m =
                Engine::Geometry::CMatrix::FromQuaternion(Engine::Geometry::CQuaternion::FromAxisAngle(
                    Engine::Geometry::CAXYZ(p.meshAngle, p.meshAxis[0], p.meshAxis[1], p.meshAxis[2])));
            m.ScaleColumns(p.meshScale * p.mesh->scale[0], p.meshScale * p.mesh->scale[1],
                           p.meshScale * p.mesh->scale[2]);
            float transform[12];
            for (int r = 0; r < 3; ++r) {
                for (int col = 0; col < 3; ++col)
                    transform[r * 4 + col] = m.m[r][col];
                transform[r * 4 + 3] = scale * centre[r] + off[r];
            }
            LumoGraphics::IDevice* device = m_owner->GetLibrary()->GetDevice();
            device->SetMeshTransform(transform);
            static const float zero[12] = {};
            device->SetMeshTransform(zero);
        }
        std::memcpy(out, vertices, sizeof vertices);
    }
}

// Draws the emitters attached to this layer's particles, then the layer itself, and returns the
// sum of both counts. A negative maxParticles means no limit, 0 draws nothing, and a positive one
// is a budget. Without a device, vertex buffer or staging array the result is 0.
int CParticleLayer::Render(int maxParticles, bool random)
{
    const Engine::Profiling::CScope profile(Engine::Profiling::Section_Particles);
    if (!m_head || maxParticles == 0)
        return 0;
    CLumoParticleLibrary* library = m_owner->GetLibrary();
    LumoGraphics::IDevice* device = library ? library->GetDevice() : nullptr;
    if (!device || !library->GetVertexBuffer() || !library->HasStaging())
        return 0;

    int total = 0;
    if (maxParticles > 0)
        total = GetParticleCount();
    int result = 0;
    if (!m_desc->subTemplates.empty()) {
        for (CParticle* p = m_head; p; p = p->next) {
            if (!p->attached)
                continue;
            for (SAttached& a : *p->attached) {
                if (maxParticles < 0) {
                    result += a.emitter->Render(-1, random);
                } else {
                    // Splits the budget by particle count: an emitter with 30 of 120 particles
                    // gets 30 * 40 / 120 = 10 from a budget of 40. The 64-bit product cannot
                    // overflow, and a share that rounds down to 0 is skipped.
                    const int share = int(int64_t(a.emitter->GetParticleCount()) * maxParticles / total);
                    if (share != 0)
                        result += a.emitter->Render(share, random);
                }
            }
        }
    }

    const CLumoParticleEmitter* outer = m_owner->GetOutermost();
    m_uv[0] = m_desc->flipU ? 1.0f : 0.0f;
    m_uv[2] = 1 - m_uv[0];
    // A 3D emitter reverses v and flipV reverses it again, so both together cancel out.
    m_uv[1] = ((m_desc->flipV != 0) != (outer->GetDesc().is3D != 0)) ? 1.0f : 0.0f;
    m_uv[3] = 1 - m_uv[1];
    const SShape* shape = m_desc->shape;
    // Without frames a particle of size 1 is a 128 by 128 quad; otherwise the first frame's size
    // serves for every frame of the shape.
    m_half[0] = m_half[1] = 64;
    if (shape && !shape->frames.empty()) {
        m_half[0] = shape->frames[0].halfWidth;
        m_half[1] = shape->frames[0].halfHeight;
    }

    // Set after the attached emitters, whose drawing can change the same device state.
    device->SetRenderState(0, 1);
    device->SetBlendFunc(m_desc->sourceAlpha ? LumoGraphics::Blend_SrcAlpha : LumoGraphics::Blend_One,
                         m_desc->additive ? LumoGraphics::Blend_One : LumoGraphics::Blend_InvSrcAlpha);

    // Additive blending gives the same sum in either order, so olderOnTop counts only for the
    // other blend.
    const bool newestFirst = !m_desc->additive && m_desc->olderOnTop;
    CParticle* start = nullptr;
    if (newestFirst) {
        start = m_head;
    } else if (maxParticles > 0 && !random) {
        start = m_head;
        // Steps to the last particle within the budget, from where drawing walks back to the head:
        // for A, B, C, D and a budget of 3 it draws C, B, A. Starting at the tail would draw D, C,
        // B.
        for (int i = 1; i < maxParticles && start->next; ++i)
            start = start->next;
    } else {
        start = m_tail;
    }

    SDrawContext context;
    context.outer = outer;
    context.origin = m_owner->GetPosition();
    context.attachment = m_desc->attachment;
    context.scale = m_owner->GetScale();
    context.offset = outer->GetOffsetVector();
    context.transform = !outer->IsTransformIdentity();
    context.matrix = outer->GetTransform();
    context.oriented = outer->GetDesc().is3D && (m_desc->orientationMode == 1 || m_hasAngles);

    CBatch batch(*library);
    int pendingFrame = -1;
    int considered = 0;
    const auto drawAll = [&](auto write) {
        for (CParticle* p = start; p; p = newestFirst ? p->next : p->prev) {
            if (maxParticles > 0) {
                if (random) {
                    // Keeps each particle with a chance of maxParticles in m_count: of 200
                    // particles with a budget of 50, a quarter on average. The number drawn varies
                    // and can pass the budget.
                    if (m_count > maxParticles && int(LumoRandom::Next() % uint32_t(m_count)) >= maxParticles)
                        continue;
                } else if (considered >= maxParticles) {
                    break;
                }
            }
            // Counted before the visibility test, so hidden particles use up the budget too.
            ++considered;
            if (!(p->visibility > 0.01f) || !p->alive)
                continue;
            if (p->frame != pendingFrame) {
                // Pending quads belong to the previous frame's texture and must be drawn before it
                // changes; particles that alternate between frames therefore cost a draw call
                // each.
                batch.Flush();
                pendingFrame = p->frame;
                LumoGraphics::ITexture* texture = nullptr;
                if (shape && p->frame >= 0 && size_t(p->frame) < shape->frames.size())
                    texture = shape->frames[size_t(p->frame)].texture.get();
                device->SetTexture(0, texture);
            }
            write(*p, batch.NextQuad(), device->IsColorRGBA());
            batch.Added();
        }
    };
    if (context.oriented || context.transform || context.attachment != 0) {
        drawAll([&](const CParticle& p, uint8_t* out, bool rgba) { WriteQuad(p, out, rgba, context); });
    } else {
        // The common quad: flat, drawn where the particle is, no transform.
        const float scale = context.scale, ox = context.offset.x, oy = context.offset.y, oz = context.offset.z;
        const float px = m_desc->pivot[0], py = m_desc->pivot[1];
        const float hw = m_half[0], hh = m_half[1];
        const float uL = m_uv[0], vT = m_uv[1], uR = m_uv[2], vB = m_uv[3];
        // Same arithmetic as WriteQuad's flat branch without attachment or matrix, so a change to
        // one has to be made in both.
        drawAll([&](const CParticle& p, uint8_t* out, bool rgba) {
            const uint32_t color = PackColor(p, rgba);
            const float W = p.size * hw, H = p.size * hh;
            const float cg = std::cos(p.angle), sg = std::sin(p.angle);
            const float ux = W * cg, uy = W * sg, vx = -H * sg, vy = H * cg;
            const float cx = p.position[0] - px * ux - py * vx;
            const float cy = p.position[1] - px * uy - py * vy;
            const float sx = scale * cx + ox, sy = scale * cy + oy, z = scale * p.position[2] + oz;
            const float ax = scale * (ux + vx), ay = scale * (uy + vy), bx = scale * (ux - vx), by = scale * (uy - vy);
            auto* v = reinterpret_cast<SVertex*>(out);
            v[0] = {sx - ax, sy - ay, z, 1.0f, color, uL, vT};
            v[1] = {sx + bx, sy + by, z, 1.0f, color, uR, vT};
            v[2] = {sx + ax, sy + ay, z, 1.0f, color, uR, vB};
            v[3] = {sx - bx, sy - by, z, 1.0f, color, uL, vB};
        });
    }
    // Drawn counts only flushed quads, so the last partial batch has to go out before the sum is
    // returned.
    batch.Flush();
    return result + batch.Drawn();
}

} // namespace LumoParticles
