// Emitters and their layers: emission, ageing and motion of particles.
#include "engine/core/MathConstants.h"
#include "engine/reflection/Noise.h"
#include "particles/LumoInternal.h"

#include <cmath>

namespace LumoParticles {

namespace {

// Spreads a value at random around a. For v up to 1 the spread is relative: a = 10, v = 0.5 gives
// 5 to 15. Above 1 the result runs from 0 to twice a * v: a = 10, v = 3 gives 0 to 60. A v of 0
// returns before the draw, so it leaves the random sequence untouched.
float Vary(float a, float v)
{
    if (v == 0)
        return a;
    const float r = LumoRandom::Signed();
    return v <= 1 ? a * (1 + r * v) : a * v * (1 + r);
}

float VaryKeepSign(float a, float v)
{
    if (v == 0)
        return a;
    return a < 0 ? -Vary(-a, v) : Vary(a, v);
}

// Row-major product a * b. out must not overlap a or b, because its elements are written while
// both are still being read.
void Multiply3(const float* a, const float* b, float* out)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
}

// Birth values of one emission step, after the emitter's scales.
enum EStepValue
{
    SV_Life,
    SV_Rate,
    SV_Visibility,
    SV_Reserved,
    SV_Spin,
    SV_MeshSpin,
    SV_Speed,
    SV_Size,
    SV_Noise,
    SV_Weight,
    SV_OrbitSpin,
    SV_OrbitPull,
    SV_Wind,
    SV_PolarA,
    SV_PolarB,
    SV_LifeVar,
    SV_SizeVar,
    SV_RateVar,
    SV_SpeedVar,
    SV_ReservedVar,
    SV_WindVar,
    SV_NoiseVar,
    SV_WeightVar,
    SV_SpinVar,
    SV_MeshSpinVar,
    // The two Raw slots keep the curve values from before the emitter's scales; EmitOne passes
    // them to Vary as the amounts.
    SV_OrbitSpinRaw,
    SV_OrbitPullRaw,
    SV_Count
};

} // namespace

// --- emitter -----------------------------------------------------------------------------

CLumoParticleEmitter::CLumoParticleEmitter(CLumoParticleLibrary* library, CLumoFile* file,
                                           std::unique_ptr<SEmitterDesc> desc, const SLayerDesc* parentLayer)
    : m_ownDesc(std::move(desc)), m_desc(m_ownDesc.get()), m_library(library), m_file(file), m_parentLayer(parentLayer)
{
    // m_desc is dereferenced from here on, so desc must not be null. The layers come last, since
    // they keep pointers into the description and to this emitter.
    for (int i = 0; i < 4; ++i)
        m_tint[i] = m_desc->tint[i];
    m_wind[0] = m_desc->wind[0];
    m_wind[1] = m_desc->wind[1];
    m_wind[2] = 0;
    BuildLayers();
}

// Makes a running instance of source. It borrows the description (m_ownDesc stays empty) and keeps
// source as m_template for GetColliders, so source must outlive it. Particles and colliders are
// not copied, and neither is the parent emitter, which AttachSubEmitters sets afterwards.
CLumoParticleEmitter::CLumoParticleEmitter(const CLumoParticleEmitter* source)
    : m_desc(source->m_desc), m_library(source->m_library), m_file(source->m_file),
      m_parentLayer(source->m_parentLayer), m_template(source), m_scale(source->m_scale),
      m_callback(source->m_callback), m_callbackData(source->m_callbackData), m_userData(source->m_userData),
      m_transformIdentity(source->m_transformIdentity), m_depth(source->m_depth)
{
    for (int i = 0; i < 3; ++i) {
        m_offset[i] = source->m_offset[i];
        m_position[i] = source->m_position[i];
        m_wind[i] = source->m_wind[i];
    }
    for (int i = 0; i < 4; ++i)
        m_tint[i] = source->m_tint[i];
    for (int i = 0; i < 9; ++i)
        m_orientation[i] = source->m_orientation[i];
    for (int i = 0; i < 12; ++i)
        m_transform[i] = source->m_transform[i];
    for (int i = 0; i < EC_Count; ++i)
        m_results[i] = source->m_results[i];
    m_instance = true;
    m_enabled = true;
    m_emitting = true;
    BuildLayers();
}

CLumoParticleEmitter::~CLumoParticleEmitter()
{
    // Clearing in the body destroys the layers while the other members still exist. Their
    // particles go back to the pool and the sub-emitters attached to them are deleted, which
    // repeats this for deeper levels.
    m_layers.clear();
}

// Layers point at the elements of m_desc->layers, so that vector must not grow or shrink while the
// emitter exists. Rebuilding drops the particles of the old layers.
void CLumoParticleEmitter::BuildLayers()
{
    m_layers.clear();
    m_layers.reserve(m_desc->layers.size());
    for (const SLayerDesc& layer : m_desc->layers)
        m_layers.emplace_back(&layer, this);
}

// Climbs the parent links, which must not form a loop. Is3D and ComputeOrientation go through
// here, so a sub-emitter takes its dimension and orientation from the emitter at the top, not from
// its own fields.
const CLumoParticleEmitter* CLumoParticleEmitter::GetOutermost() const
{
    const CLumoParticleEmitter* e = this;
    while (e->m_parent)
        e = e->m_parent;
    return e;
}

// Besides freeing the particles, this re-arms burst layers and clears the carried fractions of the
// emission rate.
void CLumoParticleEmitter::Reset()
{
    for (CParticleLayer& layer : m_layers)
        layer.Reset();
}

// The same maxParticles goes to each layer; it is not a budget shared between them.
int32_t CLumoParticleEmitter::Render(int maxParticles, bool random)
{
    int32_t drawn = 0;
    for (CParticleLayer& layer : m_layers)
        drawn += layer.Render(maxParticles, random);
    return drawn;
}

// Births and ageing for one step; positions change later, in UpdateParticles. The emitter curves
// are evaluated first because Emit scales birth values by m_results. Emit runs before Age, so a
// newborn gets its over-life values within the same call, at age 0.
void CLumoParticleEmitter::Move(float time, float step, float x, float y, float z, bool emitting)
{
    m_position[0] = x;
    m_position[1] = y;
    m_position[2] = z;
    m_emitting = emitting;
    // Curves, birth times and lives count 50 units to the second: at time 2, c is 100, and a life
    // of 25 lasts half a second.
    const float c = time * 50.0f;
    for (int i = 0; i < EC_Count; ++i)
        m_results[i] = m_desc->curves[i].Evaluate(c);
    for (CParticleLayer& layer : m_layers) {
        layer.Emit(time, step, c, emitting);
        layer.Age(time, step, c);
    }
}

void CLumoParticleEmitter::Move(float time, float step)
{
    Move(time, step, m_position[0], m_position[1], m_position[2], m_emitting);
}

// Integrates motion from the speed, noise, wind and orbit values that Age stored, so Move should
// come first in a step.
void CLumoParticleEmitter::UpdateParticles(float time, float step)
{
    for (CParticleLayer& layer : m_layers)
        layer.Update(time, step);
}

bool CLumoParticleEmitter::Is3D() const
{
    return GetOutermost()->m_desc->is3D != 0;
}

// Instances return null, so callers must check before using the name.
const char* CLumoParticleEmitter::GetName() const
{
    if (m_instance)
        return nullptr;
    return m_desc->name.GetChars();
}

void CLumoParticleEmitter::SetRotation(const float m[12])
{
    // m is read as three rows of four; entries 3, 7 and 11 are skipped, leaving the 3x3 part.
    // Layers pass the full matrix on to the emitters attached to their particles.
    static const int index[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int i = 0; i < 9; ++i)
        m_orientation[i] = m[index[i]];
    for (CParticleLayer& layer : m_layers)
        layer.SetRotation(m);
}

void CLumoParticleEmitter::SetTransform(const float m[12])
{
    // The comparison is exact, so a matrix off by a rounding error, or one holding a NaN, counts
    // as not identity.
    static const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    m_transformIdentity = true;
    for (int i = 0; i < 12; ++i) {
        m_transform[i] = m[i];
        if (m[i] != identity[i])
            m_transformIdentity = false;
    }
}

void CLumoParticleEmitter::SetWind(float x, float y, float z)
{
    m_wind[0] = x;
    m_wind[1] = y;
    m_wind[2] = z;
}

void CLumoParticleEmitter::GetWind(float* x, float* y, float* z) const
{
    *x = m_wind[0];
    *y = m_wind[1];
    *z = m_wind[2];
}

void CLumoParticleEmitter::SetTint(float r, float g, float b, float a)
{
    m_tint[0] = r;
    m_tint[1] = g;
    m_tint[2] = b;
    m_tint[3] = a;
}

void CLumoParticleEmitter::GetTint(float* r, float* g, float* b, float* a) const
{
    *r = m_tint[0];
    *g = m_tint[1];
    *b = m_tint[2];
    *a = m_tint[3];
}

bool CLumoParticleEmitter::HasParticles() const
{
    for (const CParticleLayer& layer : m_layers)
        if (layer.HasParticles())
            return true;
    return false;
}

int32_t CLumoParticleEmitter::GetParticleCount() const
{
    int32_t count = 0;
    for (const CParticleLayer& layer : m_layers)
        count += layer.GetParticleCount();
    return count;
}

// Stores the raw pointer without taking ownership or filtering duplicates: the collider must stay
// valid for as long as Update can reach it.
void CLumoParticleEmitter::AddCollider(ICollider* collider)
{
    if (m_instance && !m_ownColliders) {
        m_colliders.clear();
        m_ownColliders = true;
    }
    m_colliders.push_back(collider);
}

// An instance lists its own colliders first, then those of its template. The template's list is
// read on each call, so a collider added there later also affects instances already running. The
// order matters for ties: in Update the earlier entry wins when two hits have equal times.
void CLumoParticleEmitter::GetColliders(std::vector<ICollider*>& out) const
{
    out.clear();
    if (!m_instance) {
        out = m_colliders;
        return;
    }
    if (m_ownColliders)
        out = m_colliders;
    if (m_template)
        out.insert(out.end(), m_template->m_colliders.begin(), m_template->m_colliders.end());
}

void CLumoParticleEmitter::SetOffset(float x, float y, float z)
{
    m_offset[0] = x;
    m_offset[1] = y;
    m_offset[2] = z;
}

void CLumoParticleEmitter::GetOffset(float* x, float* y, float* z) const
{
    *x = m_offset[0];
    *y = m_offset[1];
    *z = m_offset[2];
}

void CLumoParticleEmitter::SetParticleCallback(ParticleCallback callback, void* userData)
{
    m_callback = callback;
    m_callbackData = userData;
}

// Looks at this emitter's own layers, not at those of its sub-templates.
bool CLumoParticleEmitter::HasEndlessLayer() const
{
    for (const SLayerDesc& layer : m_desc->layers)
        if (layer.flags & LF_Endless)
            return true;
    return false;
}

// --- layer -------------------------------------------------------------------------------

SLayerDesc::SLayerDesc() = default;
SLayerDesc::~SLayerDesc() = default;
SLayerDesc::SLayerDesc(SLayerDesc&&) noexcept = default;
SLayerDesc& SLayerDesc::operator=(SLayerDesc&&) noexcept = default;

// Both pointers are borrowed: the description and the owner must outlive the layer.
CParticleLayer::CParticleLayer(const SLayerDesc* desc, CLumoParticleEmitter* owner) : m_desc(desc), m_owner(owner) {}

// Takes over the particle list. The orientation data is not carried along; Emit recomputes it for
// 3D emitters.
CParticleLayer::CParticleLayer(CParticleLayer&& other) noexcept
    : m_desc(other.m_desc), m_owner(other.m_owner), m_head(other.m_head), m_tail(other.m_tail), m_count(other.m_count),
      m_remainder(other.m_remainder), m_burstDone(other.m_burstDone)
{
    // Without this the destructor of other would give back particles that now belong to this
    // layer.
    other.m_head = other.m_tail = nullptr;
    other.m_count = 0;
}

CParticleLayer::~CParticleLayer()
{
    Reset();
}

// Deletes the attached emitters, whose own layers then free their particles, before handing the
// record back. Unlinking p and adjusting m_count is left to the caller. Give reuses p->next for
// the free list, so that link is gone afterwards.
void CParticleLayer::FreeParticle(CParticle* p)
{
    if (p->attached) {
        for (SAttached& a : *p->attached)
            delete a.emitter;
        delete p->attached;
        p->attached = nullptr;
    }
    ParticlePool::Give(p);
}

void CParticleLayer::RemoveParticle(CParticle* p)
{
    // The neighbours are joined before the record is freed, because FreeParticle overwrites
    // p->next. A missing neighbour means p was at that end of the list, so the head or tail moves
    // instead.
    if (p->prev)
        p->prev->next = p->next;
    else
        m_head = p->next;
    if (p->next)
        p->next->prev = p->prev;
    else
        m_tail = p->prev;
    --m_count;
    FreeParticle(p);
}

void CParticleLayer::Reset()
{
    CParticle* p = m_head;
    while (p) {
        // Must be read before FreeParticle, which turns the link into part of the pool's free
        // list.
        CParticle* next = p->next;
        FreeParticle(p);
        p = next;
    }
    m_head = m_tail = nullptr;
    m_count = 0;
    m_remainder = 0;
    m_burstDone = false;
}

int CParticleLayer::GetParticleCount() const
{
    int count = m_count;
    // Without sub-templates no particle has attached emitters, so the walk can be skipped. m_count
    // includes particles past their life that are still in the list.
    if (m_desc->subTemplates.empty())
        return count;
    for (const CParticle* p = m_head; p; p = p->next)
        if (p->attached)
            for (const SAttached& a : *p->attached)
                count += a.emitter->GetParticleCount();
    return count;
}

void CParticleLayer::SetRotation(const float m[12])
{
    for (CParticle* p = m_head; p; p = p->next)
        if (p->attached)
            for (SAttached& a : *p->attached)
                a.emitter->SetRotation(m);
}

// Rebuilds the layer's matrix from its three angles, in radians, and the outermost emitter's
// orientation. With zero angles the outer orientation is used unchanged and m_rotation keeps its
// old content, so m_rotation means something only while m_hasAngles is set.
void CParticleLayer::ComputeOrientation()
{
    const float* a = m_desc->angles;
    m_hasAngles = a[0] != 0 || a[1] != 0 || a[2] != 0;
    const float* outer = m_owner->GetOutermost()->GetOrientation();
    if (!m_hasAngles) {
        for (int i = 0; i < 9; ++i)
            m_orientation[i] = outer[i];
        return;
    }
    const float cx = std::cos(a[0]), sx = std::sin(a[0]);
    const float cy = std::cos(a[1]), sy = std::sin(a[1]);
    const float cz = std::cos(a[2]), sz = std::sin(a[2]);
    // Equals Rz(a[2]) * Ry(a[1]) * Rx(a[0]) written out for column vectors, stored row by row.
    const float r[9] = {cz * cy,
                        cz * sy * sx - sz * cx,
                        cx * cz * sy + sz * sx,
                        cy * sz,
                        sx * sz * sy + cz * cx,
                        cx * sz * sy - cz * sx,
                        -sy,
                        cy * sx,
                        cy * cx};
    for (int i = 0; i < 9; ++i)
        m_rotation[i] = r[i];
    // A fixed rotation that just permutes the axes and flips two signs. Mode 2 combines it with
    // the layer's angles in place of the emitter's orientation; the remaining modes other than 1
    // use the angles alone.
    static const float frame[9] = {0, -1, 0, 0, 0, 1, -1, 0, 0};
    if (m_desc->orientationMode == 1)
        Multiply3(r, outer, m_orientation);
    else if (m_desc->orientationMode == 2)
        Multiply3(r, frame, m_orientation);
    else
        for (int i = 0; i < 9; ++i)
            m_orientation[i] = r[i];
}

// Evaluates the layer's curves at c, scales them by the emitter's results, works out how many
// births fall into this step and calls EmitOne for them with the shared values.
void CParticleLayer::Emit(float time, float step, float c, bool emitting)
{
    const SEmitterDesc& e = m_owner->GetDesc();
    // Done before the early return, so particles still living under a disabled emitter or a
    // finished burst keep an up-to-date orientation.
    if (m_owner->Is3D())
        ComputeOrientation();
    const bool burst = (m_desc->flags & LF_Burst) != 0;
    if (!m_owner->IsEnabled() || (burst && m_burstDone))
        return;

    const SCurve* curves = m_desc->curves;
    float v[SV_Count];
    v[SV_Life] = curves[LC_Life].Evaluate(c);
    v[SV_Rate] = curves[LC_Rate].Evaluate(c);
    v[SV_Visibility] = curves[LC_Visibility].Evaluate(c);
    v[SV_Reserved] = curves[LC_Reserved].Evaluate(c);
    v[SV_Spin] = curves[LC_Spin].Evaluate(c);
    v[SV_MeshSpin] = curves[LC_MeshSpin].Evaluate(c);
    v[SV_Speed] = curves[LC_Speed].Evaluate(c);
    v[SV_Size] = curves[LC_Size].Evaluate(c);
    v[SV_Noise] = curves[LC_Noise].Evaluate(c);
    v[SV_Weight] = curves[LC_Weight].Evaluate(c);
    v[SV_OrbitSpin] = curves[LC_OrbitSpin].Evaluate(c);
    v[SV_OrbitPull] = curves[LC_OrbitPull].Evaluate(c);
    v[SV_Wind] = curves[LC_Wind].Evaluate(c);
    v[SV_PolarA] = curves[LC_PolarA].Evaluate(c);
    v[SV_PolarB] = curves[LC_PolarB].Evaluate(c);
    v[SV_LifeVar] = curves[LC_LifeVar].Evaluate(c);
    v[SV_SizeVar] = curves[LC_SizeVar].Evaluate(c);
    v[SV_RateVar] = curves[LC_RateVar].Evaluate(c);
    v[SV_SpeedVar] = curves[LC_SpeedVar].Evaluate(c);
    v[SV_ReservedVar] = curves[LC_ReservedVar].Evaluate(c);
    v[SV_WindVar] = curves[LC_WindVar].Evaluate(c);
    v[SV_NoiseVar] = curves[LC_NoiseVar].Evaluate(c);
    v[SV_WeightVar] = curves[LC_WeightVar].Evaluate(c);
    v[SV_SpinVar] = curves[LC_SpinVar].Evaluate(c);
    v[SV_MeshSpinVar] = curves[LC_MeshSpinVar].Evaluate(c);
    // Copied before the emitter's scales are applied below.
    v[SV_OrbitSpinRaw] = v[SV_OrbitSpin];
    v[SV_OrbitPullRaw] = v[SV_OrbitPull];

    // The sign is drawn once per step, so particles born in the same step start from the same spin
    // direction.
    if ((m_desc->flags & LF_RandomSpinSign) && v[SV_Spin] != 0 && (LumoRandom::Next() & 1))
        v[SV_Spin] = -v[SV_Spin];

    // Scales apply to the base values; the variation amounts and the two polar angles stay as the
    // layer's curves give them.
    const float* s = m_owner->GetCurveResults();
    v[SV_Life] *= s[EC_Life];
    v[SV_Spin] *= s[EC_Spin];
    v[SV_MeshSpin] *= s[EC_MeshSpin];
    v[SV_Size] *= s[EC_Size];
    v[SV_Speed] *= s[EC_Speed];
    v[SV_Noise] *= s[EC_Noise];
    v[SV_Visibility] *= s[EC_Visibility];
    v[SV_Weight] *= s[EC_Weight];
    v[SV_Reserved] *= s[EC_Reserved];
    v[SV_Wind] *= s[EC_WindResponse];
    v[SV_OrbitSpin] *= s[EC_OrbitSpin];
    v[SV_OrbitPull] *= s[EC_OrbitPull];
    v[SV_Rate] *= s[EC_Rate];

    int n = 0;
    // A burst counts as done here, ahead of the checks below, so a step with emitting off uses it
    // up as well. Reset re-arms it.
    if (burst) {
        n = int(m_desc->burstCount);
        m_burstDone = true;
    } else {
        // The rate is varied anew each step, and the fraction of a particle left over is carried
        // on. At 100 per second and a step of 0.016 the total is 1.6: one birth, 0.6 kept. The
        // next total is 2.2: two births, 0.2 kept.
        const float rate = Vary(v[SV_Rate], v[SV_RateVar]);
        const float total = step * rate + m_remainder;
        // Rates from a file are not bounded: an undefined or enormous total
        // emits at most the per-step limit and carries nothing over.
        if (!(total > -float(kMaxEmitPerMove) && total < float(kMaxEmitPerMove))) {
            // A NaN fails both comparisons and ends as 0 births, as does a total at or below the
            // negative limit.
            n = total >= float(kMaxEmitPerMove) ? kMaxEmitPerMove : 0;
            m_remainder = 0;
        } else {
            n = int(total);
            m_remainder = total - float(n);
        }
    }

    // The remainder above has already advanced, so births due while emitting is off are dropped
    // instead of piling up. Negative totals end here too.
    if (!emitting || !(v[SV_Life] != 0 || v[SV_LifeVar] != 0) || n <= 0)
        return;
    // Births per emission. Even spacing fills the whole shape at once, and two-way emission puts
    // two particles on each point: 4 points give k = 8, so n = 3 asks for 24 particles.
    int k = 1;
    if (e.shapeKind != 0 && e.evenSpacing) {
        k = e.pointsPerStep;
        if (e.reverse && e.bothWays)
            k *= 2;
    }
    // Counts particles over both loops, so n * k cannot exceed the per-step limit either.
    int budget = kMaxEmitPerMove;
    for (int j = 0; j < n && budget > 0; ++j)
        for (int i = 0; i < k && budget > 0; ++i, --budget)
            EmitOne(i, time, c, v);
}

// Births one particle from the step values in v. index picks the point on an evenly spaced shape,
// and with two-way emission its lowest bit picks the side.
void CParticleLayer::EmitOne(int index, float time, float c, const float* v)
{
    // Take returns null once the pool's limit is reached; the birth is then dropped.
    CParticle* p = ParticlePool::Take();
    if (!p)
        return;
    // New particles go to the head, so the list runs from newest to oldest.
    p->prev = nullptr;
    p->next = m_head;
    if (m_head)
        m_head->prev = p;
    else
        m_tail = p;
    m_head = p;
    ++m_count;

    const SEmitterDesc& e = m_owner->GetDesc();
    const float* s = m_owner->GetCurveResults();
    const float* origin = m_owner->GetPosition();
    const bool is3D = m_owner->Is3D();

    bool reverse = e.reverse != 0;
    if (reverse && e.bothWays) {
        // Indices come in pairs: 6 and 7 both become point 3, with 7 reversed. Without even
        // spacing a random bit decides.
        if (e.evenSpacing) {
            reverse = (index & 1) != 0;
            index /= 2;
        } else {
            reverse = (LumoRandom::Next() & 1) != 0;
        }
    }
    // The spread is a full width: a spread of 1 turns the direction by at most 0.5 radians to
    // either side.
    float d = s[EC_Direction] + s[EC_Spread] * LumoRandom::Signed() / 2;
    // Layout handed to the callback: position in 0 to 2, direction in 3 to 5, angle in 6.
    float values[7] = {origin[0], origin[1], origin[2], 0, 0, 0, 0};
    const float shapeAngle = s[EC_ShapeAngle];
    const float shapeSize = s[EC_ShapeSize];
    // A line centred on the origin, reaching shapeSize to both sides. Five even points give m = 0,
    // 0.25, 0.5, 0.75 and 1, so both ends are used. A single point takes m = 0, since dividing by
    // pointsPerStep - 1 would divide by zero. The quarter turn added to d makes direction 0
    // perpendicular to the line.
    if (e.shapeKind == 1) {
        float m = 0;
        if (e.evenSpacing)
            m = e.pointsPerStep < 2 ? 0 : float(index) / float(e.pointsPerStep - 1);
        else
            m = LumoRandom::Unit();
        const float t = (m - 0.5f) * 2;
        values[0] += t * shapeSize * std::cos(shapeAngle);
        values[1] += t * shapeSize * std::sin(shapeAngle);
        d += shapeAngle + 1.57075f;
    } else if (e.shapeKind != 0) {
        // On a circle m = 0 and m = 1 are the same place, hence the division by the full count:
        // four points give 0, 0.25, 0.5 and 0.75. With a count of 0, Emit's inner loop makes no
        // call. Adding a to d makes direction 0 point outwards.
        const float m = e.evenSpacing ? float(index) / float(e.pointsPerStep) : LumoRandom::Unit();
        const float a = m * 6.283f + shapeAngle;
        values[0] += shapeSize * std::cos(a);
        values[1] += shapeSize * std::sin(a);
        d += a;
    }
    // Mode 2 uses the configured angle alone, mode 0 adds it to the direction of travel, and other
    // modes pick a random angle.
    if (m_desc->rotationMode == 2)
        values[6] = float(m_desc->initialRotation) * Engine::kDegreesToRadiansSixFigures;
    else if (m_desc->rotationMode == 0)
        values[6] = d + float(m_desc->initialRotation) * Engine::kDegreesToRadiansSixFigures;
    else
        values[6] = LumoRandom::Angle();
    if (!is3D) {
        values[3] = std::cos(d);
        values[4] = std::sin(d);
    } else {
        // The two polar limits may come in either order. A drawn angle x becomes 3.1415 - x, and
        // the negated cosine below turns that back into cos(x): x = 0 points along +z, a quarter
        // turn lies flat in x and y.
        const float lo = std::fmin(v[SV_PolarA], v[SV_PolarB]);
        const float hi = std::fmax(v[SV_PolarA], v[SV_PolarB]);
        const float polar = 3.1415f - (lo + LumoRandom::Unit() * (hi - lo));
        values[3] = std::cos(d) * std::sin(polar);
        values[4] = std::sin(d) * std::sin(polar);
        values[5] = -std::cos(polar);
    }
    // Flips the direction but not values[6], so a reversed particle keeps the drawing angle of its
    // forward twin.
    if (reverse)
        for (int i = 3; i < 6; ++i)
            values[i] = -values[i];
    // The callback may rewrite the seven values, which are read back below. p is already in the
    // list but not yet filled in, so the callback must not walk, reset or otherwise touch this
    // layer.
    if (ParticleCallback callback = m_owner->GetCallback())
        callback(values, m_owner->GetCallbackData());

    // Taken after the callback, so its changes also count in birthOffset. The orbit centre stays
    // at the emitter's position at birth, even if the emitter moves on.
    for (int i = 0; i < 3; ++i) {
        p->position[i] = values[i];
        p->birthOffset[i] = values[i] - origin[i];
        p->orbitCentre[i] = origin[i];
        p->direction[i] = values[3 + i];
    }
    p->alive = true;
    p->colorChosen = false;
    p->attached = nullptr;
    p->reserved = 0;
    p->angle = values[6];
    p->particleScale = s[EC_ParticleScale];
    // Starts each particle at its own place in the noise, so that neighbours do not sway together.
    p->noisePhase = float(LumoRandom::Next() & 0x7FFF) * 0.1432f;
    const float* tint = m_owner->GetTint();
    for (int i = 0; i < 4; ++i) {
        p->tint[i] = tint[i];
        p->color[i] = 1;
    }
    p->tintAmount = s[EC_TintAmount];
    // In units of c, like life: Age subtracts it from the current c.
    p->birthTime = c;
    p->visibilityBase = v[SV_Visibility];
    // Variation can bring this to 0 or below; Age then ends the particle on its first pass.
    p->life = Vary(v[SV_Life], v[SV_LifeVar]);
    p->spinBase =
        (m_desc->flags & LF_RandomSpinSign) ? VaryKeepSign(v[SV_Spin], v[SV_SpinVar]) : Vary(v[SV_Spin], v[SV_SpinVar]);
    p->meshSpinBase = Vary(v[SV_MeshSpin], v[SV_MeshSpinVar]);
    p->sizeBase = Vary(v[SV_Size], v[SV_SizeVar]);
    p->speedBase = Vary(v[SV_Speed], v[SV_SpeedVar]);
    p->noiseBase = Vary(v[SV_Noise], v[SV_NoiseVar]);
    p->weightBase = Vary(v[SV_Weight], v[SV_WeightVar]);
    p->windBase = Vary(v[SV_Wind], v[SV_WindVar]);
    p->orbitSpinBase = Vary(v[SV_OrbitSpin], v[SV_OrbitSpinRaw]);
    p->orbitPullBase = Vary(v[SV_OrbitPull], v[SV_OrbitPullRaw]);
    p->reservedValue = Vary(v[SV_Reserved], v[SV_ReservedVar]);
    // Current values until the first ageing sets them.
    p->speed = p->speedBase;
    p->spin = p->spinBase;
    p->meshSpin = p->meshSpinBase;
    p->size = p->sizeBase * p->particleScale;
    p->noise = p->noiseBase;
    p->windResponse = p->windBase;
    p->orbitSpin = p->orbitSpinBase;
    p->orbitPull = p->orbitPullBase;
    p->visibility = p->visibilityBase;
    p->frame = 0;

    p->mesh = nullptr;
    p->meshAxis[0] = p->meshAxis[1] = 0;
    p->meshAxis[2] = 1;
    p->meshAngle = 0;
    p->meshScale = 1;
    const std::vector<SMeshChoice>& choices = m_desc->meshChoices;
    if (!choices.empty()) {
        const SMeshChoice* choice = &choices[0];
        // Weighted pick. With weights 1 and 3 the total is 4: w = 0 takes the first mesh, while w
        // = 1 fails the first test, becomes 0 and takes the second, as do 2 and 3. If the weights
        // sum to 0 the choice is uniform. The 64-bit sum keeps large weights from wrapping.
        if (choices.size() > 1) {
            uint64_t total = 0;
            for (const SMeshChoice& ch : choices)
                total += ch.weight;
            if (total != 0) {
                uint64_t w = LumoRandom::Next() % total;
                choice = &choices.back();
                for (const SMeshChoice& ch : choices) {
                    if (w < ch.weight) {
                        choice = &ch;
                        break;
                    }
                    w -= ch.weight;
                }
            } else {
                choice = &choices[LumoRandom::Next() % choices.size()];
            }
        }
        p->mesh = choice->mesh;
        p->meshScale = choice->scale;
        if (choice->randomOrientation) {
            // Vectors close to zero are drawn again, because the division by the length would blow
            // them up.
            float axis[3], length2 = 0;
            do {
                for (float& a : axis)
                    a = LumoRandom::Signed();
                length2 = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
            } while (length2 < 0.1f);
            const float length = std::sqrt(length2);
            for (int i = 0; i < 3; ++i)
                p->meshAxis[i] = axis[i] / length;
            p->meshAngle = LumoRandom::Angle();
        }
    }

    // Comes after attached was set to null above, since AttachSubEmitters tests that pointer.
    AttachSubEmitters(p, 0, time);
}

// Starts the sub-emitters whose subStart matches: EmitOne asks for 0 at birth, Age for 1 at the
// end of life. The particle owns the instances, and FreeParticle deletes them.
void CParticleLayer::AttachSubEmitters(CParticle* p, uint32_t subStart, float time)
{
    for (const auto& sub : m_desc->subTemplates) {
        if (sub->GetDesc().subStart != subStart)
            continue;
        auto* instance = new CLumoParticleEmitter(sub.get());
        // The link lets GetOutermost climb from the instance to the top emitter.
        instance->SetParentEmitter(m_owner);
        if (!p->attached)
            p->attached = new std::vector<SAttached>;
        // Recording the start lets the instance run on its own clock from 0, as time - start.
        p->attached->push_back({time, instance});
    }
}

// Works out each particle's current values as birth value times over-life curve, retires those
// past their life and moves attached emitters along. Positions are left to Update.
void CParticleLayer::Age(float time, float step, float c)
{
    const bool endless = (m_desc->flags & LF_Endless) != 0;
    const SCurve* curves = m_desc->curves;
    const SShape* shape = m_desc->shape;
    const bool is3D = m_owner->Is3D();
    // Over-life curves of one key (most of them) are the same for every
    // particle: evaluated once per layer instead of once per particle.
    struct SOverLife
    {
        const SCurve* curve;
        float constant;
        bool varies;
        float At(float g) const { return varies ? curve->Evaluate(g) : constant; }
    };
    SOverLife ol[10];
    // The positions in this list are the ol indices read further down, so both must change
    // together.
    const ELayerCurve order[10] = {LC_SizeOL, LC_SpeedOL,  LC_SpinOL,       LC_MeshSpinOL,  LC_NoiseOL,
                                   LC_WindOL, LC_WeightOL, LC_VisibilityOL, LC_OrbitSpinOL, LC_OrbitPullOL};
    for (int i = 0; i < 10; ++i) {
        const SCurve& curve = curves[order[i]];
        ol[i] = {&curve, curve.keys.empty() ? 0.0f : curve.keys[0].value, curve.keys.size() > 1};
    }
    const bool animated = shape && shape->frames.size() > 1;
    const SColorCurve& color = m_desc->color;
    const bool randomColor = color.IsRandom();
    CParticle* p = m_head;
    while (p) {
        // Saved first, because RemoveParticle recycles the record and its link.
        CParticle* next = p->next;
        const float age = c - p->birthTime;
        float g = 0;
        if (!endless) {
            // A life of 0 or less (varied down, or damaged) ends at once
            // instead of never.
            g = p->life > 0 ? age / p->life : 1.0f;
            if (g >= 1) {
                // Death takes at least two passes. The first pass beyond life goes to the else
                // branch: it stops the birth sub-emitters, starts the end-of-life ones and clears
                // alive. Later passes come here and remove the particle once nothing attached
                // needs it.
                if (!p->alive) {
                    // The 0.1 second grace covers a sub-emitter that has just started and has no
                    // particles yet; without it the particle and its new emitter could be removed
                    // before the first birth. After that, living sub-particles keep it.
                    bool linger = false;
                    if (p->attached)
                        for (const SAttached& a : *p->attached)
                            if (time - a.start < 0.1f || a.emitter->HasParticles())
                                linger = true;
                    if (!linger) {
                        RemoveParticle(p);
                        p = next;
                        continue;
                    }
                } else {
                    // Disabling stops new births, while the sub-particles already out go on ageing
                    // and moving.
                    if (p->attached)
                        for (SAttached& a : *p->attached)
                            if (a.emitter->GetDesc().subStart == 0)
                                a.emitter->SetEnabled(false);
                    AttachSubEmitters(p, 1, time);
                    p->alive = false;
                }
            }
        }
        const float sizeOL = ol[0].At(g);
        const float speedOL = ol[1].At(g);
        const float spinOL = ol[2].At(g);
        const float meshSpinOL = ol[3].At(g);
        const float noiseOL = ol[4].At(g);
        const float windOL = ol[5].At(g);
        const float weightOL = ol[6].At(g);
        const float visibilityOL = ol[7].At(g);
        const float orbitSpinOL = ol[8].At(g);
        const float orbitPullOL = ol[9].At(g);
        if (!randomColor) {
            // At age / life for an endless layer too, whose over-life
            // curves stay at their start: its colour runs (and, with a
            // repeat count, cycles) all the same.
            color.Evaluate(endless ? (p->life > 0 ? age / p->life : 1.0f) : g, p->color);
        } else if (!p->colorChosen) {
            // A random colour is one point of the curve, drawn on the first pass and kept;
            // colorChosen stops it from changing on each pass.
            color.Evaluate(LumoRandom::Unit(), p->color);
            p->colorChosen = true;
        }
        p->speed = p->speedBase * speedOL;
        p->spin = p->spinBase * spinOL;
        p->meshSpin = p->meshSpinBase * meshSpinOL;
        p->noise = p->noiseBase * noiseOL;
        p->windResponse = p->windBase * windOL;
        p->visibility = p->visibilityBase * visibilityOL;
        p->orbitSpin = p->orbitSpinBase * orbitSpinOL;
        p->orbitPull = p->orbitPullBase * orbitPullOL;
        p->size = p->sizeBase * sizeOL * p->particleScale;
        // age counts 50 units to the second, while FrameAt takes seconds.
        p->frame = animated ? shape->FrameAt(age / 50.0f) : 0;
        // The pull goes into the direction, towards -z in 3D and +y in 2D, so the direction does
        // not stay a unit vector. Update multiplies it by speed, so weight does not move a
        // particle whose speed is 0.
        const float h = age * p->weightBase * weightOL;
        if (h != 0) {
            if (is3D)
                p->direction[2] -= h;
            else
                p->direction[1] += h;
        }
        // Attached emitters follow the particle, on their own clock. The position is the one the
        // last Update left. Passing true does not revive a disabled emitter, since Emit checks
        // IsEnabled separately.
        if (p->attached)
            for (SAttached& a : *p->attached)
                a.emitter->Move(time - a.start, step, p->position[0], p->position[1], p->position[2], true);
        p = next;
    }
}

// Moves the particles by one step using the values Age stored: travel with noise or collisions
// first, then the orbit around the birth centre, then the turning angles, and finally the attached
// emitters.
void CParticleLayer::Update(float time, float step)
{
    const CLumoParticleEmitter& owner = *m_owner;
    const bool is3D = owner.Is3D();
    const float* wind = owner.GetWind();
    std::vector<ICollider*> colliders;
    owner.GetColliders(colliders);
    const bool noColliders = colliders.empty();
    // Locals, so that the writes to particles need not reload them.
    const float wx = wind[0], wy = wind[1], wz = wind[2];
    // A place in the list, not an identity: births at the head shift it between steps.
    int index = 0;
    for (CParticle* p = m_head; p; p = p->next, ++index) {
        float n[3] = {0, 0, 0};
        if (p->noise != 0) {
            const float amp = p->noise * 0.01f;
            // The noise window starts at h and has length l, both growing by 2.5 per second, so
            // the window of the next step begins where this one ends. The offsets 450 and 940 read
            // other stretches for y and z, so the axes do not move in step.
            const float h = time * 50 * 0.05f + p->noisePhase;
            const float l = step * 50 * 0.05f;
            n[0] = Engine::Geometry::NoiseIntegral(h, h + l) * amp;
            n[1] = Engine::Geometry::NoiseIntegral(h + 450, h + 450 + l) * amp;
            if (is3D)
                n[2] = Engine::Geometry::NoiseIntegral(h + 940, h + 940 + l) * amp;
        }
        const float response = p->windResponse, speed = p->speed;
        const float w[3] = {wx * response + p->direction[0] * speed, wy * response + p->direction[1] * speed,
                            wz * response + p->direction[2] * speed};
        if (noColliders) {
            // Noise changes the time travelled per axis and is not an offset of its own: step 0.02
            // with n = 0.01 moves as far as 0.03 would. A particle with no velocity is not shaken.
            const float k = p->particleScale;
            p->position[0] += w[0] * k * (step + n[0]);
            p->position[1] += w[1] * k * (step + n[1]);
            p->position[2] += w[2] * k * (step + n[2]);
        } else {
            float position[3], velocity[3], direction[3];
            for (int i = 0; i < 3; ++i) {
                position[i] = p->position[i];
                velocity[i] = w[i] * p->particleScale;
                direction[i] = p->direction[i];
            }
            float remaining = step, t = time;
            ICollider* last = nullptr;
            // Each pass either consumes time or stops, and a collider never
            // hits twice in a row; the bound keeps a misbehaving one finite.
            for (int pass = 0; pass < 64; ++pass) {
                bool hit = false;
                float best = 0;
                float bp[3], bv[3], bd[3];
                ICollider* bestCollider = nullptr;
                for (ICollider* collider : colliders) {
                    if (collider == last)
                        continue;
                    // Each collider works on fresh copies, so whatever one writes, even without a
                    // hit, cannot leak into the next test. The earliest hit is kept.
                    float cp[3], cv[3], cd[3], when = 0;
                    for (int i = 0; i < 3; ++i) {
                        cp[i] = position[i];
                        cv[i] = velocity[i];
                        cd[i] = direction[i];
                    }
                    if (collider->Collide(t, cp, cv, cd, remaining, p->size, p->reserved, index, &when, 0) &&
                        (!hit || when < best)) {
                        hit = true;
                        best = when;
                        bestCollider = collider;
                        for (int i = 0; i < 3; ++i) {
                            bp[i] = cp[i];
                            bv[i] = cv[i];
                            bd[i] = cd[i];
                        }
                    }
                }
                if (!hit)
                    break;
                for (int i = 0; i < 3; ++i) {
                    position[i] = bp[i];
                    velocity[i] = bv[i];
                    direction[i] = bd[i];
                }
                // when counts from t, not from the start of the step. With a step of 0.02 and a
                // hit at 0.005, the next pass has 0.015 left and starts from the state the
                // collider returned.
                t += best;
                remaining -= best;
                last = bestCollider;
                if (remaining <= 0)
                    break;
            }
            // Covers the rest after the last hit, or the whole step if there was none.
            if (remaining > 0)
                for (int i = 0; i < 3; ++i)
                    position[i] += remaining * velocity[i];
            // The changed velocity lasts for this step alone; the direction is what carries a
            // bounce over, as the next step builds its velocity from it again.
            for (int i = 0; i < 3; ++i) {
                p->position[i] = position[i];
                p->direction[i] = direction[i];
            }
        }
        // Works on the position after travel, and in x and y only; z is left alone. The offset
        // from the centre is first rotated, then scaled.
        if (p->orbitSpin != 0 || p->orbitPull != 0) {
            float dx = p->position[0] - p->orbitCentre[0];
            float dy = p->position[1] - p->orbitCentre[1];
            if (p->orbitSpin != 0) {
                const float a = step * p->orbitSpin;
                const float ca = std::cos(a), sa = std::sin(a);
                const float rx = dx * ca - dy * sa;
                const float ry = dx * sa + dy * ca;
                dx = rx;
                dy = ry;
                if (m_desc->orientationMode != 1)
                    p->angle += a;
            }
            if (p->orbitPull != 0) {
                // Shrinks the distance by a share per step: a step of 0.02 and a pull of 5 give k
                // = 0.9. A negative pull pushes outwards, and a product above 1 carries the
                // particle across the centre.
                const float k = 1 - step * p->orbitPull;
                dx *= k;
                dy *= k;
            }
            p->position[0] = p->orbitCentre[0] + dx;
            p->position[1] = p->orbitCentre[1] + dy;
        }
        p->angle += step * p->spin;
        p->meshAngle += step * p->meshSpin;
        // Uses the same clock as Move in Age, so both halves of a sub-emitter's step agree on the
        // time.
        if (p->attached)
            for (SAttached& a : *p->attached)
                a.emitter->UpdateParticles(time - a.start, step);
    }
}

} // namespace LumoParticles
