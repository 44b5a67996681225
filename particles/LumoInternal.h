// The library's own objects behind the interfaces: curves, the effect file
// with its shapes and mesh section, emitters, layers and particles, and the
// library object. Shared by the reader/writer, the simulation and drawing.
#pragma once

#include "engine/core/String.h"
#include "particles/LumoImageCodec.h"
#include "particles/LumoLibrary.h"
#include "particles/LumoParticles.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class CArchive;
}

namespace LumoParticles {

class CLumoFile;
class CLumoParticleEmitter;
class CLumoParticleLibrary;
struct SLayerDesc;

// --- curves ------------------------------------------------------------------------------

struct SCurveKey
{
    float time = 0;
    float value = 0;
    float extra[5] = {}; // stored, not used
};

struct SCurve
{
    std::vector<SCurveKey> keys;
    bool smooth = false;
    uint32_t smoothWord = 0; // as stored, so that a rewrite keeps it

    // No keys: 0; before the first or after the last key: that key's value.
    float Evaluate(float x) const
    {
        const size_t n = keys.size();
        if (n == 0)
            return 0;
        const SCurveKey* k = keys.data();
        if (n == 1 || x <= k[0].time)
            return k[0].value;
        if (x >= k[n - 1].time)
            return k[n - 1].value;
        return Interpolate(x);
    }
    float Interpolate(float x) const;
    // A curve of one key.
    static SCurve Constant(float value);
};

struct SColorKey
{
    float time = 0;
    float rgba[4] = {};
};

struct SColorCurve
{
    std::vector<SColorKey> keys;
    uint32_t repeat = 0;
    uint32_t randomWord = 0;
    bool IsRandom() const { return randomWord != 0; }
    // No keys: transparent black.
    void Evaluate(float x, float out[4]) const
    {
        // One key, or a point at or before the first: that key, without a
        // call (most particles of most layers are here every step).
        if (!keys.empty() && (keys.size() == 1 || x <= keys[0].time)) {
            const float* rgba = keys[0].rgba;
            out[0] = rgba[0];
            out[1] = rgba[1];
            out[2] = rgba[2];
            out[3] = rgba[3];
            return;
        }
        EvaluateSpan(x, out);
    }
    void EvaluateSpan(float x, float out[4]) const;
};

// --- mesh section ------------------------------------------------------------------------

struct SMeshImage
{
    uint32_t id = 0;
    Engine::CString name;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> pixels; // decoded for the bitmap
    std::unique_ptr<LumoGraphics::CBitmap> bitmap;
};

struct SMaterialMap
{
    uint32_t values[5] = {};
    uint32_t imageId = 0;
    SMeshImage* image = nullptr;
};

struct SMaterial
{
    uint32_t id = 0;
    uint32_t values[13] = {};
    uint32_t hasMap1 = 0, hasMap2 = 0; // stored words
    SMaterialMap map1, map2;
};

struct STexChannel
{
    std::vector<float> uv; // pairs
    std::vector<uint32_t> faces; // triples
};

struct SGeomObject
{
    uint32_t type = 1;
    uint32_t id = 0;
    Engine::CString name;
    float transform[12] = {};
    std::vector<float> vertices; // triples
    std::vector<uint32_t> faces; // triples
    std::vector<STexChannel> channels;
    uint32_t materialId = 0;
    SMaterial* material = nullptr;
};

struct SMesh
{
    uint32_t id = 0;
    uint32_t objectId = 0;
    float scale[3] = {1, 1, 1};
    SGeomObject* object = nullptr;
    std::unique_ptr<LumoGraphics::IVertexBuffer2> buffer;
};

struct SMeshSection
{
    std::vector<std::unique_ptr<SMeshImage>> images;
    std::vector<std::unique_ptr<SMaterial>> materials;
    std::vector<std::unique_ptr<SGeomObject>> objects;
    std::vector<std::unique_ptr<SMesh>> meshes;
};

// --- shapes ------------------------------------------------------------------------------

struct SShapeFrame
{
    std::vector<uint8_t> bytes; // an image file
    float halfWidth = 64, halfHeight = 64;
    std::unique_ptr<LumoGraphics::ITexture> texture;
};

struct SShape
{
    Engine::CString name;
    uint32_t id = 0;
    std::vector<SShapeFrame> frames;
    uint32_t loopCount = 0;
    float fps = 0;
    bool reverse = false;
    bool pingPong = false;

    // The frame shown s seconds into a particle's life.
    int FrameAt(float seconds) const;
};

// --- emitter templates -------------------------------------------------------------------

// Emitter curves, each scaling the matching layer value.
enum EEmitterCurve
{
    EC_Life,
    EC_Size,
    EC_Rate,
    EC_Spin,
    EC_Speed,
    EC_Visibility,
    EC_Noise,
    EC_Direction,
    EC_Spread,
    EC_Weight,
    EC_ParticleScale,
    EC_ShapeAngle,
    EC_ShapeSize,
    EC_TintAmount,
    EC_WindResponse,
    EC_Reserved,
    EC_OrbitSpin,
    EC_OrbitPull,
    EC_MeshSpin,
    EC_Count
};

// Layer curves: birth values, their variations and the over-life factors.
enum ELayerCurve
{
    LC_Life,
    LC_Size,
    LC_Spin,
    LC_Speed,
    LC_Rate,
    LC_Visibility,
    LC_Noise,
    LC_LifeVar,
    LC_SizeVar,
    LC_RateVar,
    LC_NoiseVar,
    LC_SpeedVar,
    LC_SizeOL,
    LC_NoiseOL,
    LC_SpeedOL,
    LC_SpinOL,
    LC_Weight,
    LC_WeightOL,
    LC_WeightVar,
    LC_Wind,
    LC_WindVar,
    LC_WindOL,
    LC_VisibilityOL,
    LC_Reserved,
    LC_ReservedVar,
    LC_ReservedOL,
    LC_PolarA,
    LC_PolarB,
    LC_OrbitSpin,
    LC_OrbitPull,
    LC_OrbitSpinVar,
    LC_OrbitPullVar,
    LC_OrbitSpinOL,
    LC_OrbitPullOL,
    LC_SpinVar,
    LC_MeshSpin,
    LC_MeshSpinVar,
    LC_MeshSpinOL,
    LC_Count
};

enum ELayerFlags : uint32_t
{
    LF_Burst = 1,
    LF_Endless = 2,
    LF_RandomSpinSign = 4,
};

struct SMeshChoice
{
    uint32_t meshId = 0;
    uint32_t weight = 0;
    float scale = 1;
    uint32_t randomOrientation = 0;
    SMesh* mesh = nullptr;
};

// A layer record's plain values: copied as a whole, so that a copy of a
// layer never needs a list of its fields.
struct SLayerFields
{
    uint32_t hasShape = 0;
    uint32_t shapeId = 0;
    SShape* shape = nullptr;
    Engine::CString name;
    uint32_t additive = 0;
    uint32_t rotationMode = 0;
    int32_t initialRotation = 0;
    uint32_t flipU = 0, flipV = 0;
    uint32_t flags = 0;
    SColorCurve color;
    SCurve curves[LC_Count];
    float attachment = 0;
    uint32_t olderOnTop = 0;
    uint32_t orientationMode = 0;
    float angles[3] = {};
    std::vector<SMeshChoice> meshChoices;
    uint32_t sourceAlpha = 0;
    uint32_t burstCount = 0;
    float pivot[2] = {};
};

struct SLayerDesc : SLayerFields
{
    std::vector<std::unique_ptr<CLumoParticleEmitter>> subTemplates;

    SLayerDesc();
    // The plain values of another layer, without its sub-emitter templates.
    explicit SLayerDesc(const SLayerFields& fields) : SLayerFields(fields) {}
    ~SLayerDesc();
    SLayerDesc(SLayerDesc&&) noexcept;
    SLayerDesc& operator=(SLayerDesc&&) noexcept;
};

struct SEmitterDesc
{
    SCurve curves[EC_Count];
    float wind[2] = {};
    std::vector<SLayerDesc> layers;
    Engine::CString name;
    float tint[4] = {1, 1, 1, 1};
    uint32_t evenSpacing = 0;
    int32_t pointsPerStep = 0;
    uint32_t reverse = 0, bothWays = 0;
    uint32_t shapeKind = 0;
    uint32_t is3D = 0;
    uint32_t subStart = 0;
    float storedValue = 100;
};

// --- particles ---------------------------------------------------------------------------

struct SAttached
{
    float start;
    CLumoParticleEmitter* emitter;
};

// Laid out by use: the first cache line holds what motion reads, the next
// two what ageing and drawing read, the last what only birth, orbits,
// attachment and meshes need.
struct CParticle
{
    CParticle* next;
    CParticle* prev;
    std::vector<SAttached>* attached; // null when none
    float position[3];
    float direction[3];
    float speed, windResponse, particleScale, noise;

    float noisePhase;
    float orbitSpin, orbitPull;
    float angle, spin, meshAngle, meshSpin;
    float size, visibility;
    bool alive;
    bool colorChosen;
    int frame;
    float color[4];
    float tintAmount;

    float tint[4];
    float birthTime, life;
    float sizeBase, speedBase, spinBase, meshSpinBase, noiseBase, weightBase, windBase, visibilityBase, orbitSpinBase,
        orbitPullBase;

    float birthOffset[3];
    float orbitCentre[3];
    float reserved;
    float reservedValue;
    SMesh* mesh;
    float meshAxis[3];
    float meshScale;
};

// The process-wide free list of particle records, filled 64 at a time.
namespace ParticlePool {
// Null when the live-particle limit is reached.
CParticle* Take();
void Give(CParticle* particle);
int GetLiveCount();
// Particles alive at once across the process; emission stops at the limit.
void SetLimit(int limit);
int GetLimit();
} // namespace ParticlePool

// --- layers and emitters -----------------------------------------------------------------

class CParticleLayer
{
public:
    CParticleLayer(const SLayerDesc* desc, CLumoParticleEmitter* owner);
    ~CParticleLayer();
    CParticleLayer(CParticleLayer&&) noexcept;
    CParticleLayer(const CParticleLayer&) = delete;
    CParticleLayer& operator=(const CParticleLayer&) = delete;
    CParticleLayer& operator=(CParticleLayer&&) = delete;

    void Reset();
    void Emit(float time, float step, float c, bool emitting);
    void Age(float time, float step, float c);
    void Update(float time, float step);
    int Render(int maxParticles, bool random);
    int GetParticleCount() const;
    bool HasParticles() const { return m_head != nullptr; }
    void SetRotation(const float m[12]);

    const SLayerDesc* GetDesc() const { return m_desc; }
    CParticle* GetHead() const { return m_head; }
    int GetOwnCount() const { return m_count; }
    float GetRemainder() const { return m_remainder; }

private:
    void EmitOne(int index, float time, float c, const float* values);
    // New instances of the sub-emitter templates of that start kind (0 at
    // the particle's birth, 1 at its death), attached to it from time on.
    void AttachSubEmitters(CParticle* p, uint32_t subStart, float time);
    void RemoveParticle(CParticle* p);
    void FreeParticle(CParticle* p);
    void ComputeOrientation();
    struct SDrawContext;
    void WriteQuad(const CParticle& p, uint8_t* vertex, bool rgba, const SDrawContext& context) const;

    const SLayerDesc* m_desc;
    CLumoParticleEmitter* m_owner;
    CParticle* m_head = nullptr;
    CParticle* m_tail = nullptr;
    int m_count = 0;
    float m_remainder = 0;
    bool m_burstDone = false;
    bool m_hasAngles = false;
    float m_rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float m_orientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // drawing values, prepared before each draw
    float m_uv[4] = {0, 0, 1, 1};
    float m_half[2] = {64, 64};
};

class CLumoParticleEmitter : public ILumoParticleEmitter
{
public:
    // A template over its file data.
    CLumoParticleEmitter(CLumoParticleLibrary* library, CLumoFile* file, std::unique_ptr<SEmitterDesc> desc,
                         const SLayerDesc* parentLayer);
    // An instance of a template.
    explicit CLumoParticleEmitter(const CLumoParticleEmitter* source);
    ~CLumoParticleEmitter() override;

    void Reset() override;
    int32_t Render(int maxParticles, bool random) override;
    int32_t Render() override { return Render(-1, false); }
    void Move(float time, float step, float x, float y, float z, bool emitting) override;
    void Move(float time, float step) override;
    void UpdateParticles(float time, float step) override;
    bool Is3D() const override;
    const char* GetName() const override;
    void SetRotation(const float m[12]) override;
    void SetTransform(const float m[12]) override;
    void SetWind(float x, float y, float z) override;
    void GetWind(float* x, float* y, float* z) const override;
    void SetTint(float r, float g, float b, float a) override;
    void GetTint(float* r, float* g, float* b, float* a) const override;
    bool HasParticles() const override;
    int32_t GetParticleCount() const override;
    void AddCollider(ICollider* collider) override;
    void SetOffset(float x, float y, float z) override;
    void GetOffset(float* x, float* y, float* z) const override;
    void SetScale(float scale) override { m_scale = scale; }
    float GetScale() const override { return m_scale; }
    void SetParticleCallback(ParticleCallback callback, void* userData) override;
    void SetUserData(int value) override { m_userData = value; }
    int32_t GetUserData() const override { return m_userData; }
    float GetStoredValue() const override { return m_desc->storedValue; }
    bool HasEndlessLayer() const override;

    struct SVector
    {
        float x, y, z;
    };
    SVector GetOffsetVector() const { return {m_offset[0], m_offset[1], m_offset[2]}; }
    float GetTimeScale() const { return 50.0f; }

    // Library side.
    const SEmitterDesc& GetDesc() const { return *m_desc; }
    SEmitterDesc& GetOwnDesc() { return *m_ownDesc; }
    CLumoParticleLibrary* GetLibrary() const { return m_library; }
    CLumoFile* GetFile() const { return m_file; }
    const CLumoParticleEmitter* GetOutermost() const;
    bool IsInstance() const { return m_instance; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    void SetParentEmitter(CLumoParticleEmitter* parent) { m_parent = parent; }
    const float* GetCurveResults() const { return m_results; }
    const float* GetPosition() const { return m_position; }
    const float* GetOrientation() const { return m_orientation; }
    const float* GetTransform() const { return m_transform; }
    bool IsTransformIdentity() const { return m_transformIdentity; }
    const float* GetTint() const { return m_tint; }
    const float* GetWind() const { return m_wind; }
    ParticleCallback GetCallback() const { return m_callback; }
    void* GetCallbackData() const { return m_callbackData; }
    std::vector<CParticleLayer>& GetLayers() { return m_layers; }
    const std::vector<CParticleLayer>& GetLayers() const { return m_layers; }
    // The colliders a particle of this emitter meets, in testing order.
    void GetColliders(std::vector<ICollider*>& out) const;
    // Nesting depth of sub-emitter templates above this one (0 for a file's own).
    int GetDepth() const { return m_depth; }
    void SetDepth(int depth) { m_depth = depth; }
    // Builds the layers of a template once its description is complete.
    void BuildLayers();

private:
    std::unique_ptr<SEmitterDesc> m_ownDesc; // templates only
    const SEmitterDesc* m_desc;
    CLumoParticleLibrary* m_library;
    CLumoFile* m_file;
    const SLayerDesc* m_parentLayer;
    const CLumoParticleEmitter* m_template = nullptr;
    CLumoParticleEmitter* m_parent = nullptr;
    std::vector<CParticleLayer> m_layers;
    float m_scale = 1;
    float m_offset[3] = {};
    float m_results[EC_Count] = {};
    float m_position[3] = {};
    bool m_emitting = true;
    bool m_instance = false;
    bool m_enabled = true;
    float m_tint[4] = {};
    float m_wind[3] = {};
    float m_orientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<ICollider*> m_colliders;
    bool m_ownColliders = false;
    ParticleCallback m_callback = nullptr;
    void* m_callbackData = nullptr;
    int m_userData = 0;
    float m_transform[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    bool m_transformIdentity = true;
    int m_depth = 0;
};

// --- the effect file ---------------------------------------------------------------------

class CLumoFile : public ILumoFile
{
public:
    static constexpr uint32_t kMagic = 0x4F4D554C; // "LUMO"
    static constexpr uint32_t kVersion = 0x24000;

    explicit CLumoFile(CLumoParticleLibrary* library);
    ~CLumoFile() override;

    void CreateDeviceObjects() override;
    void DestroyDeviceObjects() override;
    ILumoParticleEmitter* CreateEmitter(const char* name) override;
    int32_t GetNumEmitters() const override { return int32_t(m_templates.size()); }
    ILumoParticleEmitter* FindEmitter(const char* name) const override;
    ILumoParticleEmitter* GetEmitter(int index) const override;
    void ReleaseTextures() override;

    // Reads the whole file, or writes it, through the one field list.
    // Reading checks magic and version; counts are checked against the
    // bytes left before anything is allocated.
    void Serialize(Engine::CArchive& archive);

    CLumoParticleLibrary* GetLibrary() const { return m_library; }
    SMeshSection& GetMeshSection() { return m_ase; }
    std::vector<std::unique_ptr<SShape>>& GetShapes() { return m_shapes; }
    std::vector<std::unique_ptr<CLumoParticleEmitter>>& GetTemplates() { return m_templates; }
    SShape* FindShape(uint32_t id) const;
    SMesh* FindMesh(uint32_t id) const;
    uint32_t m_reserved[13] = {};

private:
    void CreateMeshBuffers();

    CLumoParticleLibrary* m_library;
    SMeshSection m_ase;
    std::vector<std::unique_ptr<SShape>> m_shapes;
    std::vector<std::unique_ptr<CLumoParticleEmitter>> m_templates;
};

// --- the library -------------------------------------------------------------------------

class CLumoParticleLibrary : public ILumoParticleLibrary
{
public:
    explicit CLumoParticleLibrary(int maxParticles = kDefaultMaxParticles);
    ~CLumoParticleLibrary() override;

    ILumoFile* ReadFrom(ILumoFileIO* io) override;
    ILumoFile* LoadFromFile(const char* path) override;
    void InitDevice(LumoGraphics::IDevice* device) override;
    void DoneDevice() override;
    int32_t GetMaxParticles() const override { return m_maxParticles; }

    // The reader of shape frames and mesh images; without one every frame
    // draws untextured.
    void SetImageDecoder(ImageDecoder decoder) { m_decoder = decoder; }
    ImageDecoder GetImageDecoder() const { return m_decoder; }
    LumoGraphics::IDevice* GetDevice() const { return m_device; }
    LumoGraphics::IVertexBuffer2* GetVertexBuffer() const { return m_vertexBuffer; }
    uint8_t* GetStaging() { return m_staging.data(); }
    bool HasStaging() const { return !m_staging.empty(); }
    int m_batchStart = 0;

private:
    LumoGraphics::IDevice* m_device = nullptr;
    LumoGraphics::IVertexBuffer2* m_vertexBuffer = nullptr;
    std::vector<uint8_t> m_staging;
    int m_maxParticles;
    ImageDecoder m_decoder = nullptr;
};

// Random values of the library, all from the engine's one generator.
namespace LumoRandom {
uint32_t Next();
float Signed(); // [-1, 1]
float Unit(); // [0, 1]
float Angle(); // [0, 2 pi]
} // namespace LumoRandom

// Bounds on values that drive loops and nesting; larger ones are refused
// when a file is read.
constexpr int kMaxSubEmitterDepth = 8;
constexpr int32_t kMaxPointsPerStep = 4096;
constexpr uint32_t kMaxBurstCount = 65536;
constexpr int kMaxEmitPerMove = 65536;
constexpr uint32_t kMaxTexChannels = 128;

} // namespace LumoParticles
