/*
 * Checks the .lumo format by building files in code, writing them with SaveLumoFile and reading
 * them back through the library. RichFile supplies a broad sample; the tests compare its bytes
 * after a round trip, patch those bytes, or damage the objects before they are written. Refusal
 * turns a failed read into its message, so a case is just an input and an expected text. The
 * remaining tests cover version and name errors and frames that can't be decoded.
 */
#include "LumoFixture.h"

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"

#include <functional>

#include <cstring>

namespace LumoTest {
namespace {

using ParticlesFormat = LumoFixture;

// An accepted file gives "(read)", which equals none of the expected messages, so an input that
// wrongly loads fails the comparison. Graphics errors get a prefix to tell them from format
// errors; other exceptions pass through to the caller.
std::string Refusal(CLumoParticleLibrary& library, const std::vector<uint8_t>& bytes)
{
    CMemoryLumoIO io(bytes);
    try {
        std::unique_ptr<ILumoFile> file(library.ReadFrom(&io));
    } catch (const CLumoException& e) {
        return e.GetExceptionMessage() ? e.GetExceptionMessage() : "(null)";
    } catch (const LumoGraphics::CLumoGraphicsException& e) {
        return std::string("graphics: ") + e.GetExceptionMessage();
    }
    return "(read)";
}

// Overwrites four bytes in the machine's own byte order. The caller must keep at + 4 within the
// vector, since nothing checks it here.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// A file using every section: a mesh with its geometry, material and image,
// a shape, and an emitter with two layers, one of them with a sub-emitter
// and a mesh choice.
std::vector<uint8_t> RichFile(CLumoFile& file)
{
    SMeshSection& ase = file.GetMeshSection();
    auto image = std::make_unique<SMeshImage>();
    image->id = 4;
    image->name = "skin";
    image->bytes = {1, 2, 3};
    ase.images.push_back(std::move(image));
    auto material = std::make_unique<SMaterial>();
    material->id = 8;
    material->hasMap1 = 1;
    material->map1.imageId = 4;
    material->hasMap2 = 1;
    // No image has id 99, so the reader meets an id it can't resolve.
    material->map2.imageId = 99;
    ase.materials.push_back(std::move(material));
    auto object = std::make_unique<SGeomObject>();
    object->id = 2;
    object->name = "tri";
    object->vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    object->faces = {0, 1, 2};
    object->channels.resize(1);
    object->channels[0].uv = {0, 0, 1, 0, 0, 1};
    object->channels[0].faces = {0, 1, 2};
    object->materialId = 8;
    ase.objects.push_back(std::move(object));
    auto mesh = std::make_unique<SMesh>();
    mesh->id = 6;
    mesh->objectId = 2;
    ase.meshes.push_back(std::move(mesh));

    AddShape(file, 3, "dot", {{9, 9, 9}}, 16, 16);
    auto desc = MakeEmitterDesc("spark");
    desc->layers.push_back(MakeLayerDesc());
    desc->layers.push_back(MakeLayerDesc());
    desc->layers[0].hasShape = 1;
    desc->layers[0].shapeId = 3;
    desc->layers[0].name = std::string(255, 'n').c_str();
    desc->layers[1].meshChoices.push_back({6, 1, 2.0f, 1, nullptr});
    desc->storedValue = 42;
    auto sub = MakeEmitterDesc("");
    sub->layers.push_back(MakeLayerDesc());
    sub->subStart = 1;
    AddSubEmitter(file, desc->layers[0], std::move(sub));
    AddEmitter(file, std::move(desc));
    // A non-zero value in a reserved slot makes the byte comparison notice if reading or writing
    // drops it.
    file.m_reserved[5] = 77;
    return SaveLumoFile(file);
}

TEST_F(ParticlesFormat, ReadingAndWritingGiveTheSameBytes)
{
    const std::vector<uint8_t> bytes = RichFile(*file);
    CMemoryLumoIO io(bytes);
    std::unique_ptr<ILumoFile> read(library.ReadFrom(&io));
    auto* lumo = static_cast<CLumoFile*>(read.get());
    EXPECT_EQ(SaveLumoFile(*lumo), bytes);

    // Equal bytes alone would not show that ids were turned into pointers, so the rest looks into
    // the loaded objects.
    ASSERT_EQ(read->GetNumEmitters(), 1);
    ILumoParticleEmitter* spark = read->FindEmitter("spark");
    ASSERT_NE(spark, nullptr);
    EXPECT_FLOAT_EQ(spark->GetStoredValue(), 42);
    EXPECT_EQ(read->GetEmitter(-1), nullptr);
    EXPECT_EQ(read->GetEmitter(1), nullptr);
    EXPECT_EQ(read->FindEmitter(""), nullptr);
    // References resolved by id; a missing image id is a null reference.
    const SLayerDesc& layer = static_cast<CLumoParticleEmitter*>(spark)->GetDesc().layers[0];
    EXPECT_EQ(layer.shape, lumo->GetShapes()[0].get());
    EXPECT_EQ(layer.subTemplates.size(), 1u);
    EXPECT_EQ(layer.subTemplates[0]->GetName(), nullptr);
    const SMeshSection& ase = lumo->GetMeshSection();
    EXPECT_EQ(ase.materials[0]->map1.image, ase.images[0].get());
    EXPECT_EQ(ase.materials[0]->map2.image, nullptr);
    EXPECT_EQ(ase.meshes[0]->object, ase.objects[0].get());
    // The mesh got its vertex buffer from the device at load time.
    EXPECT_NE(ase.meshes[0]->buffer, nullptr);

    std::unique_ptr<ILumoParticleEmitter> running(read->CreateEmitter("spark"));
    // The template is found as "spark", but the instance made from it reports no name, while its
    // stored value carries over.
    EXPECT_EQ(running->GetName(), nullptr);
    EXPECT_FLOAT_EQ(running->GetStoredValue(), 42);
}

TEST_F(ParticlesFormat, DamagedFilesAreRefusedWithTheirMessage)
{
    const std::vector<uint8_t> good = RichFile(*file);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    std::vector<Case> cases;
    auto magic = good;
    magic[0] = 'X';
    cases.push_back({"magic", magic, "Invalid .lumo file ID"});
    auto old = good;
    // Bytes 0 to 3 hold the file ID and 4 to 7 the version. 0x23FFF and 0x24001 lie directly below
    // and above 0x24000, the one version between the two refusals.
    Put32(old, 4, 0x23FFF);
    cases.push_back({"old", old, "File was saved using old Lumo editor. Please, update this .lumo file."});
    auto newer = good;
    Put32(newer, 4, 0x24001);
    cases.push_back({"new", newer,
                     "File was saved using new Lumo editor. Please, make sure your are using SDK from the same "
                     "distribution."});
    auto longer = good;
    // Reading has to end exactly at the last byte, so a single extra one is refused.
    longer.push_back(0);
    cases.push_back({"trailing byte", longer, "Invalid or corrupted .lumo file "});
    auto cut = good;
    cut.resize(cut.size() - 2);
    cases.push_back({"cut", cut, "Archive serialization error: Cannot read 4 bytes, 2 readed"});
    auto huge = good;
    Put32(huge, 8, 0x7FFFFFFF); // image count
    // The expected size is the count times 9: 2147483647 * 9 = 19327352823, which doesn't fit in
    // 32 bits. The bytes left are the file size less the 12 already read for ID, version and image
    // count.
    cases.push_back({"count", huge,
                     "Archive serialization error: Cannot read 19327352823 bytes, " + std::to_string(good.size() - 12) +
                         " readed"});
    for (const Case& c : cases)
        EXPECT_EQ(Refusal(library, c.bytes), c.message) << c.what;
}

TEST_F(ParticlesFormat, MeshDataAndLoopBoundsOutsideTheirLimitsAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(CLumoFile&)> damage;
        std::string message;
    };
    // The sample object has three vertices, so 3 is the first bad face index; 129 channels is
    // likewise one over its limit.
    const Case cases[] = {
        {"object type", [](CLumoFile& f) { f.GetMeshSection().objects[0]->type = 2; },
         "Invalid .lumo file: unknown mesh object type 2"},
        {"face index", [](CLumoFile& f) { f.GetMeshSection().objects[0]->faces[1] = 3; },
         "Invalid .lumo file: vertex index 3 out of range"},
        {"channels", [](CLumoFile& f) { f.GetMeshSection().objects[0]->channels.resize(129); },
         "Invalid .lumo file: 129 texture channels (at most 128)"},
        {"burst", [](CLumoFile& f) { f.GetTemplates()[0]->GetOwnDesc().layers[1].burstCount = 1000000; },
         "Invalid .lumo file: burst count 1000000 (at most 65536)"},
        {"points", [](CLumoFile& f) { f.GetTemplates()[0]->GetOwnDesc().pointsPerStep = 5000; },
         "Invalid .lumo file: 5000 points per step (at most 4096)"},
    };
    for (const Case& c : cases) {
        CLumoFile damaged(&library);
        RichFile(damaged);
        // Writing never checks: the writer's file is what a damaged one looks like.
        c.damage(damaged);
        EXPECT_EQ(Refusal(library, SaveLumoFile(damaged)), c.message) << c.what;
    }

    // Sub-emitters nested deeper than the bound.
    CLumoFile deep(&library);
    std::unique_ptr<SEmitterDesc> inner;
    // Built from the inside out: each pass wraps the previous emitter in a new one. With the bound
    // at 8 the loop runs for depths 0 to 9, so nine levels sit below "top", one more than allowed.
    for (int depth = 0; depth <= kMaxSubEmitterDepth + 1; ++depth) {
        auto desc = MakeEmitterDesc(depth == kMaxSubEmitterDepth + 1 ? "top" : nullptr);
        desc->layers.push_back(MakeLayerDesc());
        if (inner)
            AddSubEmitter(deep, desc->layers[0], std::move(inner));
        inner = std::move(desc);
    }
    AddEmitter(deep, std::move(inner));
    EXPECT_EQ(Refusal(library, SaveLumoFile(deep)), "Invalid .lumo file: sub-emitters nested deeper than 8");
}

TEST_F(ParticlesFormat, LibraryVersionAndMissingNames)
{
    try {
        // The version packs one byte per part: 0x1010B is 1, 1 and 11. If the call doesn't throw,
        // FAIL returns from the test and the later checks don't run.
        CreateParticleLibrary(0x1010B);
        FAIL();
    } catch (const CLumoException& e) {
        EXPECT_STREQ(e.GetExceptionMessage(), "Incompatible Lumo.dll and SDK version (DLL = 1.1.11, SDK = 1.1.10)");
    }
    ILumoParticleLibrary* created = CreateParticleLibrary(kLibraryVersion);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetMaxParticles(), 512);
    DestroyParticleLibrary(created);
    DestroyParticleLibrary(nullptr);

    RichFile(*file);
    try {
        file->CreateEmitter("smoke");
        FAIL();
    } catch (const CLumoException& e) {
        EXPECT_STREQ(e.GetExceptionMessage(), "Unable to find Lumo emitter 'smoke'");
    }
    try {
        std::unique_ptr<ILumoFile> missing(library.LoadFromFile("no/such/file.lumo"));
        FAIL();
    } catch (const CLumoException& e) {
        EXPECT_STREQ(e.GetExceptionMessage(), "Unable to open .lumo file 'no/such/file.lumo'");
    }
}

TEST_F(ParticlesFormat, UndecodableFramesLeaveTheRestOfTheShapeUntextured)
{
    const std::vector<uint8_t> frame = EncodeRaw(1, 1, 200);
    // A frame whose header promises more pixels than it holds is refused too.
    AddShape(*file, 1, "a", {frame, {1, 2, 3}, frame}, 4, 4);
    // DecodeRaw accepts the 9 by 9 header with its single pixel byte, so the refusal has to come
    // from its caller: the frame would need 9 * 9 * 4 = 324 bytes.
    AddShape(*file, 2, "b", {EncodeRaw(2, 2, 1), {'R', 'A', 'W', '4', 9, 9, 0}}, 4, 4);
    file->CreateDeviceObjects();
    const auto& frames = file->GetShapes()[0]->frames;
    EXPECT_NE(frames[0].texture, nullptr);
    EXPECT_EQ(frames[1].texture, nullptr);
    // This frame holds valid data, yet gets no texture because it follows the undecodable one. The
    // other shape is still handled.
    EXPECT_EQ(frames[2].texture, nullptr);
    EXPECT_NE(file->GetShapes()[1]->frames[0].texture, nullptr);
    EXPECT_EQ(file->GetShapes()[1]->frames[1].texture, nullptr);
    file->ReleaseTextures();
    // ReleaseTextures invalidates the texture once and leaves the object in place. The cast holds
    // because the recording device made the texture.
    EXPECT_EQ(static_cast<CRecordingDevice::CTexture*>(frames[0].texture.get())->m_invalidated, 1);
}

} // namespace
} // namespace LumoTest
