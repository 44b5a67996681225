// The effect file's one field list, walked for reading and for writing.
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "particles/LumoInternal.h"

#include <cstring>

namespace LumoParticles {

namespace {

using Engine::CArchive;
using Engine::CString;

// Lets one list of calls both read and write: each method passes a reference to the archive, which
// fills it on loading and stores it on saving. Code that sizes containers or checks values has to
// ask Loading() first.
class CFields
{
public:
    explicit CFields(CArchive& archive) : m_ar(archive), m_loading(archive.IsLoading()) {}

    bool Loading() const { return m_loading; }
    void U32(uint32_t& v) { m_ar.Serialize(v); }
    void I32(int32_t& v) { m_ar.Serialize(v); }
    void F(float& v) { m_ar.Serialize(v); }
    void ByteBool(bool& v) { m_ar.Serialize(v); }
    void Str(CString& v) { m_ar.Serialize(v); }
    void Floats(float* v, int n)
    {
        for (int i = 0; i < n; ++i)
            F(v[i]);
    }

    // A record count: written from the container's size, or read and
    // checked against the bytes left (each record takes at least minBytes),
    // so that a damaged count never drives an allocation.
    uint32_t Count(size_t current, uint32_t minBytes)
    {
        // Saving writes this value; loading overwrites it with the stored count.
        uint32_t n = uint32_t(current);
        U32(n);
        if (m_loading && n != 0) {
            Engine::CAbstractFile* file = m_ar.GetFile();
            const int64_t left = int64_t(file->GetSize()) - file->Tell();
            // Widened to 64 bits so the product cannot overflow: 1000 keys of 28 bytes want 28000
            // bytes and are refused when 5000 are left.
            const int64_t wanted = int64_t(n) * minBytes;
            if (wanted > left)
                throw Engine::CException(
                    Engine::FormatString("Archive serialization error: Cannot read %lld bytes, %lld readed",
                                         static_cast<long long>(wanted), static_cast<long long>(left < 0 ? 0 : left)));
        }
        return n;
    }

    void Bytes(std::vector<uint8_t>& bytes)
    {
        const uint32_t n = Count(bytes.size(), 1);
        if (m_loading)
            bytes.resize(n);
        if (n == 0)
            return;
        if (m_loading)
            m_ar.Read(bytes.data(), int32_t(n));
        else
            m_ar.Write(bytes.data(), int32_t(n));
    }

    // A key is seven floats, hence 28 bytes. The smooth flag keeps its raw word beside the bool,
    // so any non-zero value is written back as it was read.
    void Curve(SCurve& curve)
    {
        const uint32_t n = Count(curve.keys.size(), 28);
        if (m_loading)
            curve.keys.resize(n);
        for (SCurveKey& key : curve.keys) {
            F(key.time);
            F(key.value);
            Floats(key.extra, 5);
        }
        U32(curve.smoothWord);
        curve.smooth = curve.smoothWord != 0;
    }

    // Time and four colour floats make 20 bytes a key.
    void ColorCurve(SColorCurve& curve)
    {
        const uint32_t n = Count(curve.keys.size(), 20);
        if (m_loading)
            curve.keys.resize(n);
        for (SColorKey& key : curve.keys) {
            F(key.time);
            Floats(key.rgba, 4);
        }
        U32(curve.repeat);
        U32(curve.randomWord);
    }

private:
    CArchive& m_ar;
    bool m_loading;
};

// Clearing first gives every record its default values instead of leftovers from an earlier read.
// Saving leaves the container alone.
template <class T> void ResizeForLoad(CFields& fields, std::vector<T>& items, uint32_t n)
{
    if (fields.Loading()) {
        items.clear();
        items.resize(n);
    }
}

// Records are allocated one by one, so pointers to them, such as mesh->object, do not depend on
// the vector's storage.
template <class T> void MakeAll(CFields& fields, std::vector<std::unique_ptr<T>>& items, uint32_t n)
{
    if (fields.Loading()) {
        items.clear();
        items.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            items.push_back(std::make_unique<T>());
    }
}

// Turns a stored id into a pointer; an unknown id gives null, and of duplicates the first wins.
template <class T> T* FindById(const std::vector<std::unique_ptr<T>>& items, uint32_t id)
{
    for (const auto& item : items)
        if (item && item->id == id)
            return item.get();
    return nullptr;
}

// Needs ase.images filled already, as the image id is resolved on the spot.
void SerializeMap(CFields& f, SMaterialMap& map, SMeshSection& ase)
{
    for (uint32_t& v : map.values)
        f.U32(v);
    f.U32(map.imageId);
    map.image = FindById(ase.images, map.imageId);
}

// Images come before the materials that use them, materials before objects, and objects before
// meshes, so each id can be resolved as soon as it is read. The byte sizes given to Count are the
// smallest a record can take.
void SerializeMeshSection(CFields& f, SMeshSection& ase)
{
    uint32_t n = f.Count(ase.images.size(), 9);
    MakeAll(f, ase.images, n);
    for (auto& image : ase.images) {
        f.U32(image->id);
        f.Str(image->name);
        f.Bytes(image->bytes);
    }

    // 64 bytes: the id, 13 values and two map words, with neither map present.
    n = f.Count(ase.materials.size(), 64);
    MakeAll(f, ase.materials, n);
    for (auto& material : ase.materials) {
        f.U32(material->id);
        for (uint32_t& v : material->values)
            f.U32(v);
        f.U32(material->hasMap1);
        if (material->hasMap1)
            SerializeMap(f, material->map1, ase);
        f.U32(material->hasMap2);
        if (material->hasMap2)
            SerializeMap(f, material->map2, ase);
    }

    // 73 bytes: type, id, 12 transform floats, three empty lists and the material id make 72, and
    // the name at least one more.
    n = f.Count(ase.objects.size(), 73);
    MakeAll(f, ase.objects, n);
    for (size_t i = 0; i < ase.objects.size(); ++i) {
        SGeomObject& object = *ase.objects[i];
        f.U32(object.type);
        // Only geometry objects exist; any other record has no known size.
        if (f.Loading() && object.type != 1)
            throw CLumoException::Format("Invalid .lumo file: unknown mesh object type %u", object.type);
        f.U32(object.id);
        f.Str(object.name);
        f.Floats(object.transform, 12);
        uint32_t count = f.Count(object.vertices.size() / 3, 12);
        ResizeForLoad(f, object.vertices, count * 3);
        f.Floats(object.vertices.data(), int(object.vertices.size()));
        const uint32_t vertexCount = count;
        count = f.Count(object.faces.size() / 3, 12);
        ResizeForLoad(f, object.faces, count * 3);
        // With 8 vertices the indices 0 to 7 pass; with none, any index is refused.
        // CreateMeshBuffers relies on this.
        for (uint32_t& index : object.faces) {
            f.U32(index);
            if (f.Loading() && index >= vertexCount)
                throw CLumoException::Format("Invalid .lumo file: vertex index %u out of range", index);
        }
        count = f.Count(object.channels.size(), 8);
        if (f.Loading() && count > kMaxTexChannels)
            throw CLumoException::Format("Invalid .lumo file: %u texture channels (at most %u)", count,
                                         kMaxTexChannels);
        ResizeForLoad(f, object.channels, count);
        for (STexChannel& channel : object.channels) {
            const uint32_t uvCount = f.Count(channel.uv.size() / 2, 8);
            ResizeForLoad(f, channel.uv, uvCount * 2);
            f.Floats(channel.uv.data(), int(channel.uv.size()));
            const uint32_t faceCount = f.Count(channel.faces.size() / 3, 12);
            ResizeForLoad(f, channel.faces, faceCount * 3);
            for (uint32_t& index : channel.faces) {
                f.U32(index);
                if (f.Loading() && index >= uvCount)
                    throw CLumoException::Format("Invalid .lumo file: texture vertex index %u out of range", index);
            }
        }
        f.U32(object.materialId);
        object.material = FindById(ase.materials, object.materialId);
    }

    n = f.Count(ase.meshes.size(), 20);
    MakeAll(f, ase.meshes, n);
    for (auto& mesh : ase.meshes) {
        f.U32(mesh->id);
        f.U32(mesh->objectId);
        f.Floats(mesh->scale, 3);
        // Null for an unknown id; CreateMeshBuffers then skips the mesh.
        mesh->object = FindById(ase.objects, mesh->objectId);
    }
}

// The frame count is stored ahead of the name and id, while the frames themselves follow them.
// Twelve bytes is a frame with an empty image: its byte count and two floats.
void SerializeShape(CFields& f, SShape& shape)
{
    const uint32_t n = f.Count(shape.frames.size(), 12);
    f.Str(shape.name);
    f.U32(shape.id);
    ResizeForLoad(f, shape.frames, n);
    for (SShapeFrame& frame : shape.frames) {
        f.Bytes(frame.bytes);
        f.F(frame.halfWidth);
        f.F(frame.halfHeight);
    }
    f.U32(shape.loopCount);
    f.F(shape.fps);
    f.ByteBool(shape.reverse);
    f.ByteBool(shape.pingPong);
}

// Passed down the recursion: new sub-emitter templates need both pointers, and layers look up
// shapes and meshes in the file.
struct SContext
{
    CLumoParticleLibrary* library;
    CLumoFile* file;
};

void SerializeEmitter(CFields& f, SEmitterDesc& e, int depth, const SContext& context);

// The order of calls is the file layout, so a field moved, added or dropped here makes existing
// files unreadable. Sub-emitters are stored inside the layer, before its orientation and later
// curves, which is why reading recurses in the middle.
void SerializeLayer(CFields& f, SLayerDesc& l, int depth, const SContext& context)
{
    // A zero word means that no shape id follows.
    f.U32(l.hasShape);
    if (l.hasShape)
        f.U32(l.shapeId);
    f.Str(l.name);
    f.U32(l.additive);
    f.U32(l.rotationMode);
    f.I32(l.initialRotation);
    f.U32(l.flipU);
    f.U32(l.flipV);
    f.U32(l.flags);
    f.ColorCurve(l.color);
    // The table fixes the stored order of the curves, whatever numbers the enum gives them.
    static const ELayerCurve first[] = {LC_Life,      LC_Size,    LC_Spin,    LC_Speed,   LC_Rate,        LC_Visibility,
                                        LC_Noise,     LC_LifeVar, LC_SizeVar, LC_RateVar, LC_NoiseVar,    LC_SpeedVar,
                                        LC_SizeOL,    LC_NoiseOL, LC_SpeedOL, LC_SpinOL,  LC_Weight,      LC_WeightOL,
                                        LC_WeightVar, LC_Wind,    LC_WindVar, LC_WindOL,  LC_VisibilityOL};
    for (ELayerCurve c : first)
        f.Curve(l.curves[c]);
    f.F(l.attachment);
    f.U32(l.olderOnTop);
    f.Curve(l.curves[LC_Reserved]);
    f.Curve(l.curves[LC_ReservedVar]);
    f.Curve(l.curves[LC_ReservedOL]);

    const uint32_t subCount = f.Count(l.subTemplates.size(), 200);
    // A file's own emitters have depth 0, so a layer at depth 7 may hold sub-emitters at depth 8,
    // and one at depth 8 may hold none. The test comes before the recursion so that a damaged file
    // cannot nest without limit.
    if (f.Loading() && subCount != 0 && depth + 1 > kMaxSubEmitterDepth)
        throw CLumoException::Format("Invalid .lumo file: sub-emitters nested deeper than %d", kMaxSubEmitterDepth);
    if (f.Loading()) {
        l.subTemplates.clear();
        for (uint32_t i = 0; i < subCount; ++i) {
            auto desc = std::make_unique<SEmitterDesc>();
            SerializeEmitter(f, *desc, depth + 1, context);
            // The description is complete before the template takes it over. The template is
            // handed the address of this layer, so the layer must not move afterwards.
            auto sub = std::make_unique<CLumoParticleEmitter>(context.library, context.file, std::move(desc), &l);
            sub->SetDepth(depth + 1);
            l.subTemplates.push_back(std::move(sub));
        }
    } else {
        for (auto& sub : l.subTemplates)
            SerializeEmitter(f, sub->GetOwnDesc(), depth + 1, context);
    }

    f.U32(l.orientationMode);
    f.Floats(l.angles, 3);
    static const ELayerCurve second[] = {LC_PolarA,       LC_PolarB,      LC_OrbitSpin,   LC_OrbitPull, LC_OrbitSpinVar,
                                         LC_OrbitPullVar, LC_OrbitSpinOL, LC_OrbitPullOL, LC_SpinVar};
    for (ELayerCurve c : second)
        f.Curve(l.curves[c]);
    const uint32_t choices = f.Count(l.meshChoices.size(), 16);
    ResizeForLoad(f, l.meshChoices, choices);
    for (SMeshChoice& choice : l.meshChoices) {
        f.U32(choice.meshId);
        f.U32(choice.weight);
        f.F(choice.scale);
        f.U32(choice.randomOrientation);
    }
    f.U32(l.sourceAlpha);
    f.U32(l.burstCount);
    if (f.Loading() && l.burstCount > kMaxBurstCount)
        throw CLumoException::Format("Invalid .lumo file: burst count %u (at most %u)", l.burstCount, kMaxBurstCount);
    f.Curve(l.curves[LC_MeshSpin]);
    f.Curve(l.curves[LC_MeshSpinVar]);
    f.Curve(l.curves[LC_MeshSpinOL]);
    f.Floats(l.pivot, 2);

    // Shapes and meshes were read before any emitter, so the ids can be resolved now. An id not
    // found leaves a null pointer.
    if (f.Loading()) {
        l.shape = l.hasShape ? context.file->FindShape(l.shapeId) : nullptr;
        for (SMeshChoice& choice : l.meshChoices)
            choice.mesh = context.file->FindMesh(choice.meshId);
    }
}

// Handles one emitter with its layers and, through them, the sub-emitters below. Nineteen empty
// curves of 8 bytes take 152 bytes and the other fields at least 60 more, so the 200 that callers
// pass to Count is a floor, not the exact size.
void SerializeEmitter(CFields& f, SEmitterDesc& e, int depth, const SContext& context)
{
    static const EEmitterCurve first[] = {EC_Life,      EC_Size,       EC_Rate,          EC_Spin,
                                          EC_Speed,     EC_Visibility, EC_Noise,         EC_Direction,
                                          EC_Spread,    EC_Weight,     EC_ParticleScale, EC_ShapeAngle,
                                          EC_ShapeSize, EC_TintAmount, EC_WindResponse};
    for (EEmitterCurve c : first)
        f.Curve(e.curves[c]);
    f.F(e.wind[0]);
    f.F(e.wind[1]);
    f.Curve(e.curves[EC_Reserved]);
    // The smallest layer record: its fixed fields and empty curves.
    const uint32_t layers = f.Count(e.layers.size(), 200);
    // Sized once, so that sub-emitter templates may point at their layer.
    ResizeForLoad(f, e.layers, layers);
    for (SLayerDesc& layer : e.layers)
        SerializeLayer(f, layer, depth, context);
    f.Str(e.name);
    f.Floats(e.tint, 4);
    f.U32(e.evenSpacing);
    f.I32(e.pointsPerStep);
    if (f.Loading() && e.pointsPerStep > kMaxPointsPerStep)
        throw CLumoException::Format("Invalid .lumo file: %d points per step (at most %d)", e.pointsPerStep,
                                     kMaxPointsPerStep);
    f.U32(e.reverse);
    f.U32(e.bothWays);
    f.U32(e.shapeKind);
    f.U32(e.is3D);
    f.Curve(e.curves[EC_OrbitSpin]);
    f.Curve(e.curves[EC_OrbitPull]);
    f.Curve(e.curves[EC_MeshSpin]);
    f.U32(e.subStart);
    f.F(e.storedValue);
}

} // namespace

// Loads or saves in one pass: header, mesh section, shapes, emitters, reserved words. Loading
// throws CLumoException for bad content, Engine::CException for a count larger than the remaining
// bytes and CLumoGraphicsException when a mesh buffer fails, and leaves whatever was read up to
// then in the object.
void CLumoFile::Serialize(CArchive& archive)
{
    CFields f(archive);
    // On saving these constants are written and pass the checks below; on loading they are
    // replaced by the stored words.
    uint32_t magic = kMagic, version = kVersion;
    f.U32(magic);
    if (magic != kMagic)
        throw CLumoException("Invalid .lumo file ID");
    f.U32(version);
    if (version < kVersion)
        throw CLumoException("File was saved using old Lumo editor. Please, update this .lumo file.");
    if (version > kVersion)
        throw CLumoException("File was saved using new Lumo editor. Please, make sure your are using SDK from the "
                             "same distribution.");

    SerializeMeshSection(f, m_ase);

    const uint32_t shapes = f.Count(m_shapes.size(), 19);
    MakeAll(f, m_shapes, shapes);
    for (auto& shape : m_shapes)
        SerializeShape(f, *shape);

    const SContext context{m_library, this};
    const uint32_t emitters = f.Count(m_templates.size(), 200);
    if (f.Loading()) {
        m_templates.clear();
        for (uint32_t i = 0; i < emitters; ++i) {
            auto desc = std::make_unique<SEmitterDesc>();
            SerializeEmitter(f, *desc, 0, context);
            // No parent layer: these are the file's own emitters, at depth 0.
            m_templates.push_back(std::make_unique<CLumoParticleEmitter>(m_library, this, std::move(desc), nullptr));
        }
        // Runs once meshes are linked to their objects; without a device it creates nothing.
        CreateMeshBuffers();
    } else {
        for (auto& emitter : m_templates)
            SerializeEmitter(f, emitter->GetOwnDesc(), 0, context);
    }
    // Carried through unchanged: 13 words, 52 bytes.
    for (uint32_t& word : m_reserved)
        f.U32(word);
}

} // namespace LumoParticles
