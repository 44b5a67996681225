/*
 * Tests the loading screen and the particle effects of a scene document against real files in a
 * temporary folder. The fixture points the global file manager at that folder, writes a sprite
 * file and an effect file, and undoes the shared state afterwards; each test stores its own place
 * document there and loads it through the place-file manager. Drawing is checked by the horizontal
 * edges of the recorded quads, refusals by the thrown text, and effects by the positions of their
 * emitters.
 */
#include "engine/core/FileManager.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/particles/LumoFileManager.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/SprFileManager.h"
#include "engine/resources/SprFileWriter.h"
#include "engine/resources/tests/SprFileFixtures.h"
#include "game/app/GameApplication.h"
#include "game/app/LoadingScreen.h"
#include "game/app/LumoEffects.h"
#include "particles/LumoBuild.h"
#include "testsupport/PlaceWriting.h"
#include "testsupport/RecordingRenderer.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <type_traits>

using namespace Engine;
using namespace Engine::Graphics;
using EngineTest::SPlaceLayerSpec;
using EngineTest::ThrownMessage;

namespace {

// A loose data folder over a recording renderer with the sprite queue, the
// sprite-file and place-file managers and a particle system: "spr/ui.spr"
// holds "fill" (40 x 10), "bg" and the two-frame "spin" (5 frames a
// second); "fx/effects.lumo" the effects "spark" and "silent".
class AppResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name in the path keeps the tests' folders apart, so one test's cleanup can't
        // remove the files of another.
        m_folder = std::filesystem::path(::testing::TempDir()) / (std::string("appres_") + info->name());
        std::filesystem::create_directories(m_folder / "spr");
        std::filesystem::create_directories(m_folder / "place");
        std::filesystem::create_directories(m_folder / "fx");
        CFileManager& files = CFileManager::GetInstance();
        // The file manager is shared by the whole process, so both settings are remembered here
        // and put back in TearDown.
        m_oldLoose = files.AreLooseFilesAllowed();
        m_oldBase = files.GetBaseFolder();
        files.SetLooseFilesAllowed(true);
        files.SetBaseFolder(m_folder.string().c_str());
        ASSERT_TRUE(renderer.Create());
        SetSpriteGraphics(&renderer.graphics);
        // The two Init calls take no renderer as an argument, which is why the sprite graphics is
        // set before them.
        ASSERT_TRUE(InitSpriteVertexBuffer());
        ASSERT_TRUE(InitSpriteQueue());
        InstallSprFileManager(renderer.graphics);
        InstallPlaceFileManager(renderer.graphics);
        CSprFileWriter spr;
        spr.AddSprite("fill", {Testing::SolidImage(40, 10, 0x00FF00FF)});
        spr.AddSprite("bg", {Testing::SolidImage(8, 8, 0x000000FF)});
        // Two frames at 5 a second last 0.2 s each; the loading test works out its expected frame
        // from this rate.
        spr.AddSprite("spin", {Testing::SolidImage(8, 8, 0xFF0000FF), Testing::SolidImage(8, 8, 0x0000FFFF)})
            ->m_frameRate = 5;
        ASSERT_TRUE(spr.Save((m_folder / "spr/ui.spr").string().c_str()));
        WriteEffects();
    }
    void TearDown() override
    {
        // Teardown runs against the order of SetUp: the managers, installed after the sprite
        // queue, are dropped before it.
        renderer.graphics.DropResourceManagers();
        DoneSpriteQueue();
        CFileManager& files = CFileManager::GetInstance();
        files.SetLooseFilesAllowed(m_oldLoose);
        files.SetBaseFolder(m_oldBase);
        // With an error code remove_all doesn't throw, so a folder that can't be deleted leaves
        // the test's result as it was.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    void WriteEffects()
    {
        namespace Lumo = LumoParticles;
        Lumo::CLumoParticleLibrary library;
        Lumo::CLumoFile file(&library);
        for (const char* name : {"spark", "silent"}) {
            auto emitter = Lumo::MakeEmitterDesc(name);
            emitter->layers.push_back(Lumo::MakeLayerDesc());
            Lumo::AddEmitter(file, std::move(emitter));
        }
        const std::vector<uint8_t> bytes = Lumo::SaveLumoFile(file);
        std::ofstream out(m_folder / "fx" / "effects.lumo", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Delayed: the sprites bind without textures, which this renderer
    // cannot make.
    ref_ptr<PlaceFile::CPlaceFile> Place(const char* name, const std::vector<SPlaceLayerSpec>& layers)
    {
        const std::vector<uint8_t> bytes = EngineTest::StorePlace(layers);
        {
            // The inner block closes the stream, so the whole document is written out before the
            // load below reads it.
            std::ofstream out(m_folder / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        return renderer.graphics.GetPlaceFileManager()->LoadPlaceFile(name, true);
    }

    // The left and right edges of every quad drawn since the last call.
    std::vector<std::pair<float, float>> Quads()
    {
        std::vector<std::pair<float, float>> quads;
        for (const auto& draw : renderer.graphics.draws) {
            // Four vertices make a quad: 8 vertices give v = 0 and 4, and an incomplete group at
            // the end is skipped.
            for (size_t v = 0; v + 3 < draw.vertices.size(); v += 4) {
                float left = draw.vertices[v].x, right = left;
                // Taking the least and greatest x of all four corners makes the result independent
                // of the order in which a quad lists them.
                for (size_t k = v; k < v + 4; ++k) {
                    left = std::min(left, draw.vertices[k].x);
                    right = std::max(right, draw.vertices[k].x);
                }
                quads.emplace_back(left, right);
            }
        }
        // Without this a later check would find the quads of earlier draws at the front, and an
        // index into the result would pick the wrong one.
        renderer.graphics.draws.clear();
        return quads;
    }

    // Declared before the particle system, which is built with a pointer to this renderer's
    // graphics; members are built in this order and destroyed in reverse.
    Testing::SRendererFixture renderer;
    Particles::CParticleSystem particles{&renderer.graphics};

private:
    std::filesystem::path m_folder;
    bool m_oldLoose = false;
    CString m_oldBase;
};

// The objects stand at different x (0, 100, 300 and 600, with 500 for the hidden background
// object), so a quad's left edge tells which one was drawn. The trailing true marks an object as
// hidden.
const std::vector<SPlaceLayerSpec> kLoading = {
    {"bg", {{"bg", "spr/ui.spr", "bg", 0, 0, 8, 8}, {"off", "spr/ui.spr", "bg", 500, 0, 8, 8, true}}},
    {"line_bg", {{"bar", "spr/ui.spr", "fill", 100, 50, 40, 10}}},
    {"line", {{"frame", "spr/ui.spr", "bg", 300, 0, 8, 8}}},
    {"line2", {{"line2", "spr/ui.spr", "spin", 600, 0, 8, 8, true}}},
};

TEST_F(AppResources, TheLoadingDocumentDrawsTheBarCutToTheFractionThenTheSpinningSign)
{
    ref_ptr<PlaceFile::CPlaceFile> document = Place("place/loading.place", kLoading);
    Game::CLoadingScreen loading(&renderer.graphics, *document);
    // Discards anything recorded while the document and the screen were set up, so the first check
    // sees the progress drawing alone.
    renderer.graphics.draws.clear();
    // The background without its hidden object, the bar a quarter long,
    // then the line.
    loading.DrawProgress(0.25f);
    // The bar is 40 wide from x = 100, so a quarter of it ends at 100 + 10 = 110. The order of the
    // pairs is the drawing order.
    EXPECT_EQ(Quads(), (std::vector<std::pair<float, float>>{{0.0f, 8.0f}, {100.0f, 110.0f}, {300.0f, 308.0f}}));
    loading.DrawProgress(1.0f);
    // Index 1 is the bar, behind the single background quad; at the full fraction it reaches 100 +
    // 40 = 140.
    EXPECT_EQ(Quads()[1], (std::pair<float, float>{100.0f, 140.0f}));

    // The sign is drawn although the document hides it, turning with the
    // stopwatch at 1.5 times its rate.
    CAnimSprite* spin = document->GetLayer("line2")->GetObject("line2")->GetSpriteObject()->GetAnimSprite();
    // An ASSERT, because the checks below read through this pointer.
    ASSERT_NE(spin, nullptr);
    loading.DrawWaiting(0.0);
    // One quad only: the waiting picture draws the sign without the background, bar or line.
    EXPECT_EQ(Quads(), (std::vector<std::pair<float, float>>{{600.0f, 608.0f}}));
    EXPECT_EQ(spin->drawState.frame, 0);
    loading.DrawWaiting(0.2); // 0.3 s of a 5 frames-a-second sprite
    // 0.3 s at 5 frames a second is 1.5 frames, which falls in the middle of frame 1 and not on a
    // frame boundary.
    EXPECT_EQ(spin->drawState.frame, 1);
}

TEST_F(AppResources, ALoadingDocumentWithoutItsPiecesIsRefused)
{
    struct SCase
    {
        // Names a layer to leave out, except for "bar", which keeps the layer "line_bg" but takes
        // its object away.
        const char* leftOut;
        const char* message;
    } const cases[] = {
        {"line", "Can't find layer 'line' in place file 'place/missing.place'"},
        {"line2", "Can't find layer 'line2' in place file 'place/missing.place'"},
        {"bar", "Can't find object '#0' in place layer 'line_bg'"},
    };
    for (const SCase& c : cases) {
        std::vector<SPlaceLayerSpec> layers;
        // Copied by value, since the "bar" case empties the layer's objects while kLoading stays
        // whole for the other cases.
        for (SPlaceLayerSpec layer : kLoading) {
            // Whole names are compared, so leaving out "line" keeps "line_bg" and "line2"; "bar"
            // matches no layer and goes on to the next check.
            if (layer.name == c.leftOut)
                continue;
            if (layer.name == "line_bg" && std::string(c.leftOut) == "bar")
                layer.objects.clear();
            layers.push_back(layer);
        }
        ref_ptr<PlaceFile::CPlaceFile> document = Place("place/missing.place", layers);
        EXPECT_EQ(ThrownMessage([&] { Game::CLoadingScreen loading(&renderer.graphics, *document); }), c.message)
            << c.leftOut;
        // Every case uses the same file name, so the document is given back to the manager before
        // the next one is written and loaded.
        renderer.graphics.GetPlaceFileManager()->ReleaseObject(document.get_raw());
    }
}

// One definition each: the address of an overloaded name does not compile,
// so a second copy (one taking a non-const layer would win every call the
// screens make) cannot hide behind the headers the screens include.
static_assert(std::is_same_v<decltype(&Game::CreateLumoEffects),
                             ref_ptr<Particles::CLumoFileLocalManager> (*)(const PlaceFile::CPlaceLayer&,
                                                                           Particles::CParticleSystem*, double)>);
static_assert(std::is_same_v<decltype(&Game::PlaceLumoEmitters),
                             Particles::CLumoFileLocalManager* (*)(const PlaceFile::CPlaceLayer&,
                                                                   Particles::CLumoFileLocalManager*,
                                                                   const Geometry::CVector2&)>);

TEST_F(AppResources, EffectsOfAPlaceLayerRunAtTheirObjectsAndMoveWithAnOffset)
{
    auto object = [](const char* name, int x, const char* emitter) {
        // Each object is 10 x 30 with its top at y = 20, so its centre lies at (x + 5, 35).
        EngineTest::SPlaceObjectSpec o{name, "", "", x, 20, 10, 30};
        o.strings = {{"lumo_file", "fx/effects.lumo"}, {"lumo_emitter", emitter}};
        return o;
    };
    // The object in "bare" has no effect properties; that layer serves the checks for fewer
    // objects and for a missing property.
    ref_ptr<PlaceFile::CPlaceFile> document =
        Place("place/menu.place",
              {{"fx", {object("a", 100, "spark"), object("b", 200, "silent")}}, {"bare", {{"c", "", "", 0, 0, 4, 4}}}});
    ref_ptr<Particles::CLumoFileLocalManager> effects =
        Game::CreateLumoEffects(*document->GetLayer("fx"), &particles, 2.0);
    // Both objects name the same effect file, so the set holds one file with two emitters, in the
    // order of the objects.
    ASSERT_EQ(effects->GetFileCount(), 1);
    ref_ptr<Particles::CLumoFile> file = effects->GetFileAt(0);
    ASSERT_EQ(file->GetEmitterCount(), 2);
    // Asks the emitter again on each call, so the same helper shows positions before and after a
    // move.
    auto at = [&](int i) {
        const float* p = file->GetEmitter(i)->GetPosition();
        return std::pair<float, float>(p[0], p[1]);
    };
    EXPECT_EQ(at(0), (std::pair<float, float>{105.0f, 35.0f}));
    EXPECT_EQ(at(1), (std::pair<float, float>{205.0f, 35.0f}));
    EXPECT_EQ(file->GetEmitter(0)->GetStartTime(), 2.0f);

    EXPECT_EQ(Game::PlaceLumoEmitters(*document->GetLayer("fx"), effects.get_raw(), Geometry::CVector2(-5.0f, 10.0f)),
              effects.get_raw());
    // The offset is added to the object's centre: 105 - 5 = 100 and 35 + 10 = 45.
    EXPECT_EQ(at(0), (std::pair<float, float>{100.0f, 45.0f}));
    EXPECT_EQ(at(1), (std::pair<float, float>{200.0f, 45.0f}));
    // A layer with fewer objects moves only as many emitters.
    Game::PlaceLumoEmitters(*document->GetLayer("bare"), effects.get_raw(), Geometry::CVector2(0.0f, 0.0f));
    // The centre of a 4 x 4 object at the origin. The position is set anew from the object, so
    // nothing of the earlier offset remains; emitter 1 has no object here and keeps its place.
    EXPECT_EQ(at(0), (std::pair<float, float>{2.0f, 2.0f}));
    EXPECT_EQ(at(1), (std::pair<float, float>{200.0f, 45.0f}));

    // The object lacks both properties, and the message names the file because that one is looked
    // up first.
    EXPECT_EQ(ThrownMessage([&] { Game::CreateLumoEffects(*document->GetLayer("bare"), &particles, 0.0); }),
              "Can't find setting named 'lumo_file'");
}

} // namespace
