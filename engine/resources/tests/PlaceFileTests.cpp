/*
 * Exercises place files from document to screen. A builder assembles a document and its scene in
 * memory and stores them as bytes, which a test may damage before saving them to a temporary
 * folder; the place file manager then loads them, binding sprites and effects. Results are read
 * from the wrapper objects, the sprite queue, the recording renderer, a log of fake effects, or
 * the reference counts left after unloading. The file manager's settings and the sprite graphics
 * are process-wide, so the fixture sets them up in a fixed order and restores the former settings
 * afterwards.
 */
#include "engine/resources/PlaceFile.h"

#include "engine/core/Archive.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemoryFile.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/detail/SpriteQueueStorage.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/resources/SprFileManager.h"
#include "engine/resources/SprFileWriter.h"
#include "engine/resources/tests/SprFileFixtures.h"
#include "engine/scene/EaseCurveList.h"
#include "engine/scene/LinearFloatCtrl.h"
#include "engine/scene/Scene.h"
#include "engine/scene/StepBoolCtrl.h"
#include "engine/scene/SubScene.h"
#include "engine/scene/Vector2Controller.h"
#include "engine/scene/tests/SceneFileForms.h"
#include "sdk/place/MeshModifiers.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RecordingRenderer.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;
using EngineTest::ThrownMessage;
using PlaceFile::CPlaceFile;

namespace {

// A scene document built through the document library's plain classes and
// written by its writer, as tools and the content generator write them.
struct SPlaceBuilder
{
    // Holds the document together with the factory that makes its objects and the sprite and
    // effect libraries these refer to, so objects got from the builder are used while it is alive.
    PlaceSDK::CPlainPlaceDocument d;
    // Written after the document by Store. It stays without members unless a test adds some.
    Scene::CSceneHolder scene;

    PlaceSDK::CPlaceLayer* Layer(const char* name)
    {
        PlaceSDK::CPlaceLayer* layer = d.factory.CreateLayer(&d.doc);
        layer->m_name = name;
        d.factory.AddLayer(&d.doc, layer);
        return layer;
    }
    // Static, because tests also use it for points, meshes and effects they make through the
    // factory themselves. Anchor, zoom and angle are left as the factory set them; a test that
    // needs others changes m_pRect afterwards.
    static void Place(PlaceSDK::CPlaceObject* object, const char* name, float x, float y, float w, float h)
    {
        object->m_name = name;
        object->m_pRect->position = Geometry::CVector3(x, y, 0);
        object->m_pRect->size = Geometry::CVector3(w, h, 0);
        object->m_color = CColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // A sprite object of gems.spr (no sprite: a kind-3 object).
    PlaceSDK::CPlaceSpriteObject* Sprite(const char* name, const char* sprite, float x, float y, float w, float h)
    {
        PlaceSDK::CPlaceSpriteObject* object = d.factory.CreateSpriteObject(&d.doc);
        Place(object, name, x, y, w, h);
        // Found before it is added, so that all sprites of one builder share a single library
        // entry for gems.spr. The damage test relies on this when it renames m_files[0] to
        // redirect its sprite.
        SprSDK::CSprSpriteFile* file = d.sprites.FindFile("spr/gems.spr");
        if (!file)
            file = d.sprites.AddFile("spr/gems.spr");
        SprSDK::CSprSprite* entry = nullptr;
        if (sprite) {
            // The name is not compared with the real gems.spr, so a test can store a reference to
            // a sprite that the file lacks, such as "gem_gone".
            entry = file->FindSprite(sprite);
            if (!entry)
                entry = file->AddSprite(sprite);
        }
        // A null entry is passed on as it is and gives a sprite object without a sprite.
        object->SetSprite(entry);
        return object;
    }
    PlaceSDK::CPlaceGroupObject* Group(const char* name, float x, float y)
    {
        PlaceSDK::CPlaceGroupObject* group = d.factory.CreateGroupObject(&d.doc);
        Place(group, name, x, y, 0, 0);
        return group;
    }
    std::vector<uint8_t> Store()
    {
        CMemoryFile file;
        {
            // The archive lives in its own block so that it has ended before the buffer is copied;
            // bytes it might still hold would otherwise be missing from the result.
            CArchive ar(file, true);
            PlaceSDK::WritePlaceFile(ar, d.doc, *scene);
        }
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
    }
};

// A loose data folder with gems.spr ("gem_red": four 32 x 32 frames,
// "gem_blue": one 16 x 8 frame) over a recording renderer with the sprite
// queue and the three managers.
class PlaceFileTest : public ::testing::Test
{
protected:
    // The order matters: the loose folder has to be in force before anything is loaded by relative
    // path, the renderer has to exist before the sprite buffer and queue, and the managers are
    // installed on its graphics last. An ASSERT that fails here keeps the test body from running,
    // but TearDown still runs.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name make the folder unique, so tests do not find each other's files.
        m_folder = std::filesystem::path(::testing::TempDir()) /
            (std::string("placefiles_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::create_directories(m_folder / "spr");
        std::filesystem::create_directories(m_folder / "ui");
        CFileManager& files = CFileManager::GetInstance();
        // Read before the two setters below change them; TearDown puts these values back.
        m_oldLoose = files.AreLooseFilesAllowed();
        m_oldBase = files.GetBaseFolder();
        files.SetLooseFilesAllowed(true);
        files.SetBaseFolder(m_folder.string().c_str());
        ASSERT_TRUE(renderer.Create());
        SetSpriteGraphics(&graphics());
        ASSERT_TRUE(InitSpriteVertexBuffer());
        ASSERT_TRUE(InitSpriteQueue());
        InstallSprFileManager(graphics());
        InstallPlaceFileManager(graphics());
        CSprFileWriter spr;
        spr.AddSprite("gem_red", Testing::WalkFrames());
        spr.AddSprite("gem_blue", {Testing::SolidImage(16, 8, 0x0000FFFF)});
        // Saved under the full path, but place files name it "spr/gems.spr", which resolves
        // against the base folder set above.
        ASSERT_TRUE(spr.Save((m_folder / "spr/gems.spr").string().c_str()));
    }
    void TearDown() override
    {
        // The managers go first, and the resources they hold with them, while the queue and the
        // renderer still exist.
        graphics().DropResourceManagers();
        DoneSpriteQueue();
        CFileManager& files = CFileManager::GetInstance();
        files.SetLooseFilesAllowed(m_oldLoose);
        files.SetBaseFolder(m_oldBase);
        // With an error code remove_all does not throw, so a file that cannot be deleted does not
        // fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    Testing::CRecordingGraphics& graphics() { return renderer.graphics; }
    CPlaceFileManager& places() { return *graphics().GetPlaceFileManager(); }
    // The name is relative to the test folder, whose "spr" and "ui" subfolders SetUp has made; a
    // file in another subfolder would not open.
    void Save(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(m_folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Delayed: the sprites bind without textures, which this renderer
    // cannot make.
    ref_ptr<CPlaceFile> Load(const char* name) { return places().LoadPlaceFile(name, true); }
    // Loads a place file, takes the step controller `find` reaches in it (an
    // ease curve), and unloads the file: the curve goes with it, no list
    // left linked to it. Under the leak checker a graph left linked fails
    // the program.
    void ExpectTheCurveGoesWithTheFile(const char* name,
                                       const std::function<ref_ptr<Scene::CController>(CPlaceFile&)>& find)
    {
        // Declared outside the block to outlive the file: this one reference keeps the curve
        // readable after the unload, when its links are counted.
        ref_ptr<Scene::CController> curve;
        {
            // Declared before the file reference, so it is destroyed after it. The reference is
            // dropped first, then the local manager gives back its load, which is the last one and
            // unloads the file.
            CPlaceFileLocalManager local(&graphics());
            ref_ptr<CPlaceFile> file = local.LoadPlaceFile(name);
            ASSERT_TRUE(file.IsValid());
            curve = find(*file);
            // Also catches a `find` that came back empty because a step of its walk through the
            // scene failed.
            ASSERT_TRUE(dynamic_ref_cast<Scene::CStepBoolCtrl>(curve).IsValid());
            // Shows that the curve had links while loaded. Without this check the zero counts
            // below would also pass for a curve that never had any.
            EXPECT_GT(curve->GetReferenceCount(), 0);
        }
        EXPECT_EQ(places().GetObjectCount(), 0);
        // Both directions are checked: references are what the curve holds, dependents are what
        // holds the curve. One of them left over means that a cycle was cut on one side alone.
        EXPECT_EQ(curve->GetReferenceCount(), 0) << "the curve still holds its lists";
        EXPECT_EQ(curve->GetDependentCount(), 0) << "a list still holds the curve";
    }

    Testing::SRendererFixture renderer;

private:
    std::filesystem::path m_folder;
    bool m_oldLoose = false;
    CString m_oldBase;
};

// --- geometry of placed objects ------------------------------------------------------------------

TEST(PlaceObjectGeometry, AnchoredEdgesAndWholePixels)
{
    // One row per rectangle: position, width and anchor go in, and the float edges and whole-pixel
    // values are expected back.
    struct SCase
    {
        float x, width, anchor;
        float left, right, centreF;
        int pixelLeft, pixelWidth, pixelRight, centre;
    };
    // The left edge is x - width * anchor. In the first row that is 10.5 - 3 * 0.5 = 9, the right
    // edge is 9 + 3 = 12, and the pixel centre is 9 + 3 / 2 = 10 in integers, while the float
    // centre stays 10.5. The third row has anchor 1, so x is the right edge: 7 - 4 = 3.
    const SCase cases[] = {
        {10.5f, 3.0f, 0.5f, 9.0f, 12.0f, 10.5f, 9, 3, 12, 10},
        {0.0f, 5.0f, 0.0f, 0.0f, 5.0f, 2.5f, 0, 5, 5, 2}, // 5 / 2 truncates
        {7.0f, 4.0f, 1.0f, 3.0f, 7.0f, 5.0f, 3, 4, 7, 5},
        {-0.5f, 0.0f, 0.0f, -0.5f, -0.5f, -0.5f, 0, 0, 0, 0}, // -0.5 rounds to 0
        {-0.6f, 0.0f, 0.0f, -0.6f, -0.6f, -0.6f, -1, 0, -1, -1},
        {-3.0f, 3.0f, 0.0f, -3.0f, 0.0f, -1.5f, -3, 3, 0, -2}, // -3 + 3 / 2: toward zero
    };
    PlaceSDK::CPlainPlaceDocument d;
    PlaceSDK::CPlaceObject* doc = d.factory.CreatePointObject(&d.doc);
    d.factory.AddToLayer(d.factory.CreateLayer(&d.doc), doc);
    d.doc.AddLayer(doc->GetLayer());
    // The wrapper keeps no copy of the rectangle, so one object serves all rows while the loop
    // changes the document underneath it.
    PlaceFile::CPlaceObject object(nullptr, doc);
    for (const SCase& c : cases) {
        // The width comes from the size times the zoom.
        doc->m_pRect->position = Geometry::CVector3(c.x, 20.0f, 0);
        // Half the width times a zoom of 2 gives the row's width: 1.5 * 2 = 3 in the first row.
        // Code that ignored the zoom would be off by half.
        doc->m_pRect->size = Geometry::CVector3(c.width / 2, 8.0f, 0);
        // The height is 8 * 0.5 = 4 in all rows, so the vertical results stay the same throughout.
        doc->m_pRect->zoom = Geometry::CVector3(2.0f, 0.5f, 0);
        doc->m_pRect->anchor = Geometry::CVector3(c.anchor, 0.25f, 0);
        EXPECT_FLOAT_EQ(object.GetScaledWidth(), c.width) << c.x;
        EXPECT_FLOAT_EQ(object.GetLeft(), c.left) << c.x;
        EXPECT_FLOAT_EQ(object.GetRight(), c.right) << c.x;
        EXPECT_FLOAT_EQ(object.GetCenterXF(), c.centreF) << c.x;
        EXPECT_EQ(object.GetPixelLeft(), c.pixelLeft) << c.x;
        EXPECT_EQ(object.GetPixelWidth(), c.pixelWidth) << c.x;
        EXPECT_EQ(object.GetPixelRight(), c.pixelRight) << c.x;
        EXPECT_EQ(object.GetCenterX(), c.centre) << c.x;
        // y: height 4, anchor 0.25 → top 19, bottom 23.
        EXPECT_FLOAT_EQ(object.GetTop(), 19.0f);
        EXPECT_FLOAT_EQ(object.GetBottom(), 23.0f);
        EXPECT_EQ(object.GetPixelRect(), Geometry::CRect(c.pixelLeft, 19, c.pixelRight, 23));
        // The vertical pixel centre is 19 + 4 / 2 = 21.
        EXPECT_EQ(object.GetCenter(), Geometry::CPoint(c.centre, 21));
    }
    // Values beyond the pixel range clamp instead of overflowing.
    doc->m_pRect->position = Geometry::CVector3(1e30f, std::nanf(""), 0);
    // Converting a float that does not fit, or a NaN, to int is undefined in C++, so the range has
    // to be checked before the conversion. Too large a value gives the largest int, and NaN gives
    // 0.
    EXPECT_EQ(object.GetPixelLeft(), INT32_MAX);
    EXPECT_EQ(object.GetPixelTop(), 0);
}

TEST(PlaceObjectGeometry, AngleAndColourGoToTheDocumentObject)
{
    PlaceSDK::CPlainPlaceDocument d;
    PlaceSDK::CPlaceObject* doc = d.factory.CreateSpriteObject(&d.doc);
    d.factory.AddToLayer(d.factory.CreateLayer(&d.doc), doc);
    d.doc.AddLayer(doc->GetLayer());
    PlaceFile::CPlaceSpriteObject object(nullptr, doc);
    EXPECT_EQ(object.GetAngle(), 0.0f);
    object.SetAngle(1.25f);
    // The angle is written through to the document's rectangle, where drawing and saving find it.
    EXPECT_EQ(doc->m_pRect->angle, 1.25f);
    EXPECT_EQ(object.GetAngle(), 1.25f);
    // The packed colour has alpha in the top byte, then blue, green, and red in the lowest. So
    // 0x80FF0000 is pure blue, with an alpha of 128 / 255 = 0.50196.
    object.SetColor(0x80FF0000);
    EXPECT_FLOAT_EQ(doc->m_color.r, 0.0f);
    EXPECT_FLOAT_EQ(doc->m_color.g, 0.0f);
    EXPECT_FLOAT_EQ(doc->m_color.b, 1.0f);
    EXPECT_NEAR(doc->m_color.a, 0.50196f, 1e-5);
}

// --- loading ---------------------------------------------------------------------------------------

TEST_F(PlaceFileTest, LayersAndObjectsAreFoundByNameIgnoringCase)
{
    // Three layers, the middle one without a name, and a nameless object beside "Button": the
    // nameless ones are there for the lookups with null and "".
    SPlaceBuilder b;
    PlaceSDK::CPlaceLayer* ui = b.Layer("ui");
    b.d.factory.AddToLayer(ui, b.Sprite("Button", "gem_red", 10, 10, 32, 32));
    b.d.factory.AddToLayer(ui, b.Sprite("", nullptr, 0, 0, 1, 1));
    b.Layer("");
    b.Layer("Top");
    Save("ui/a.place", b.Store());
    ref_ptr<CPlaceFile> file = Load("ui/a.place");

    EXPECT_EQ(file->GetLayerCount(), 3);
    PlaceFile::CPlaceLayer* layer = file->FindLayer("UI");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer, file->GetLayerAt(0));
    EXPECT_EQ(file->FindLayer("top"), file->GetLayerAt(2));
    // As with map layers, null reaches the layer with the empty name. The objects below follow the
    // same rule, where "" finds nothing.
    EXPECT_EQ(file->FindLayer(nullptr), file->GetLayerAt(1));
    EXPECT_EQ(file->FindLayer("x"), nullptr);
    EXPECT_EQ(ThrownMessage([&] { file->GetLayer("x"); }), "Can't find layer 'x' in place file 'ui/a.place'");

    EXPECT_EQ(layer->GetObjectCount(), 2);
    PlaceFile::CPlaceObject* button = layer->FindObject("button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, layer->GetObjectAt(0));
    EXPECT_EQ(button->GetName(), "Button");
    EXPECT_EQ(layer->FindObject(""), nullptr);
    EXPECT_EQ(layer->FindObject(nullptr), layer->GetObjectAt(1));
    // The message shows the layer's stored name, not the spelling used to look it up.
    EXPECT_EQ(ThrownMessage([&] { layer->GetObject("x"); }), "Can't find object 'x' in place layer 'ui'");

    // The same object comes back, not a new wrapper, so the pointers compare equal.
    EXPECT_EQ(button->AsSpriteObject(), button);
    EXPECT_EQ(layer->GetObjectAt(1)->AsSpriteObject(), nullptr); // a sprite object without a sprite
    // AsSpriteObject answers null for an object of the wrong kind; GetSpriteObject is the form for
    // callers that cannot go on without a sprite and throws instead.
    EXPECT_EQ(ThrownMessage([&] { layer->GetObjectAt(1)->GetSpriteObject(); }),
              "Incompatible region type in '', SpriteObject requested");
}

TEST_F(PlaceFileTest, DrawnSpriteObjectsGetPrivateInstancesAtTheirFrame)
{
    SPlaceBuilder b;
    PlaceSDK::CPlaceLayer* layer = b.Layer("main");
    PlaceSDK::CPlaceSpriteObject* a = b.Sprite("a", "gem_red", 0, 0, 32, 32);
    a->m_frame = 2;
    PlaceSDK::CPlaceSpriteObject* c = b.Sprite("c", "gem_red", 0, 0, 32, 32);
    c->m_frame = 9; // beyond the last of four frames
    PlaceSDK::CPlaceGroupObject* group = b.Group("g", 0, 0);
    b.d.factory.AddToLayer(layer, a);
    b.d.factory.AddToLayer(layer, group);
    // In the group and not in the layer, so the binding has to descend into groups to reach it.
    b.d.factory.AddToGroup(group, c);
    b.d.factory.AddToLayer(layer, b.Sprite("lost", "gem_gone", 0, 0, 8, 8)); // not in gems.spr
    Save("ui/a.place", b.Store());
    ref_ptr<CPlaceFile> file = Load("ui/a.place");
    // A sprite that its library lacks does not keep the file from being bound; its object simply
    // has no instance, as the last check shows.
    EXPECT_TRUE(file->IsBound());

    PlaceFile::CPlaceLayer& main = *file->GetLayer("main");
    PlaceFile::CPlaceSpriteObject* sa = main.GetObject("a")->GetSpriteObject();
    // The child is reached through the document: the group's document object lists its children,
    // and Of leads from a document object back to its wrapper. at() throws if the group came back
    // empty.
    auto* sc = static_cast<PlaceFile::CPlaceSpriteObject*>(PlaceFile::CPlaceObject::Of(
        static_cast<PlaceSDK::CPlaceGroupObject*>(main.GetObject("g")->GetDocObject())->GetChildren().at(0)));
    ASSERT_NE(sa->GetAnimSprite(), nullptr);
    ASSERT_NE(sc->GetAnimSprite(), nullptr);
    // Both objects show gem_red, yet each has an instance of its own. With a shared one, as map
    // cells have, setting the frame of one object would change the other.
    EXPECT_NE(sa->GetAnimSprite(), sc->GetAnimSprite());
    EXPECT_STREQ(sa->GetAnimSprite()->GetName(), "gem_red");
    EXPECT_EQ(sa->GetAnimSprite()->drawState.frame, 2);
    // Frame 9 is clamped to the last of four, index 3.
    EXPECT_EQ(sc->GetAnimSprite()->drawState.frame, 3);
    // The document reads and sets its frame through the instance.
    sa->SetFrame(1);
    EXPECT_EQ(sa->GetDocSprite()->GetFrame(), 1);
    sa->GetDocSprite()->SetFrame(0);
    EXPECT_EQ(sa->GetAnimSprite()->drawState.frame, 0);
    EXPECT_EQ(main.GetObject("lost")->GetSpriteObject()->GetAnimSprite(), nullptr);
}

TEST_F(PlaceFileTest, DamagedAndMissingFilesLeaveTheManagerUnchanged)
{
    SPlaceBuilder good;
    good.d.factory.AddToLayer(good.Layer("ui"), good.Sprite("s", "gem_red", 0, 0, 8, 8));
    const std::vector<uint8_t> bytes = good.Store();
    std::vector<uint8_t> longer = bytes;
    // One byte too many: all of the document can be read, and the error comes from the check that
    // reading ended at the end of the file.
    longer.push_back(0);
    Save("ui/long.place", longer);
    // One byte too few makes the read itself run out, so this case fails with the archive's
    // message and not the manager's.
    Save("ui/short.place", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    SPlaceBuilder lost;
    lost.d.factory.AddToLayer(lost.Layer("ui"), lost.Sprite("s", "gem_red", 0, 0, 8, 8));
    // Redirects the library entry after the sprite was added, so the document is sound and the
    // load fails later, when it opens the sprite file.
    lost.d.sprites.m_files[0]->m_path = "spr/none.spr";
    Save("ui/lost.place", lost.Store());

    const std::string size = std::to_string(longer.size());
    // Reading stops before the extra byte, so the reported position is one less than the size.
    const std::string position = std::to_string(longer.size() - 1);
    struct SCase
    {
        const char* path;
        std::string message; // a prefix
    };
    const SCase cases[] = {
        {"ui/long.place",
         "Invalid or corrupted .place file 'ui/long.place' (Position = " + position + ", Expected = " + size + ")"},
        {"ui/short.place", "Archive serialization error: Cannot read"},
        {"ui/none.place", "Unable to open .place file 'ui/none.place'"},
        {"ui/lost.place", "Unable to open .spr file 'spr/none.spr'"},
    };
    for (const SCase& c : cases) {
        // The second attempt must fail with the same message; an entry left by the first would be
        // returned as if it had loaded.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::string message = ThrownMessage([&] { Load(c.path); });
            // rfind with start 0 can match at the beginning alone, so this tests for a prefix. The
            // archive's message goes on after the part given here.
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.path << ": " << message;
        }
        EXPECT_EQ(places().GetObjectCount(), 0) << c.path;
        // This global points at the document being read. Left set after an exception, it would
        // point at one that no longer exists.
        EXPECT_EQ(PlaceSDK::g_LoadingPlaceDoc, nullptr) << c.path;
    }
    // A load that fails late may already have taken sprite files; those loads have to be given
    // back as well.
    EXPECT_EQ(graphics().GetSprFileManager()->GetObjectCount(), 0);
}

TEST_F(PlaceFileTest, ADamagedScenePartClearsTheLoadingDocument)
{
    SPlaceBuilder b;
    // A layer and no objects, so nothing but the scene part can fail.
    b.Layer("ui");
    std::vector<uint8_t> bytes = b.Store();
    // The scene chunk id is the last chunk header's first word: its
    // first byte spoiled.
    const uint8_t scene[4] = {0x53, 0x43, 0x45, 0x4E};
    // The search takes the first match, so it relies on the document in front of the scene not
    // containing the same four bytes.
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(scene), std::end(scene));
    ASSERT_NE(at, bytes.end());
    *at = 'X';
    Save("ui/scene.place", bytes);
    // The text is not fixed here, just that something was thrown: ThrownMessage returns "(nothing
    // thrown)" when the call succeeds.
    EXPECT_NE(ThrownMessage([&] { Load("ui/scene.place"); }), "(nothing thrown)");
    EXPECT_EQ(PlaceSDK::g_LoadingPlaceDoc, nullptr);
    EXPECT_EQ(places().GetObjectCount(), 0);
}

TEST_F(PlaceFileTest, LoadsAreSharedAndGivenBackByTheLocalManager)
{
    SPlaceBuilder b;
    b.d.factory.AddToLayer(b.Layer("ui"), b.Sprite("s", "gem_red", 0, 0, 8, 8));
    Save("ui/a.place", b.Store());
    {
        CPlaceFileLocalManager local(&graphics());
        // Declared after the local manager and so released before it, which leaves the manager's
        // two loads as the last hold on the file.
        ref_ptr<CPlaceFile> first = local.LoadPlaceFile("ui/a.place");
        // The backslash is normalised, so both spellings share one entry, and the load count rises
        // to 2.
        EXPECT_EQ(local.LoadPlaceFile("ui\\a.place"), first);
        EXPECT_EQ(places().GetLoadCount("ui/a.place"), 2);
        EXPECT_EQ(first->GetPath(), "ui/a.place");
        // Passed on to the sprite files that the loaded place files use, which is why the check
        // looks at gems.spr in the other manager.
        local.SetSpritesBuffered(true);
        EXPECT_TRUE(graphics().GetSprFileManager()->FindObject("spr/gems.spr")->IsBuffered());
    }
    EXPECT_EQ(places().GetObjectCount(), 0);
    // The place file held the load of gems.spr, so its unloading empties the sprite manager too.
    EXPECT_EQ(graphics().GetSprFileManager()->GetObjectCount(), 0);
}

TEST_F(PlaceFileTest, UnloadingFreesTheSceneGraphWhoseLinksHoldBothWays)
{
    // A controller eased by a step controller: the eased curve, with its own
    // ease and multiplier lists, is linked both ways with the lists around
    // it. Under the leak checker a graph left linked fails the program.
    SPlaceBuilder b;
    b.Layer("ui");
    ref_ptr<Scene::CSubScene> sub(new Scene::CSubScene);
    ref_ptr<Scene::CLinearFloatCtrl> eased(new Scene::CLinearFloatCtrl);
    eased->SetValue(2.0, Reflection::CValue(10.0f), 1);
    // A step controller is used because ExpectTheCurveGoesWithTheFile recognises the curve by that
    // type, which the eased linear controller does not have.
    eased->AddEaseCurve(ref_ptr<Scene::CController>(new Scene::CStepBoolCtrl));
    sub->AddMember(eased);
    b.scene->AddMember(sub);
    Save("ui/eased.place", b.Store());

    // Walks down in the order the scene was built: sub-scene, controller, ease list, curve. A cast
    // that fails leaves the result null, which the helper reports.
    ExpectTheCurveGoesWithTheFile("ui/eased.place", [](CPlaceFile& file) {
        ref_ptr<Scene::CController> curve;
        if (auto loadedSub = dynamic_ref_cast<Scene::CSubScene>(file.GetScene()->GetMember(0)))
            if (auto loaded = dynamic_ref_cast<Scene::CStdController>(loadedSub->GetMember(0)))
                curve = loaded->GetEaseList()->GetCurve(0);
        return curve;
    });
}

TEST_F(PlaceFileTest, UnloadingFreesACurveInTheEaseListOfAMembersPropertyController)
{
    // One level deeper: the step controller eases a controller of a property
    // of a member (the angle of a placed point, a component of a vector
    // controller). Dropping the scene's owner first releases the member,
    // which lets go of its property controllers before anything walks down
    // to the curve; the curve and its lists, linked both ways, stay behind.
    // Under the leak checker that fails the program.
    struct SCase
    {
        const char* member;
        const char* property;
    };
    // Two kinds of member, since the way down to a property controller may differ: one belongs to
    // a placed object, the other is itself a controller.
    for (const SCase c : {SCase{"point", "Angle"}, SCase{"vector", "X"}}) {
        SCOPED_TRACE(c.member);
        SPlaceBuilder b;
        PlaceSDK::CPlaceLayer* layer = b.Layer("ui");
        ref_ptr<Scene::CAnimatable> member;
        if (std::string(c.member) == "point") {
            PlaceSDK::CPlacePointObject* point = b.d.factory.CreatePointObject(&b.d.doc);
            SPlaceBuilder::Place(point, "p", 4, 4, 0, 0);
            // The point has to be in the document, because its animatable is stored with a
            // reference to the placed object and looks that up when loaded.
            b.d.factory.AddToLayer(layer, point);
            member = point->CreateAnimatable();
        } else {
            member = ref_ptr<Scene::CAnimatable>(new Scene::CVector2Controller);
        }
        ASSERT_TRUE(member.IsValid());
        // The index is found by name once and used again on the loaded member below; both are of
        // the same class, so the slot is the same.
        const int property = member->IndexOfSubAnimName(c.property, true);
        ASSERT_GE(property, 0);
        ref_ptr<Scene::CLinearFloatCtrl> eased(new Scene::CLinearFloatCtrl);
        eased->SetValue(2.0, Reflection::CValue(10.0f), 1);
        eased->AddEaseCurve(ref_ptr<Scene::CController>(new Scene::CStepBoolCtrl));
        // Puts the eased controller in the property's slot. From here on the member is what leads
        // to the curve.
        member->ReplaceController(property, eased);
        ref_ptr<Scene::CSubScene> sub(new Scene::CSubScene);
        sub->AddMember(member);
        b.scene->AddMember(sub);
        // Both turns use the same name. That works because the helper has unloaded the first file,
        // so the second load reads the new bytes.
        Save("ui/deeper.place", b.Store());

        // One step more than in the test before: from the member to the controller in its property
        // slot, then to the ease list.
        ExpectTheCurveGoesWithTheFile("ui/deeper.place", [property](CPlaceFile& file) {
            ref_ptr<Scene::CController> curve;
            if (auto loadedSub = dynamic_ref_cast<Scene::CSubScene>(file.GetScene()->GetMember(0)))
                if (Scene::CAnimatable::AnimatablePtr loadedMember = loadedSub->GetMember(0))
                    if (auto loaded = dynamic_ref_cast<Scene::CStdController>(loadedMember->GetController(property)))
                        curve = loaded->GetEaseList()->GetCurve(0);
            return curve;
        });
    }
}

TEST_F(PlaceFileTest, UnloadingFreesAMorphTargetsRecordThatALaterRecordReplaced)
{
    // A morph modifier's list names its one target twice: the first record
    // (its weight eased by a step controller) stays linked to the modifier,
    // but the target holds the second, and no sub-anim leads to the first
    // any more. Released only when the modifier unlinked it, it let go of
    // its weight controller before anything reached that one's curve.
    SPlaceBuilder b;
    PlaceSDK::CPlaceMeshObject* mesh = b.d.factory.CreateMeshObject(&b.d.doc);
    SPlaceBuilder::Place(mesh, "mesh", 0, 0, 8, 8);
    b.d.factory.AddToLayer(b.Layer("ui"), mesh);
    auto* morph = new PlaceSDK::CPlaceMeshMorphModifier(mesh);
    b.d.factory.AddMeshModifier(mesh, morph);
    // Makes m_targets[0], the one target that both records will name.
    morph->AddTarget();
    // The animatables are made from the top down: the mesh, then its modifier, then the target
    // whose weight gets the eased controller.
    ref_ptr<Scene::CAnimatable> meshAnimatable = mesh->CreateAnimatable();
    morph->RebuildAnimatable();
    morph->m_targets[0]->RebuildAnimatable();
    Scene::CAnimatable::AnimatablePtr target = morph->m_targets[0]->GetAnimatable();
    ASSERT_TRUE(target.IsValid());
    const int weight = target->IndexOfSubAnimName("Weight", true);
    ASSERT_GE(weight, 0);
    ref_ptr<Scene::CLinearFloatCtrl> eased(new Scene::CLinearFloatCtrl);
    eased->SetValue(2.0, Reflection::CValue(10.0f), 1);
    eased->AddEaseCurve(ref_ptr<Scene::CController>(new Scene::CStepBoolCtrl));
    target->ReplaceController(weight, eased);
    ref_ptr<Scene::CSubScene> sub(new Scene::CSubScene);
    sub->AddMember(meshAnimatable);
    b.scene->AddMember(sub);
    // The writer stores one record for the target, so the second one is added to the finished
    // bytes by hand.
    std::vector<uint8_t> bytes = b.Store();
    // {count 1, index 0, record} becomes {count 2, index 0, record, index 0,
    // a record of its own}.
    const char* const kTarget = "CAniMeshMorphModifierTarget";
    const auto [start, end] = SceneForms::FindRecord(bytes, kTarget, 1);
    // An empty range means that the record was not found, and the offsets below would be
    // meaningless.
    ASSERT_NE(start, end);
    // The two 32-bit words before the record are the count and the index, so the count begins 8
    // bytes before it. That it reads 1 also shows its upper bytes are zero, so setting the low
    // byte to 2 makes the whole word 2.
    ASSERT_EQ(SceneForms::U32At(bytes, start - 8), 1u);
    bytes[start - 8] = 2;
    // Index 0 names the same target again. The record has an ID of its own, 90000, and no
    // contents, so it brings no weight controller and cannot be mistaken for the first.
    const std::vector<uint8_t> second =
        SceneForms::SRaw().U32(0).Str(kTarget).U32(90000).EmptyAnimatable(kTarget).bytes;
    // Inserted directly behind the first record, so it is read second and takes the first one's
    // place in the target.
    bytes.insert(bytes.begin() + long(end), second.begin(), second.end());
    Save("ui/morph.place", bytes);

    ExpectTheCurveGoesWithTheFile("ui/morph.place", [weight](CPlaceFile& file) {
        ref_ptr<Scene::CController> curve;
        auto* loadedMesh =
            static_cast<PlaceSDK::CPlaceMeshObject*>(file.GetLayer("ui")->GetObject("mesh")->GetDocObject());
        Scene::CAnimatable::AnimatablePtr morphAnimatable = loadedMesh->m_modifiers[0]->GetAnimatable();
        if (!morphAnimatable.IsValid())
            return curve;
        EXPECT_EQ(morphAnimatable->GetReferenceCount(), 2) << "the modifier links both records";
        // The record the modifier links and no slot holds.
        Scene::CAnimatable::AnimatablePtr inSlot = morphAnimatable->GetSubAnim(0);
        for (int i = 0; i < morphAnimatable->GetReferenceCount(); ++i) {
            auto first = dynamic_ref_cast<Scene::CAnimatable>(morphAnimatable->GetReference(i));
            // Comparing with the record in the slot tells the two apart; the class is the same for
            // both.
            if (first.IsValid() && first.Get() != inSlot.Get())
                if (auto linear = dynamic_ref_cast<Scene::CStdController>(first->GetController(weight)))
                    curve = linear->GetEaseList()->GetCurve(0);
        }
        return curve;
    });
}

TEST_F(PlaceFileTest, AFailedLoadFreesTheAnimatedObjectWhoseRecordFailed)
{
    // A version-260 scene part, whose animated place objects enter the
    // object map only in newer forms: a mesh's record names a place object
    // the document lacks. The mesh had linked its modifier list already,
    // and the release of the failed read, which finds the objects of the
    // map, left the two holding each other.
    SPlaceBuilder b;
    b.Layer("ui");
    // The stored file supplies a valid document; its scene part is cut off below and replaced by a
    // hand-written one.
    std::vector<uint8_t> bytes = b.Store();
    const uint8_t scene[4] = {0x53, 0x43, 0x45, 0x4E};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(scene), std::end(scene));
    ASSERT_NE(at, bytes.end());
    bytes.erase(at, bytes.end());
    // The ID counter belongs to the whole process, so it is saved here and put back at the end.
    const uint32_t counter = Scene::CAnimatable::GetObjectCounter();
    const uint32_t next = counter + 0x10000000; // above every ID of this process
    const char* const kSubScene = SceneForms::kSubSceneClass;
    constexpr uint32_t kTargetChunk = 0x4545; // an animated place object's place-object ID
    // Followed in the record by an object ID that no placed object has, which is what makes the
    // read fail.
    SceneForms::SRaw part;
    // The head carries the version and the first ID, then come one sub-scene with ID next + 1 and,
    // inside it, one mesh animatable with ID next + 2. The failing word, 0x7FFF, is the last thing
    // written, so everything before it has been read by the time the exception comes.
    part.SceneHead(260, next).U32(1).Str(kSubScene).U32(next + 1).EmptyAnimatable(kSubScene);
    part.Chunk(Scene::kSubSceneChunkId, 262).Str("S").U32(1).U32(0).U32(0).U32(1);
    part.Str("CAniMeshObject").U32(next + 2).Chunk(kTargetChunk, 257).U32(0x7FFF);
    bytes.insert(bytes.end(), part.bytes.begin(), part.bytes.end());
    Save("ui/failed.place", bytes);

    EXPECT_NE(ThrownMessage([&] { Load("ui/failed.place"); }).find("Can't find object by ID"), std::string::npos);
    EXPECT_EQ(places().GetObjectCount(), 0);
    // The IDs in the file start at `next`, above those in use before. A live object with such an
    // ID can only come from this load and would be one that the failed read did not free.
    EXPECT_LT(Scene::CAnimatable::GetHighestLiveObjectId(nullptr), next) << "an object of the failed read is alive";
    // Undoes the jump in IDs, so tests that run later go on numbering from where this one began.
    Scene::CAnimatable::SetObjectCounter(counter);
}

TEST_F(PlaceFileTest, CustomPropertiesAreReadByName)
{
    SPlaceBuilder b;
    // The document declares names and types; the values belong to the single object. Seven names
    // are declared, and six get a value below.
    PlaceSDK::CCustomDocProperty& declared = b.d.doc.m_descriptions;
    declared.AddDeclaration("count", PlaceSDK::GetPropertyType<int32_t>());
    declared.AddDeclaration("speed", PlaceSDK::GetPropertyType<float>());
    declared.AddDeclaration("label", PlaceSDK::GetPropertyType<CString>());
    declared.AddDeclaration("on", PlaceSDK::GetPropertyType<bool>());
    declared.AddDeclaration("mode", PlaceSDK::GetPropertyType<PlaceSDK::CPlaceEnum>());
    declared.AddDeclaration("bits", PlaceSDK::GetPropertyType<PlaceSDK::CPlaceFlags>());
    declared.AddDeclaration("unset", PlaceSDK::GetPropertyType<int32_t>());
    PlaceSDK::CPlaceSpriteObject* s = b.Sprite("s", "gem_red", 0, 0, 8, 8);
    s->m_values.Ensure<int32_t>("count")->Set(7);
    s->m_values.Ensure<float>("speed")->Set(2.5f);
    s->m_values.Ensure<CString>("label")->Set("Play");
    s->m_values.Ensure<bool>("on")->Set(true);
    s->m_values.Ensure<PlaceSDK::CPlaceEnum>("mode")->Set(PlaceSDK::CPlaceEnum{3});
    s->m_values.Ensure<PlaceSDK::CPlaceFlags>("bits")->Set(PlaceSDK::CPlaceFlags{5});
    b.d.factory.AddToLayer(b.Layer("ui"), s);
    Save("ui/a.place", b.Store());
    ref_ptr<CPlaceFile> file = Load("ui/a.place");
    PlaceFile::CPlaceObject& o = *file->GetLayer("ui")->GetObject("s");

    EXPECT_EQ(o.GetIntProperty("count"), 7);
    // Enum and flag values are read through the integer getter as well: mode 3 and bits 5 come
    // back as plain numbers.
    EXPECT_EQ(o.GetIntProperty("mode"), 3);
    EXPECT_EQ(o.GetIntProperty("bits"), 5);
    EXPECT_FLOAT_EQ(o.GetFloatProperty("speed"), 2.5f);
    EXPECT_EQ(o.GetStringProperty("label"), "Play");
    EXPECT_TRUE(o.GetBoolProperty("on"));
    EXPECT_TRUE(o.HasProperty("speed"));
    // Declared without a value counts as absent. HasProperty says so, and the getter throws the
    // same message as for a name that was never declared.
    EXPECT_FALSE(o.HasProperty("unset"));
    EXPECT_EQ(ThrownMessage([&] { o.GetIntProperty("x"); }), "Can't find setting named 'x'");
    EXPECT_EQ(ThrownMessage([&] { o.GetIntProperty("unset"); }), "Can't find setting named 'unset'");
    // A value of the wrong type is an error and not converted: "label" holds a string. What the
    // message says is left open.
    EXPECT_NE(ThrownMessage([&] { o.GetFloatProperty("label"); }), "(nothing thrown)");
}

// --- drawing ---------------------------------------------------------------------------------------

// The records the batch holds before it renders them; the queue is emptied
// so that nothing reaches the renderer.
std::vector<CSpriteDrawState> TakeQueued()
{
    Detail::SSpriteQueue& q = Detail::GetSpriteQueue();
    // Copies just the first `count` entries; the rest of the storage is not part of the queue's
    // present contents. The copy is made before the count is reset, so the caller owns its
    // records.
    std::vector<CSpriteDrawState> records(q.records.begin(), q.records.begin() + q.count);
    q.count = 0;
    return records;
}

TEST_F(PlaceFileTest, SpriteObjectsQueueTheirRectangleFlagsAndColour)
{
    SPlaceBuilder b;
    PlaceSDK::CPlaceLayer* layer = b.Layer("ui");
    // 64 x 16 at (100, 50), anchor (0.25, 0.5): left 84, top 42.
    PlaceSDK::CPlaceSpriteObject* plain = b.Sprite("plain", "gem_red", 100, 50, 64, 16);
    plain->m_pRect->anchor = Geometry::CVector3(0.25f, 0.5f, 0);
    plain->m_color = CColor(1.0f, 0.0f, 0.0f, 1.0f);
    plain->SetFlag(PlaceSDK::CPlaceObject::kFlagFlipX, true);
    plain->m_blendMode = 1;
    PlaceSDK::CPlaceSpriteObject* tiled = b.Sprite("tiled", "gem_red", 0, 0, 64, 64);
    tiled->m_tileX = true;
    tiled->m_tileFactor[0] = 2.0f;
    tiled->m_clamp = true;
    tiled->m_blendMode = 7;
    b.d.factory.AddToLayer(layer, plain);
    b.d.factory.AddToLayer(layer, tiled);
    Save("ui/a.place", b.Store());
    ref_ptr<CPlaceFile> file = Load("ui/a.place");
    PlaceFile::CPlaceLayer& ui = *file->GetLayer("ui");

    {
        CSpriteBatch batch;
        // Offset (5, 7), not forced, at half opacity.
        ui.GetObject("plain")->DrawToBatch(batch, 5, 7, false, 0.5f);
        // The no-repeat flag sends the record down the queue's transformed
        // path, which keeps the flags and colours of the piece it queues.
        const std::vector<CSpriteDrawState> queued = TakeQueued();
        // The record is taken while the batch is still alive; the queue has to be empty when the
        // batch ends.
        ASSERT_EQ(queued.size(), 1u);
        const CSpriteDrawState& r = queued[0];
        // Centred on the rectangle's middle plus the offset.
        EXPECT_FLOAT_EQ(r.x, 84 + 32 + 5);
        EXPECT_FLOAT_EQ(r.y, 42 + 8 + 7);
        // The scale is the object's size over the frame's: 64 / 32 = 2 across and 16 / 32 = 0.5
        // down, for a frame of 32 x 32.
        EXPECT_FLOAT_EQ(r.scaleX, 64.0f / 32.0f);
        EXPECT_FLOAT_EQ(r.scaleY, 16.0f / 32.0f);
        EXPECT_FLOAT_EQ(r.sourceWidth, 32.0f);
        EXPECT_EQ(r.flags, 0x8 | 0x1 | 0x200);
        // The object's colour is opaque red, and the alpha argument scales it: 255 * 0.5 = 127.5,
        // rounded up to 128 or 0x80. Red stands in the lowest byte.
        EXPECT_EQ(r.colors[0], 0x800000FFu); // opaque red at half alpha: 128
    }
    {
        CSpriteBatch batch;
        ui.GetObject("tiled")->DrawToBatch(batch, 0, 0, false, 1.0f);
        const std::vector<CSpriteDrawState> queued = TakeQueued();
        ASSERT_FALSE(queued.empty());
        // The tiled record is split by the queue; the first piece keeps the flags.
        EXPECT_EQ(queued[0].flags & (0x800 | 0x1000 | 0x8 | 0x4 | 0x7C0), 0x800 | 0x4);
    }
    // Hidden objects draw only when forced.
    ui.GetObject("plain")->GetDocObject()->SetFlag(PlaceSDK::CPlaceObject::kFlagHidden, true);
    {
        // The hidden flag was set on the document object after loading, and the next draw already
        // obeys it, so it is read at each draw and not stored at binding.
        CSpriteBatch batch;
        ui.GetObject("plain")->DrawToBatch(batch, 0, 0, false, 1.0f);
        EXPECT_TRUE(TakeQueued().empty());
        ui.GetObject("plain")->DrawToBatch(batch, 0, 0, true, 1.0f);
        EXPECT_EQ(TakeQueued().size(), 1u);
    }
}

TEST_F(PlaceFileTest, ASpriteInATurnedGroupTurnsAboutTheGroup)
{
    SPlaceBuilder b;
    PlaceSDK::CPlaceLayer* layer = b.Layer("ui");
    PlaceSDK::CPlaceGroupObject* group = b.Group("g", 200, 100);
    // A quarter turn makes the expected position easy to work out: the sprite's offset from the
    // group, (10, 0), becomes (0, 10), so (210, 100) moves to (200, 110).
    group->m_pRect->angle = float(M_PI / 2);
    PlaceSDK::CPlaceSpriteObject* s = b.Sprite("s", "gem_blue", 210, 100, 16, 8);
    s->m_pRect->angle = 0.3f; // replaced by the group's
    b.d.factory.AddToLayer(layer, group);
    b.d.factory.AddToGroup(group, s);
    Save("ui/a.place", b.Store());
    ref_ptr<CPlaceFile> file = Load("ui/a.place");
    auto* sprite = PlaceFile::CPlaceObject::Of(
        static_cast<PlaceSDK::CPlaceGroupObject*>(file->GetLayer("ui")->GetObject("g")->GetDocObject())
            ->GetChildren()
            .at(0));

    CSpriteBatch batch;
    // Drawn directly and not through the layer, so the child itself has to find its group and
    // apply the turn.
    sprite->DrawToBatch(batch, 0, 0, false, 1.0f);
    const std::vector<CSpriteDrawState> queued = TakeQueued();
    ASSERT_EQ(queued.size(), 1u);
    // The anchor (the centre here) lands 10 px below the group's position.
    EXPECT_NEAR(queued[0].x + queued[0].pivotX, 200.0f, 1e-4);
    EXPECT_NEAR(queued[0].y + queued[0].pivotY, 110.0f, 1e-4);
    // The group's angle replaces the sprite's 0.3; the two are not added.
    EXPECT_FLOAT_EQ(queued[0].angle, float(M_PI / 2));
}

TEST_F(PlaceFileTest, ALayerDrawsItsVisibleSpritesInOrderThroughGroups)
{
    SPlaceBuilder b;
    PlaceSDK::CPlaceLayer* layer = b.Layer("ui");
    PlaceSDK::CPlaceGroupObject* group = b.Group("g", 0, 0);
    PlaceSDK::CPlaceSpriteObject* hidden = b.Sprite("hidden", "gem_red", 50, 50, 10, 10);
    hidden->SetFlag(PlaceSDK::CPlaceObject::kFlagHidden, true);
    b.d.factory.AddToLayer(layer, b.Sprite("first", "gem_red", 100, 100, 20, 20));
    b.d.factory.AddToLayer(layer, group);
    // The child stands between "first" and "hidden" in document order because its group does. It
    // is 16 wide and centred on 300.
    b.d.factory.AddToGroup(group, b.Sprite("child", "gem_blue", 300, 200, 16, 8));
    b.d.factory.AddToLayer(layer, hidden);
    // Neither this object, which has no sprite, nor the hidden one may leave a quad, so two of the
    // four sprite objects are drawn.
    b.d.factory.AddToLayer(layer, b.Sprite("none", nullptr, 0, 0, 10, 10));
    layer->m_sort = false;
    Save("ui/a.place", b.Store());
    ref_ptr<CPlaceFile> file = Load("ui/a.place");

    // Drops what was recorded before, so that just the draws of this layer are counted.
    graphics().draws.clear();
    file->GetLayer("ui")->Draw(10, 0);
    // One quad per drawn sprite, in document order (the layer does not sort).
    std::vector<float> left;
    // Takes the x of each quad's first vertex, at its left edge, four vertices to a quad. It does
    // not matter whether the sprites come in one draw or in several.
    for (const auto& draw : graphics().draws)
        for (size_t v = 0; v < draw.vertices.size(); v += 4)
            left.push_back(draw.vertices[v].x);
    // The left edges with the offset of 10: 100 - 10 + 10 = 100 for the first sprite and 300 - 8 +
    // 10 = 302 for the child.
    EXPECT_EQ(left, (std::vector<float>{100.0f, 302.0f}));
}

// Effects through fakes of the particle system: what each emitter was told.
struct SEffectLog
{
    // One list for all the fakes, so the order between loading, placing and rendering can be
    // compared too.
    std::vector<std::string> calls;
};

// Stands in for one running effect: it reports a fixed extent and logs what it is told. It keeps a
// reference to the log, so the log has to outlive the calls.
class CFakeEffect : public PlaceFile::IPlaceEffect
{
public:
    CFakeEffect(SEffectLog& log, std::string name, float extent) : m_log(log), m_name(std::move(name)), m_extent(extent)
    {}
    float GetExtent() const override { return m_extent; }
    void SetPosition(float x, float y) override
    {
        // Coordinates are cut to whole numbers to keep the text simple; the test uses whole ones.
        m_log.calls.push_back(m_name + " at " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    void Render() override { m_log.calls.push_back(m_name + " render"); }

private:
    SEffectLog& m_log;
    std::string m_name;
    float m_extent;
};

class CFakeEffectFile : public PlaceFile::IPlaceEffectFile
{
public:
    explicit CFakeEffectFile(SEffectLog& log) : m_log(log) {}
    // Makes a new effect at each call, named after its emitter, so that the log shows which object
    // a call was for.
    ref_ptr<PlaceFile::IPlaceEffect> CreateEffect(const CString& emitter) override
    {
        // "big" reaches 150 px around its centre, the others 50.
        const std::string name = emitter.c_str();
        return ref_ptr<PlaceFile::IPlaceEffect>(new CFakeEffect(m_log, name, name == "big" ? 150.0f : 50.0f));
    }

private:
    SEffectLog& m_log;
};

class CFakeEffectFiles : public PlaceFile::IPlaceEffectFiles
{
public:
    explicit CFakeEffectFiles(SEffectLog& log) : m_log(log) {}
    ref_ptr<PlaceFile::IPlaceEffectFile> LoadFile(const CString& name) override
    {
        // Logged so that the test can see that a file used by four objects is loaded once.
        m_log.calls.push_back(std::string("load ") + name.c_str());
        return ref_ptr<PlaceFile::IPlaceEffectFile>(new CFakeEffectFile(m_log));
    }

private:
    SEffectLog& m_log;
};

TEST_F(PlaceFileTest, EffectsOutsideTheVisibleAreaAreCulledWhenAsked)
{
    // 800 x 600 visible. Centres: "far" and "big" at (900, 300), 100 px right
    // of the screen; "near" at (400, 300). Only "far" is culled: "big"
    // reaches back onto the screen, "loose" does not ask for culling.
    SPlaceBuilder b;
    PlaceSDK::CPlaceLayer* layer = b.Layer("fx");
    PlaceSDK::CLumoFile* file = b.d.effects.AddFile("lumo/a.elumo");
    struct SEffect
    {
        const char* name;
        float x;
        bool cull, centre;
    };
    // Document order, which is also the order expected in the log. "big" is the one without the
    // centre flag, and "loose" the one that does not ask for culling.
    for (const SEffect& e : {SEffect{"far", 900, true, true}, SEffect{"big", 900, true, false},
                             SEffect{"near", 400, true, true}, SEffect{"loose", 900, false, true}}) {
        PlaceSDK::CPlaceLumoObject* object = b.d.factory.CreateLumoObject(&b.d.doc);
        SPlaceBuilder::Place(object, e.name, e.x, 300, 20, 20);
        // The emitter has the object's name, so log entries can be matched to objects.
        object->SetEmitter(b.d.factory.CreateEmitter(file, e.name));
        object->m_effectFlags[PlaceSDK::CPlaceLumoObject::kEffectFlagCull] = e.cull;
        object->m_effectFlags[PlaceSDK::CPlaceLumoObject::kEffectFlagCentre] = e.centre;
        b.d.factory.AddToLayer(layer, object);
    }
    Save("ui/fx.place", b.Store());

    // Without a particle system the effects are skipped, with a log line.
    {
        // Started before the load, because the line may be written while the effects are being
        // bound.
        EngineTest::CLogCapture capture;
        ref_ptr<CPlaceFile> bare = Load("ui/fx.place");
        // Drawing the layer has to work even though none of its objects got an effect.
        bare->GetLayer("fx")->Draw(0, 0);
        // Gives the load back, so that the second load below reads the file again and binds with
        // the effects maker; a shared entry would still be without effects.
        places().ReleaseObject(bare);
        const std::vector<std::string> lines = capture.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "CPlaceFile : no particle system, the effects of 'lumo/a.elumo' are skipped"),
                  lines.end());
    }
    SEffectLog log;
    places().SetEffectsMaker([&log] { return ref_ptr<PlaceFile::IPlaceEffectFiles>(new CFakeEffectFiles(log)); });
    ref_ptr<CPlaceFile> file2 = Load("ui/fx.place");
    // A marker in the log: loading has to come before it, and positions and rendering after it.
    log.calls.push_back("draw");
    // Centred effects are placed at their object's centre plus the offset, 400 + 5 = 405 and 900 +
    // 5 = 905; "big" is not centred and gets the bare offset, 5,0. From 905, "far" reaches left to
    // 855 and stays off the 800 wide screen, while "big" reaches 755.
    file2->GetLayer("fx")->Draw(5, 0);
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"load lumo/a.elumo", "draw", "big at 5,0", "big render", "near at 405,300",
                                        "near render", "loose at 905,300", "loose render"}));
    // The maker refers to the local log, which ends with this test, while the manager lives until
    // TearDown.
    places().SetEffectsMaker(nullptr);
}

TEST_F(PlaceFileTest, AMeshWhoseIndicesPassItsVerticesIsNotDrawn)
{
    SPlaceBuilder b;
    PlaceSDK::CPlaceMeshObject* mesh = b.d.factory.CreateMeshObject(&b.d.doc);
    SPlaceBuilder::Place(mesh, "flag", 100, 100, 10, 10);
    b.d.factory.AddToLayer(b.Layer("ui"), mesh);
    Save("ui/a.place", b.Store());
    ref_ptr<CPlaceFile> file = Load("ui/a.place");
    PlaceFile::CPlaceObject& object = *file->GetLayer("ui")->GetObject("flag");
    // The arrays are filled after loading, on the document object itself, since drawing reads them
    // each time.
    auto& doc = static_cast<PlaceSDK::CPlaceMeshObject&>(*object.GetDocObject());
    // Three vertices make 0 to 2 the valid indices.
    doc.m_vertices.resize(3);
    doc.m_indices = {0, 1, 2};
    graphics().draws.clear();
    object.Draw(0, 0, false, 1.0f);
    ASSERT_EQ(graphics().draws.size(), 1u);
    EXPECT_EQ(graphics().draws[0].type, int(Primitive_Triangles));
    // The count is in triangles, not indices: three indices make one.
    EXPECT_EQ(graphics().draws[0].count, 1);
    // Index 3 equals the number of vertices, the first value out of range. It would read past the
    // array.
    doc.m_indices = {0, 1, 3};
    object.Draw(0, 0, false, 1.0f);
    // The recorded draws were not cleared in between, so still 1 means that the second call added
    // nothing.
    EXPECT_EQ(graphics().draws.size(), 1u);
}

} // namespace
