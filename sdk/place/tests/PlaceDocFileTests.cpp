// The document part and the whole .place file: older forms written by hand
// field by field, what the writer gives back, damaged input, splines,
// effect references and transforms.
#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "sdk/place/PlaceException.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"
#include "sdk/place/SplineShape.h"
#include "sdk/place/tests/PlaceWithScene.h"
#include "sdk/place/tests/RawPlaceDoc.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace PlaceSDK;
using Engine::CArchive;
using Engine::CColor;
using Engine::CMemoryFile;
using Engine::CString;
using Engine::Geometry::CVector3;
using EngineTest::ThrownMessage;

namespace {

using namespace PlaceTest;

// Checks the document part and the whole place file by reading bytes into a fresh
// CPlainPlaceDocument and looking at the result. The bytes come either from hand-written chunks,
// which can take older or damaged forms, or from WriteDocument on a document built in the test.
// ReadDocument serves both: it wraps the bytes in a reading archive and lets exceptions pass to
// the caller. Reading adds layers to those already there, and links between objects are checked
// after a separate ResolveReferences call. Further tests cover spline handles, transforms, and the
// order in which documents, libraries, layers and cameras are destroyed.
void ReadDocument(CPlaceDoc& doc, const std::vector<uint8_t>& bytes)
{
    CMemoryFile file(bytes.data(), int32_t(bytes.size()));
    CArchive ar(file, false);
    doc.Serialize(ar);
}

// Gives null for a document without layers or with an empty first layer, so a test can assert on
// it before using the object. It looks at layer 0, so it finds what was read only if the document
// had no layer before.
CPlaceObject* First(CPlaceDoc& doc)
{
    return doc.GetLayerCount() > 0 && !doc.GetLayer(0)->m_objects.empty() ? doc.GetLayer(0)->m_objects[0] : nullptr;
}

// The same Serialize call reads and writes; the direction comes from the archive it is given.
std::vector<uint8_t> WriteDocument(CPlaceDoc& doc)
{
    return Build([&doc](CArchive& ar) { doc.Serialize(ar); });
}

} // namespace

TEST(PlaceDocFileVersions, DocumentPartsOfOlderForms)
{
    {
        // The library gets a file before the read. A document with an effect table would drop a
        // file it does not list, so the file still being there shows that version 4112 reads no
        // table.
        SRawDoc raw;
        raw.version = 4112;
        CPlainPlaceDocument d;
        d.effects.AddFile("kept.elumo");
        ReadDocument(d.doc, raw.Bytes());
        ASSERT_EQ(d.effects.m_files.size(), 1u) << "no effect table: the library stays as it was";
        EXPECT_EQ(d.doc.GetDocumentVersion(), 4112u);
        EXPECT_EQ(d.doc.GetLayer(0)->m_name, "layer");
    }
    {
        SRawDoc raw;
        raw.format = 4132;
        CPlainPlaceDocument d;
        ReadDocument(d.doc, raw.Bytes());
        EXPECT_TRUE(d.doc.GetStrings().empty()) << "format 4132 has no strings";
        // The same raw document in its default format does carry a string, which proves that the
        // empty list above comes from the format number and not from an empty source.
        SRawDoc current;
        CPlainPlaceDocument e;
        ReadDocument(e.doc, current.Bytes());
        ASSERT_EQ(e.doc.GetStrings().size(), 1u);
        EXPECT_EQ(e.doc.GetStrings()[0], "text");
    }
    {
        SRawDoc raw;
        raw.viewVersion = 257;
        raw.layerVersion = 257;
        raw.snapVersion = 257;
        CPlainPlaceDocument d;
        // This value and the snap flag below are set before the read to tell replaced fields from
        // kept ones. The distance 1 must become 100, matching a camera at z = -100, while flag 5
        // must stay true because the old form stores flags 0 to 3.
        d.doc.GetView().m_cameraDistance = 1.0f;
        d.doc.GetSnap().m_flags[5] = true;
        ReadDocument(d.doc, raw.Bytes());
        const CPlaceView& view = d.doc.GetView();
        EXPECT_EQ(view.m_integers[0], 10) << "the leading extra integer is skipped";
        EXPECT_EQ(view.m_moreIntegers[3], 23);
        EXPECT_EQ(view.m_cameraPosition, CVector3(0.0f, 0.0f, -100.0f));
        EXPECT_FLOAT_EQ(view.m_fieldOfView, 0.7853982f);
        EXPECT_EQ(view.m_cameraDistance, 100.0f);
        EXPECT_EQ(view.m_rotationAxis, CVector3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(view.m_pCamera, nullptr);
        const CPlaceSnap& snap = d.doc.GetSnap();
        EXPECT_FALSE(snap.m_flags[0]);
        EXPECT_TRUE(snap.m_flags[3]) << "four byte flags";
        EXPECT_TRUE(snap.m_flags[4]) << "flags 4 to 6 keep their values";
        EXPECT_TRUE(snap.m_flags[5]);
        EXPECT_EQ(snap.m_gridWidth, 60);
        EXPECT_TRUE(d.doc.m_layerIds.empty()) << "a layer of version 257 has no ID";
    }
}

TEST(PlaceDocFileVersions, BaseChunkGeometryByDocumentVersion)
{
    struct SCase
    {
        uint32_t version;
        CVector3 size, position, anchor, axis;
    };
    // The rows sit on both sides of two changes. Version 4113 has no z for size, position and
    // anchor, and 4114 has it. Up to 4128 the axis reads as (0, 0, 1), and from 4129 the stored
    // axis (1, 0, 0) comes back.
    const SCase cases[] = {
        {4113, {40, 30, 0}, {5, 6, 0}, {0.25f, 0.75f, 0}, {0, 0, 1}},
        {4114, {40, 30, 2}, {5, 6, 7}, {0.25f, 0.75f, 0.5f}, {0, 0, 1}},
        {4128, {40, 30, 2}, {5, 6, 7}, {0.25f, 0.75f, 0.5f}, {0, 0, 1}},
        {4129, {40, 30, 2}, {5, 6, 7}, {0.25f, 0.75f, 0.5f}, {1, 0, 0}},
    };
    for (const SCase& c : cases) {
        SRawDoc raw;
        raw.version = c.version;
        raw.objects = OnePoint(c.version);
        CPlainPlaceDocument d;
        ReadDocument(d.doc, raw.Bytes());
        CPlaceObject* p = First(d.doc);
        ASSERT_NE(p, nullptr) << c.version;
        const CPlaceRect& r = *p->GetRect();
        EXPECT_EQ(r.size, c.size) << c.version;
        EXPECT_EQ(r.position, c.position) << c.version;
        EXPECT_EQ(r.anchor, c.anchor) << c.version;
        EXPECT_EQ(r.axis, c.axis) << c.version;
        EXPECT_EQ(r.zoom, CVector3(1, 1, 0)) << "zoom is not stored";
        EXPECT_EQ(p->GetAngle(), 0.5f);
        EXPECT_TRUE(p->GetFlag(CPlaceObject::kFlagFlipX));
        EXPECT_EQ(p->m_color.GetPacked(), 0xFF0000FFu);
        // The object must also be registered under its stored ID, since the view's camera and the
        // links between objects refer to it by that number.
        EXPECT_EQ(d.doc.FindObjectById(5), p);
    }
}

TEST(PlaceDocFileVersions, SpriteChunkOfVersionOneCarriesTheColour)
{
    SRawDoc raw;
    raw.objects = [](CArchive& ar) {
        ar.WriteInt32(1);
        ar.WriteInt32(kKindSprite);
        // The base chunk carries a colour of its own, so the colour further down must differ from
        // it for the test to show which of the two wins.
        RawBase(ar, 4135, "s", 3);
        ar.BeginChunk(0x0040, 1);
        ar.WriteUInt32(99); // not in the sprite map
        ar.WriteFloat(0.1f);
        ar.WriteFloat(0.2f);
        ar.WriteBool(true);
        ar.WriteBool(false);
        ar.WriteFloat(2.0f);
        ar.WriteFloat(3.0f);
        ar.WriteUInt32(0x80402010u);
        ar.WriteInt32(4);
        // The shift binds tighter than the or, so this is 1 | 2 | 0x300 = 0x303. The two low bits
        // come back as the two flags checked below, and the second byte as blend mode 3.
        ar.WriteInt32(1 | 2 | 3 << 8);
        ar.EndChunk();
    };
    CPlainPlaceDocument d;
    ReadDocument(d.doc, raw.Bytes());
    // The cast of a null pointer is null too, so the one assertion covers a missing object and an
    // object of the wrong kind.
    auto* s = dynamic_cast<CPlaceSpriteObject*>(First(d.doc));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_color.GetPacked(), 0x80402010u) << "the sprite chunk's colour replaces the base chunk's";
    EXPECT_EQ(s->GetSprite(), nullptr) << "an unknown sprite ID gives no sprite";
    EXPECT_EQ(s->GetFrame(), 4);
    EXPECT_TRUE(s->m_tileX);
    EXPECT_EQ(s->m_tileFactor[1], 3.0f);
    EXPECT_TRUE(s->m_spriteFlag0);
    EXPECT_TRUE(s->m_clamp);
    EXPECT_EQ(s->m_blendMode, 3);
}

TEST(PlaceDocFileVersions, CameraAspectIsReduced)
{
    struct SCase
    {
        int32_t w, h, readW, readH;
    };
    // Dividing by the greatest common divisor turns 8:6 into 4:3 by 2 and 8:0 into 1:0 by 8, and
    // leaves 16:9 alone. For 0:0 that divisor is 0, so the pair has to come back unchanged without
    // a division.
    for (const SCase c : {SCase{8, 6, 4, 3}, SCase{0, 0, 0, 0}, SCase{8, 0, 1, 0}, SCase{16, 9, 16, 9}}) {
        CPlainPlaceDocument d;
        CPlaceLayer* layer = d.factory.CreateLayer(&d.doc);
        d.factory.AddLayer(&d.doc, layer);
        CPlaceCameraObject* camera = d.factory.CreateCameraObject(&d.doc);
        d.factory.AddToLayer(layer, camera);
        camera->m_aspect[0] = c.w;
        camera->m_aspect[1] = c.h;
        // The null entry is deliberate: it must keep its place in the list through writing,
        // reading and resolving.
        camera->m_layers = {layer, nullptr};
        d.doc.GetView().m_pCamera = camera;
        const std::vector<uint8_t> bytes = WriteDocument(d.doc);

        CPlainPlaceDocument e;
        ReadDocument(e.doc, bytes);
        auto* read = dynamic_cast<CPlaceCameraObject*>(First(e.doc));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->m_aspect[0], c.readW) << c.w << ":" << c.h;
        EXPECT_EQ(read->m_aspect[1], c.readH) << c.w << ":" << c.h;
        EXPECT_EQ(e.doc.GetView().m_pCamera, read) << "the view's camera is resolved at the end";
        // The view's camera is already bound when the read returns, but the camera's layer list is
        // compared after this call. The call also empties the table of object IDs, so lookups by
        // stored ID belong before it.
        e.doc.ResolveReferences();
        EXPECT_EQ(read->m_layers, (std::vector<CPlaceLayer*>{e.doc.GetLayer(0), nullptr}));
        EXPECT_TRUE(e.doc.m_objectIds.empty());
    }
}

TEST(PlaceDocFileRoundTrip, EveryStoredFieldComesBack)
{
    // Fields are given recognisable values, written, read into a second document and compared. The
    // two documents share no library or factory, so sprites, effect files and emitters found in
    // the second one must have come out of the bytes.
    CPlainPlaceDocument d;
    CPlaceDoc& doc = d.doc;
    doc.m_displayFactor = 0.5f;
    doc.m_displayColor1 = 0x123456;
    doc.GetView().m_flags[3] = true;
    doc.GetView().m_flags[6] = false;
    doc.GetView().m_integers[1] = 9;
    doc.GetSnap().m_flags[6] = true;
    doc.GetSnap().m_rulers.push_back(new CPlaceRuler);
    doc.GetSnap().m_rulers[0]->m_position = 2.5f;
    SprSDK::CSprSprite* sprite = d.sprites.AddFile("a.spr")->AddSprite("walk");
    CPlaceLayer* layer = d.factory.CreateLayer(&doc);
    layer->m_name = "main";
    layer->m_sort = true;
    layer->m_storedFlag4 = false;
    layer->m_storedFlag1 = true;
    d.factory.AddLayer(&doc, layer);
    CPlaceSpriteObject* s = d.factory.CreateSpriteObject(&doc);
    s->m_name = "s";
    s->SetSprite(sprite);
    s->SetFlag(8, false);
    s->SetFlag(7, true);
    s->m_blendMode = 4;
    s->m_offset[0] = 0.25f;
    s->SetShape(new CPlaceSplineShape);
    AppendDefaultPoint(*s->GetShape()).position = CVector3(0.5f, 0.5f, 0.0f);
    // The appended point is smooth with its in handle at zero, so its out handle becomes 2 * 0.5 -
    // 0 = 1 in x and y. Without this call the first write would store the unplaced handle and the
    // second the placed one, and the byte comparison below would fail.
    UpdateHandles(*s->GetShape()); // a read places the handles
    d.factory.AddToLayer(layer, s);
    CPlaceLumoObject* fx = d.factory.CreateLumoObject(&doc);
    fx->m_name = "fx";
    fx->m_effectFlags[2] = false;
    fx->m_effectFlags[5] = true;
    // The emitter is created on a file held by the document's own library, and it is stored as a
    // reference to that file and the name "spark".
    fx->SetEmitter(d.factory.CreateEmitter(d.effects.AddFile("game.elumo"), "spark"));
    fx->GetEmitter()->m_emitting = false;
    fx->GetEmitter()->m_tint = CColor(1.0f, 0.0f, 0.0f, 1.0f);
    d.factory.AddToLayer(layer, fx);
    CPlaceMeshObject* mesh = d.factory.CreateMeshObject(&doc);
    mesh->m_blendMode = 2;
    mesh->m_meshFlag1 = true;
    d.factory.AddToLayer(layer, mesh);
    const std::vector<uint8_t> bytes = WriteDocument(doc);

    CPlainPlaceDocument e;
    ReadDocument(e.doc, bytes);
    // Comparing the bytes of a second write also covers stored fields that have no check of their
    // own below. It cannot notice a field that is lost before the first write, which is why the
    // single checks follow.
    EXPECT_TRUE(WriteDocument(e.doc) == bytes) << "what was read writes the same bytes";
    EXPECT_EQ(e.doc.m_displayFactor, 0.5f);
    EXPECT_EQ(e.doc.m_displayColor1, 0x123456u);
    EXPECT_TRUE(e.doc.GetView().m_flags[3]);
    EXPECT_FALSE(e.doc.GetView().m_flags[6]);
    EXPECT_TRUE(e.doc.GetSnap().m_flags[6]);
    ASSERT_EQ(e.doc.GetSnap().m_rulers.size(), 1u);
    EXPECT_EQ(e.doc.GetSnap().m_rulers[0]->m_position, 2.5f);
    CPlaceLayer* readLayer = e.doc.GetLayer(0);
    EXPECT_TRUE(readLayer->m_sort);
    EXPECT_FALSE(readLayer->m_storedFlag4);
    EXPECT_TRUE(readLayer->m_storedFlag1);
    auto* rs = dynamic_cast<CPlaceSpriteObject*>(readLayer->FindObject("s"));
    ASSERT_NE(rs, nullptr);
    ASSERT_NE(rs->GetSprite(), nullptr);
    EXPECT_EQ(rs->GetSprite()->m_name, "walk");
    EXPECT_FALSE(rs->GetFlag(8));
    EXPECT_TRUE(rs->GetFlag(7));
    EXPECT_EQ(rs->m_blendMode, 4);
    ASSERT_NE(rs->GetShape(), nullptr);
    EXPECT_EQ(rs->GetShape()->m_points.size(), 1u);
    auto* rfx = dynamic_cast<CPlaceLumoObject*>(readLayer->FindObject("fx"));
    ASSERT_NE(rfx, nullptr);
    // This reads back the effect flag at index 2, which was cleared before writing.
    EXPECT_FALSE(rfx->IsCentred());
    EXPECT_TRUE(rfx->m_effectFlags[5]);
    ASSERT_NE(rfx->GetEmitter(), nullptr);
    EXPECT_EQ(rfx->GetEmitter()->m_name, "spark");
    // Comparing pointers shows that the emitter hangs on the file held by the second document's
    // library, not on a separate record of the same name.
    EXPECT_EQ(rfx->GetEmitter()->m_pFile, e.effects.FindFile("game.elumo"));
    EXPECT_FALSE(rfx->GetEmitter()->m_emitting);
    EXPECT_EQ(rfx->GetEmitter()->m_tint, CColor(1.0f, 0.0f, 0.0f, 1.0f));
    // The mesh was given no name, so it is fetched by position: sprite, effect and mesh were added
    // in that order and the order is kept.
    auto* rmesh = dynamic_cast<CPlaceMeshObject*>(readLayer->m_objects[2]);
    ASSERT_NE(rmesh, nullptr);
    EXPECT_EQ(rmesh->m_blendMode, 2);
    EXPECT_TRUE(rmesh->m_meshFlag1);
}

TEST(PlaceDocFileErrors, DamagedDocumentsAreRefusedWithTheirReason)
{
    // Each row replaces one part of an otherwise valid raw document, so the message can be traced
    // to that part. The message is the start or a fragment of the expected text, because it is
    // searched for and not compared whole.
    struct SCase
    {
        const char* what;
        Writer objects;
        Writer effects;
        uint32_t viewCamera;
        const char* message;
    };
    // Writes bare integers in place of the object list: the first is the object count and the
    // second the kind of the first object. Thus {1, 9, 0, 0, 0} announces one object of kind 9.
    auto raw = [](std::vector<int32_t> words) {
        return [words](CArchive& ar) {
            for (int32_t w : words)
                ar.WriteInt32(w);
        };
    };
    // Each group holds exactly one child, the next group, and the innermost holds a point. The
    // group chunks stay open while their child is written, so they are closed together at the end.
    // A depth of 3 gives three groups and one point, four objects in all.
    auto nested = [](int depth) {
        return [depth](CArchive& ar) {
            ar.WriteInt32(1);
            for (int i = 0; i < depth; ++i) {
                ar.WriteInt32(kKindGroup);
                RawBase(ar, 4135, "g", 0);
                ar.BeginChunk(0xABAB, 257);
                ar.WriteInt32(1);
                ar.BeginChunk(0x100, 1);
                ar.EndChunk();
            }
            ar.WriteInt32(kKindPoint);
            RawBase(ar, 4135, "p", 0);
            for (int i = 0; i < depth; ++i)
                ar.EndChunk();
        };
    };
    // The table starts with the emitters, here one with ID 4, and the list of files comes last. An
    // emitter can therefore name a file that the list lacks, which is the error wanted here: the
    // list holds just "listed.elumo".
    auto effectEntry = [](const char* file) {
        return [file](CArchive& ar) {
            ar.WriteInt32(1);
            ar.WriteUInt32(4);
            ar.WriteString(file);
            ar.WriteString("match");
            ar.BeginChunk(0x1A09, 257);
            ar.EndChunk();
            ar.WriteInt32(1);
            ar.WriteString("listed.elumo");
        };
    };
    // The outer chunk holds three values and the flags, and the inner one with the same chunk ID
    // holds the emitter's ID. With 5 and no such emitter in the table, the lookup must fail.
    auto effectObject = [](uint32_t emitter) {
        return [emitter](CArchive& ar) {
            ar.WriteInt32(1);
            ar.WriteInt32(kKindLumo);
            RawBase(ar, 4135, "fx", 0);
            ar.BeginChunk(0x5151, 258);
            for (float v : {0.0f, 0.0f, 0.0f})
                ar.WriteFloat(v);
            ar.WriteInt32(0);
            ar.BeginChunk(0x5151, 257);
            ar.WriteUInt32(emitter);
            ar.EndChunk();
            ar.EndChunk();
        };
    };
    const SCase cases[] = {
        {"kind 9", raw({1, 9, 0, 0, 0}), nullptr, 0, "Unknown object kind 9"},
        {"kind 0", raw({1, 0}), nullptr, 0, "Unknown object kind 0"},
        {"a huge object count", raw({0x7FFFFFFF, 1}), nullptr, 0, "Archive serialization error: Cannot read"},
        {"a negative object count", raw({-1}), nullptr, 0, "Archive serialization error: Cannot read"},
        {"groups nested too deep", nested(CPlaceDoc::kMaxGroupDepth + 1), nullptr, 0, "Groups nested deeper than"},
        {"an unlisted effect file", nullptr, effectEntry("other.elumo"), 0, "Unknown lumo filename 'other.elumo'"},
        {"an unknown emitter", effectObject(5), nullptr, 0, "Can't find emitter by ID '5'"},
        {"a view camera that names nothing", OnePoint(4135, 5), nullptr, 6, "Can't find object by ID : '6'"},
    };
    for (const SCase& c : cases) {
        SRawDoc doc;
        doc.objects = c.objects;
        doc.effects = c.effects;
        doc.viewCamera = c.viewCamera;
        // A new document for each row, because a read that throws may leave its document partly
        // filled.
        CPlainPlaceDocument d;
        const std::string message = ThrownMessage([&] { ReadDocument(d.doc, doc.Bytes()); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }

    // Within the limit the same nesting reads.
    SRawDoc deep;
    deep.objects = nested(CPlaceDoc::kMaxGroupDepth);
    CPlainPlaceDocument d;
    ReadDocument(d.doc, deep.Bytes());
    // The iterator also descends into groups, so the count is the limit's number of groups plus
    // the innermost point. Together with the row one level deeper, this pins the limit exactly.
    CPlaceObjectIterator it(&d.doc);
    int count = 0;
    while (it.Next())
        ++count;
    EXPECT_EQ(count, CPlaceDoc::kMaxGroupDepth + 1);

    // A view camera that names another kind: no camera, no error.
    SRawDoc point;
    point.objects = OnePoint(4135, 5);
    // The ID exists but belongs to a point. This differs from the row above with ID 6, where no
    // object has the ID and the read throws.
    point.viewCamera = 5;
    CPlainPlaceDocument e;
    ReadDocument(e.doc, point.Bytes());
    EXPECT_EQ(e.doc.GetView().m_pCamera, nullptr);

    SRawDoc newer;
    // One above 4135, the number used for the current form in these tests. The refusal must come
    // before any layer is created, which the last check confirms.
    newer.format = 4136;
    CPlainPlaceDocument f;
    EXPECT_EQ(ThrownMessage([&] { ReadDocument(f.doc, newer.Bytes()); }), "PlaceSDK is outdated");
    EXPECT_EQ(f.doc.GetLayerCount(), 0) << "nothing is read";
}

TEST(PlaceDocFileEffects, TableBindsListedFilesAndDropsTheOthers)
{
    SRawDoc raw;
    // Emitter 7 belongs to b.elumo and emitter 3 to new.elumo, and the file list names them in the
    // opposite order. The chunk between them has a body, so a reader that took it to be empty
    // would misread the file count.
    raw.effects = [](CArchive& ar) {
        ar.WriteInt32(2);
        ar.WriteUInt32(7);
        ar.WriteString("b.elumo");
        ar.WriteString("smoke");
        ar.WriteUInt32(3);
        ar.WriteString("new.elumo");
        ar.WriteString("fire");
        ar.BeginChunk(0x1A09, 257);
        ar.WriteInt32(12345); // a body to skip
        ar.EndChunk();
        ar.WriteInt32(2);
        ar.WriteString("new.elumo");
        ar.WriteString("b.elumo");
    };
    raw.objects = [](CArchive& ar) {
        ar.WriteInt32(2);
        // The first object names emitter 3 and carries its state: not emitting, value 0.5 and a
        // tint. The second has ID 0 and stops there, so a reader that went on to look for the
        // state would run past the chunk.
        for (uint32_t emitter : {3u, 0u}) {
            ar.WriteInt32(kKindLumo);
            RawBase(ar, 4135, "fx", 0);
            ar.BeginChunk(0x5151, 257); // no values and flags
            ar.BeginChunk(0x5151, 257);
            ar.WriteUInt32(emitter);
            if (emitter != 0) {
                ar.WriteByte(0);
                ar.WriteFloat(0.5f);
                ar.WriteUInt32(0xFFFFFFFFu);
            }
            ar.EndChunk();
            ar.EndChunk();
        }
    };
    // The library starts with a.elumo, used by an object already in the document, and b.elumo. The
    // table lists b.elumo and new.elumo, so one read has to drop a file, keep a file and create a
    // file.
    CPlainPlaceDocument d;
    CLumoFile* dropped = d.effects.AddFile("a.elumo");
    CPlaceLayer* old = d.factory.CreateLayer(&d.doc);
    d.factory.AddLayer(&d.doc, old);
    CPlaceLumoObject* user = d.factory.CreateLumoObject(&d.doc);
    d.factory.AddToLayer(old, user);
    user->SetEmitter(d.factory.CreateEmitter(dropped, "x"));
    CLumoFile* kept = d.effects.AddFile("b.elumo");

    ReadDocument(d.doc, raw.Bytes());
    ASSERT_EQ(d.effects.m_files.size(), 2u);
    // It must be the same file record as before the read, not a new one with an equal name, since
    // emitters point to it.
    EXPECT_EQ(d.effects.m_files[0], kept) << "a listed file the library holds is kept";
    EXPECT_EQ(d.effects.m_files[1]->m_name, "new.elumo") << "a listed file it lacks is created";
    EXPECT_EQ(user->GetEmitter(), nullptr) << "the unlisted file went, and its emitters with it";
    ASSERT_EQ(d.effects.m_emitters.size(), 2u);
    // The table is keyed by the stored emitter IDs, and each entry leads to its file and emitter
    // name whatever the order of the file list.
    EXPECT_EQ(d.effects.FindEmitter(7)->file, kept);
    EXPECT_EQ(d.effects.FindEmitter(3)->name, "fire");

    // Layer 0 is the one made before the read, which keeps it, so the objects read are in layer 1.
    const std::vector<CPlaceObject*>& read = d.doc.GetLayer(1)->m_objects;
    auto* fire = dynamic_cast<CPlaceLumoObject*>(read[0]);
    auto* none = dynamic_cast<CPlaceLumoObject*>(read[1]);
    ASSERT_TRUE(fire && none);
    ASSERT_NE(fire->GetEmitter(), nullptr);
    EXPECT_EQ(fire->GetEmitter()->m_name, "fire");
    EXPECT_FALSE(fire->GetEmitter()->m_emitting);
    EXPECT_EQ(fire->GetEmitter()->m_value, 0.5f);
    EXPECT_EQ(none->GetEmitter(), nullptr) << "emitter ID 0 reads nothing more (the file would not end here)";
    EXPECT_EQ(none->m_effectValues[1], 0.2f) << "an old chunk keeps the defaults";
    EXPECT_TRUE(none->IsCulled());
    EXPECT_TRUE(none->IsCentred());
    EXPECT_FALSE(none->m_effectFlags[1]);

    // The first file is now b.elumo. Emitter 7 in the table names it, but neither object read uses
    // that emitter, so the object's emitter must survive this removal and go with the next one.
    d.effects.RemoveFirstFile();
    EXPECT_NE(fire->GetEmitter(), nullptr) << "b.elumo holds no emitter of these objects";
    d.effects.RemoveFirstFile();
    EXPECT_EQ(fire->GetEmitter(), nullptr) << "removing new.elumo takes its emitter away";
}

// --- splines ------------------------------------------------------------------------------

namespace {

// The handles start at (-1, -1, -1), a value that none of the placements below produces, so a
// handle that was left alone can be told from one that was placed. Both modes of each point get
// the same number, and 7 stands for neither automatic nor smooth.
CPlaceSplineShape Shape(std::initializer_list<CVector3> positions, bool closed, int mode)
{
    CPlaceSplineShape shape;
    shape.m_closed = closed;
    for (const CVector3& p : positions) {
        CPlaceSplinePoint& point = AppendDefaultPoint(shape);
        point.position = p;
        point.inHandle = point.outHandle = CVector3(-1, -1, -1);
        point.inMode = point.outMode = mode;
    }
    return shape;
}

} // namespace

TEST(PlaceDocFileSplines, AutomaticAndSmoothHandles)
{
    // The handle sits a third of the way to the neighbour. Point 0 goes out at (2 * 0 + 3) / 3 = 1
    // in x, point 1 comes in at (2 * 3 + 0) / 3 = 2, and it goes out at (0 + 3) / 3 = 1 in y.
    CPlaceSplineShape open = Shape({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}, false, CPlaceSplinePoint::kModeAuto);
    UpdateHandles(open);
    EXPECT_EQ(open.m_points[0].inHandle, CVector3(-1, -1, -1)) << "the first in handle keeps its value";
    EXPECT_EQ(open.m_points[0].outHandle, CVector3(1, 0, 0));
    EXPECT_EQ(open.m_points[1].inHandle, CVector3(2, 0, 0));
    EXPECT_EQ(open.m_points[1].outHandle, CVector3(3, 1, 0));
    EXPECT_EQ(open.m_points[2].inHandle, CVector3(3, 3, 0)) << "the last segment wraps onto itself";
    EXPECT_EQ(open.m_points[2].outHandle, CVector3(3, 3, 0));

    // The same points closed gain the segment from point 2 back to point 0. Its handles are (0 +
    // 3) / 3 = 1 at point 0 and (2 * 3 + 0) / 3 = 2 at point 2, in x and y alike.
    CPlaceSplineShape closed = Shape({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}, true, CPlaceSplinePoint::kModeAuto);
    UpdateHandles(closed);
    EXPECT_EQ(closed.m_points[0].inHandle, CVector3(1, 1, 0)) << "placed from the last point";
    EXPECT_EQ(closed.m_points[2].outHandle, CVector3(2, 2, 0));

    // A single closed point is its own neighbour: (2 * 4 + 4) / 3 = 4, so both handles land on the
    // position.
    CPlaceSplineShape one = Shape({{4, 5, 6}}, true, CPlaceSplinePoint::kModeAuto);
    UpdateHandles(one);
    EXPECT_EQ(one.m_points[0].inHandle, CVector3(4, 5, 6));
    EXPECT_EQ(one.m_points[0].outHandle, CVector3(4, 5, 6));

    CPlaceSplineShape smooth = Shape({{1, 1, 1}}, false, 7);
    // The out mode stays 7, so this also shows that a smooth in mode alone causes the mirroring: 2
    // * 1 - 0 = 2, 2 * 1 - 3 = -1 and 2 * 1 - 1 = 1.
    smooth.m_points[0].inMode = CPlaceSplinePoint::kModeSmooth;
    smooth.m_points[0].inHandle = CVector3(0, 3, 1);
    UpdateHandles(smooth);
    EXPECT_EQ(smooth.m_points[0].outHandle, CVector3(2, -1, 1)) << "mode 2 mirrors the in handle";

    CPlaceSplineShape free = Shape({{1, 1, 1}}, false, 7);
    UpdateHandles(free);
    EXPECT_EQ(free.m_points[0].outHandle, CVector3(-1, -1, -1)) << "other modes keep their handles";
}

TEST(PlaceDocFileSplines, PointsChunkVersionsAndAppending)
{
    // Version 257 stores two floats for each vector, in the order in handle, out handle, position.
    // The point takes 6 * 4 + 2 * 4 = 32 bytes, and z must come back as 0. Both modes are 0, so
    // the handle update after the read leaves the stored handles as they are.
    const std::vector<uint8_t> flat = Build([](CArchive& ar) {
        ar.BeginChunk(0xCACA, 257);
        ar.WriteInt32(1);
        ar.WriteBool(false);
        ar.BeginChunk(0x100, 1);
        ar.EndChunk();
        for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
            ar.WriteFloat(v);
        ar.WriteInt32(0);
        ar.WriteInt32(0);
        ar.EndChunk();
    });
    // The shape starts closed and with a point of its own. The read must keep that point, add the
    // stored one behind it and take over the stored open state.
    CPlaceSplineShape shape = Shape({{9, 9, 9}}, true, 0);
    CMemoryFile file(flat.data(), int32_t(flat.size()));
    CArchive ar(file, false);
    Serialize(ar, shape);
    ASSERT_EQ(shape.m_points.size(), 2u) << "points are appended";
    EXPECT_EQ(shape.m_points[1].inHandle, CVector3(1, 2, 0));
    EXPECT_EQ(shape.m_points[1].outHandle, CVector3(3, 4, 0));
    EXPECT_EQ(shape.m_points[1].position, CVector3(5, 6, 0));
    EXPECT_FALSE(shape.m_closed);
}

TEST(PlaceDocFileSplines, OldPointsMoveIntoTheUnitSpace)
{
    CPlainPlaceDocument d;
    // The spline is never added to a layer, so the test owns it. Declared after the document, it
    // is destroyed before the document it was created for.
    std::unique_ptr<CPlaceSplineObject> spline(d.factory.CreateSplineObject(&d.doc));
    CPlaceRect& r = *spline->GetRect();
    r.position = CVector3(10, 20, 0);
    r.size = CVector3(100, 50, 1);
    r.zoom = CVector3(1, 1, 1);
    // The first point lies on the object's position and so maps to the anchor, 0.5. The second
    // lies half the size further, (50, 25), and maps to (50 + 50) / 100 = 1 and (25 + 25) / 50 =
    // 1.
    CPlaceSplineShape shape = Shape({{10, 20, 0}, {60, 45, 0}}, true, 0);
    ConvertToUnitSpace(shape, *spline);
    EXPECT_EQ(shape.m_points[0].position, CVector3(0.5f, 0.5f, 0));
    EXPECT_EQ(shape.m_points[1].position, CVector3(1.0f, 1.0f, 0));

    // The shape has been converted once already, so its second point is now (1, 1). What matters
    // here is a finite result: x becomes (1 - 10 + 0.5) / 1 = -8.5.
    r.size = CVector3(0, 0, 0);
    ConvertToUnitSpace(shape, *spline);
    EXPECT_TRUE(std::isfinite(shape.m_points[1].position.x)) << "a zero size divides by 1";
}

// --- transforms ---------------------------------------------------------------------------

TEST(PlaceDocFileTransforms, LocalParentAndWorld)
{
    CPlainPlaceDocument d;
    CPlaceLayer* layer = d.factory.CreateLayer(&d.doc);
    d.factory.AddLayer(&d.doc, layer);
    CPlaceGroupObject* group = d.factory.CreateGroupObject(&d.doc);
    d.factory.AddToLayer(layer, group);
    CPlacePointObject* child = d.factory.CreatePointObject(&d.doc);
    d.factory.AddToGroup(group, child);
    group->GetRect()->position = CVector3(100, 0, 0);
    child->GetRect()->position = CVector3(0, 10, 0);
    child->GetRect()->size = CVector3(20, 10, 0);

    const Engine::Geometry::CMatrix local = child->GetLocalTransform();
    EXPECT_EQ(local.m[2][2], 1.0f) << "a zero z scale still inverts";
    // The local transform applies size and anchor but not the position: (1 - 0.5) * 20 = 10 and (1
    // - 0.5) * 10 = 5. The child's y position of 10 first appears in the world transform below.
    EXPECT_EQ(local.TransformPoint(CVector3(1, 1, 0)), CVector3(10, 5, 0));

    EXPECT_EQ(child->GetWorldTransform().TransformPoint(CVector3(0, 0, 0)), CVector3(0, 10, 0))
        << "not following its parent";
    // Being in a group is not enough to move with it. With the flag set, the group's position is
    // added to the child's: 100 + 0 in x and 0 + 10 in y.
    child->SetFlag(CPlaceObject::kFlagFollowParent, true);
    EXPECT_EQ(child->GetWorldTransform().TransformPoint(CVector3(0, 0, 0)), CVector3(100, 10, 0));
}

// --- whole file ---------------------------------------------------------------------------

TEST(PlaceDocFileWhole, EndsExactlyWhereTheScenePartEnds)
{
    CPlainPlaceDocument d;
    Engine::ref_ptr<Engine::Scene::CScene> scene(new Engine::Scene::CScene);
    std::vector<uint8_t> bytes = Build([&](CArchive& ar) { WritePlaceFile(ar, d.doc, *scene); });
    // One byte more than was written. The parts themselves still read correctly, and the reader
    // must then notice that it stopped one byte before the end, which gives the two numbers in the
    // message.
    bytes.push_back(0);

    CPlainPlaceDocument e;
    Engine::ref_ptr<Engine::Scene::CScene> read(new Engine::Scene::CScene);
    CMemoryFile file(bytes.data(), int32_t(bytes.size()));
    CArchive ar(file, false);
    // The callback must not have run when the read fails, so a caller does not reset its state for
    // a file that was refused.
    bool reset = false;
    EXPECT_EQ(ThrownMessage([&] { ReadPlaceFile(ar, e.doc, *read, "x.place", [&] { reset = true; }); }),
              "Invalid or corrupted .place file 'x.place' (Position = " + std::to_string(bytes.size() - 1) +
                  ", Expected = " + std::to_string(bytes.size()) + ")");
    EXPECT_FALSE(reset);
    // The global that names the document being loaded must be cleared when the read is left by an
    // exception as well, or it would point to this test's document after its end.
    EXPECT_EQ(g_LoadingPlaceDoc, nullptr);
    Engine::Scene::ReleaseSceneGraph(scene.Get());
    Engine::Scene::ReleaseSceneGraph(read.Get());
}

namespace {

// The first occurrence of words (little-endian) in bytes, or npos.
size_t FindWords(const std::vector<uint8_t>& bytes, std::initializer_list<uint32_t> words)
{
    // The search goes byte by byte, because strings and single-byte fields can put a word at an
    // offset that is not a multiple of four. The word 77 is looked for as the bytes 77, 0, 0, 0.
    std::vector<uint8_t> pattern;
    for (uint32_t w : words)
        for (int b = 0; b < 4; ++b)
            pattern.push_back(uint8_t(w >> (8 * b)));
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    return at == bytes.end() ? std::string::npos : size_t(at - bytes.begin());
}

// Overwrites four bytes in place, lowest byte first, so the sizes stored in the surrounding chunks
// stay right. The caller must make sure that four bytes exist at the offset.
void SetWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word)
{
    for (int b = 0; b < 4; ++b)
        bytes[at + size_t(b)] = uint8_t(word >> (8 * b));
}

} // namespace

TEST(PlaceDocFileRoundTrip, RewritingMapsEveryLinkToTheObjectsNewIds)
{
    constexpr uint32_t kMarker = 0x5A5A5A5A; // the link's own first value, to find its body
    std::vector<uint8_t> bytes;
    {
        CPlainPlaceDocument d;
        CPlaceLayer* layer = d.factory.CreateLayer(&d.doc);
        d.factory.AddLayer(&d.doc, layer);
        CPlaceObject* a = d.factory.CreatePointObject(&d.doc);
        a->m_name = "a";
        d.factory.AddToLayer(layer, a);
        CPlaceObject* b = d.factory.CreatePointObject(&d.doc);
        b->m_name = "b";
        d.factory.AddToLayer(layer, b);
        d.doc.GetDescriptions().AddDeclaration("target", GetPropertyType<CPlaceLink>());
        CPlaceLink link;
        link.id = int32_t(kMarker);
        // Write IDs are handed out on request, so after the reset object a, asked for first, gets
        // 1. The search further down relies on that number.
        d.doc.ResetWriteIds();
        link.AddId(d.doc.GetWriteId(a));
        link.AddId(99); // names no object
        b->GetValues().Ensure<CPlaceLink>("target")->Set(link);
        bytes = WriteDocument(d.doc);
    }
    // Another writer's numbering: object a stored as 77, and the link with it.
    const size_t linkAt = FindWords(bytes, {kMarker, 2, 1, 99});
    ASSERT_NE(linkAt, std::string::npos);
    // The link's body is the marker, the count 2 and then the IDs 1 and 99, each of four bytes, so
    // the first ID is 8 bytes in.
    SetWord(bytes, linkAt + 8, 77);
    // The name is stored as a length byte and its characters, and the object's ID follows it, 2
    // bytes after the start of the match. Changing it to 77 together with the link keeps the file
    // consistent under numbers this writer would not have chosen.
    const std::vector<uint8_t> name{1, 'a'};
    auto nameAt = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(nameAt, bytes.end());
    SetWord(bytes, size_t(nameAt - bytes.begin()) + 2, 77);

    CPlainPlaceDocument read;
    ReadDocument(read.doc, bytes);
    read.doc.ResolveReferences();
    const std::vector<uint8_t> rewritten = WriteDocument(read.doc);
    // One ID is left, and it is 1: on rewriting a is numbered afresh, so neither the 77 from the
    // file nor the unknown 99 may appear.
    EXPECT_NE(FindWords(rewritten, {kMarker, 1, 1}), std::string::npos)
        << "the link names a by its new ID and drops the ID that named nothing";

    CPlainPlaceDocument again;
    ReadDocument(again.doc, rewritten);
    CPlaceObject* b = again.doc.GetLayer(0)->FindObject("b");
    ASSERT_NE(b, nullptr);
    const auto* value = b->GetValues().FindAs<CPlaceLink>("target");
    ASSERT_NE(value, nullptr);
    ASSERT_EQ(value->Get().ids.size(), 1u);
    // The ID is looked up while the IDs from the read are still known, so ResolveReferences is not
    // called on this document. Finding a through the link shows that the link and the object were
    // renumbered together.
    EXPECT_EQ(again.doc.FindObjectById(value->Get().ids[0]), again.doc.GetLayer(0)->FindObject("a"));
}

TEST(PlaceDocFileRoundTrip, DestroyedCamerasAndLayersLeaveNoReferenceBehind)
{
    // Each way a camera or a layer can go: what is written must read back.
    const struct
    {
        const char* what;
        std::function<void(CPlainPlaceDocument&, CPlaceLayer*, CPlaceCameraObject*)> destroy;
    } cases[] = {
        {"camera destroyed directly",
         [](CPlainPlaceDocument& d, CPlaceLayer*, CPlaceCameraObject* camera) { d.factory.DestroyObject(camera); }},
        {"camera's layer removed",
         [](CPlainPlaceDocument& d, CPlaceLayer*, CPlaceCameraObject*) { d.doc.RemoveLayer(0); }},
        {"listed layer destroyed by the factory",
         [](CPlainPlaceDocument& d, CPlaceLayer* listed, CPlaceCameraObject*) { d.factory.DestroyLayer(listed); }},
    };
    // Each case destroys something that the view or the camera's layer list refers to, without
    // clearing those references itself. An ID left behind would make the read fail, as the row
    // with a view camera of 6 does in the test of damaged documents.
    for (const auto& c : cases) {
        CPlainPlaceDocument d;
        CPlaceLayer* cameras = d.factory.CreateLayer(&d.doc);
        d.factory.AddLayer(&d.doc, cameras);
        CPlaceLayer* listed = d.factory.CreateLayer(&d.doc);
        d.factory.AddLayer(&d.doc, listed);
        CPlaceCameraObject* camera = d.factory.CreateCameraObject(&d.doc);
        d.factory.AddToLayer(cameras, camera);
        // The layer appears twice, so destroying it has to clear both entries and not just the
        // first one found. The camera's own layer is listed too, which matters when that layer is
        // removed with the camera in it.
        camera->m_layers = {listed, listed, cameras};
        d.doc.GetView().m_pCamera = camera;
        c.destroy(d, listed, camera);
        const std::vector<uint8_t> bytes = WriteDocument(d.doc);
        CPlainPlaceDocument read;
        // The helper returns this fixed text when the call throws nothing, so a failure shows the
        // actual message next to the name of the case.
        EXPECT_EQ(ThrownMessage([&] {
                      ReadDocument(read.doc, bytes);
                      read.doc.ResolveReferences();
                  }),
                  "(nothing thrown)")
            << c.what;
    }
}

TEST(PlaceDocFileEffects, TheLibraryMayGoBeforeItsDocument)
{
    // The parts are created separately because CPlainPlaceDocument fixes the order and destroys
    // its document before its effect library. The factory comes first so that it outlives the
    // document that uses it.
    CPlainPlaceFileFactory factory;
    auto effects = std::make_unique<CPlainLumoLibrary>();
    auto doc = std::make_unique<CPlaceDoc>(&factory, nullptr, effects.get());
    CPlaceLayer* layer = factory.CreateLayer(doc.get());
    factory.AddLayer(doc.get(), layer);
    CPlaceLumoObject* fx = factory.CreateLumoObject(doc.get());
    fx->SetEmitter(factory.CreateEmitter(effects->AddFile("game.elumo"), "spark"));
    factory.AddToLayer(layer, fx);
    // The library goes while the document and an object still refer to it. Both references must be
    // null afterwards, or destroying the document would touch freed memory.
    effects.reset();
    EXPECT_EQ(doc->GetEffectLibrary(), nullptr);
    EXPECT_EQ(fx->GetEmitter(), nullptr) << "the emitter went with its file";
    doc.reset(); // reads nothing of the library
}

TEST(PlaceDocFileWhole, ALayerOfManyObjectsIsReadWithoutSearch)
{
    // Each object read is added to its layer, which takes no object twice:
    // looked for in the list, 2,400 points searched 2,878,800 entries.
    // The layer keeps them in the order read, and going lets go of them
    // without searching either.
    std::vector<uint8_t> bytes;
    {
        // The source document lives in a block of its own, so the entries searched while it is
        // filled, written and destroyed are not part of the count taken below.
        CPlainPlaceDocument d;
        PlaceTest::AddPoints(d, 2400);
        bytes = WriteDocument(d.doc);
    }
    // The counter is shared by all layers and keeps running from test to test, so differences from
    // this value are compared instead of the counter itself.
    const uint64_t before = CPlaceLayer::GetObjectsSearched();
    {
        CPlainPlaceDocument e;
        ReadDocument(e.doc, bytes);
        EXPECT_EQ(CPlaceLayer::GetObjectsSearched() - before, 0u);
        ASSERT_EQ(e.doc.GetLayerCount(), 1);
        CPlaceLayer& layer = *e.doc.GetLayer(0);
        ASSERT_EQ(layer.m_objects.size(), 2400u);
        EXPECT_EQ(layer.m_objects[0]->m_name, "p0");
        EXPECT_EQ(layer.m_objects[2399]->m_name, "p2399");

        CPlaceObject* middle = layer.m_objects[1200];
        // With its layer pointer cleared, the object looks as if it belonged nowhere. Adding it
        // must still not enter it twice, and must not search the list to find that out, as the
        // total below shows.
        layer.m_objects[1200]->m_pLayer = nullptr; // as a host that lost track of it
        layer.AddObject(middle);
        EXPECT_EQ(layer.m_objects.size(), 2400u) << "an object already in the layer is added again";
        layer.RemoveObject(middle);
        layer.AddObject(middle);
        EXPECT_EQ(layer.m_objects.size(), 2400u);
        EXPECT_EQ(layer.m_objects.back(), middle);
        // The object is at index 1200, so a search from the front looks at 1201 entries before it
        // is found. Adding it again puts it at the end and adds nothing to the count.
        EXPECT_EQ(CPlaceLayer::GetObjectsSearched() - before, 1201u) << "the one removal";
    }
    // The document was destroyed at the end of the block above, and letting go of 2400 objects has
    // not raised the count.
    EXPECT_EQ(CPlaceLayer::GetObjectsSearched() - before, 1201u) << "the layer's release";
}
