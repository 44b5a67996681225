// The lint measures positions and sizes of a pack's files only within its
// extent: a map's board, a place object or a sprite frame beyond it is a
// problem line naming the file, not a sum past an int or a picture past
// memory.
#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/PakWriter.h"
#include "engine/reflection/Vector3.h"
#include "engine/resources/SprFileWriter.h"
#include "engine/scene/Scene.h"
#include "sdk/map/MapWriter.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"
#include "tools/mkdemo/Lint.h"
#include "tools/mkdemo/tests/WhiteImage.h"
#include "tools/mkdemo/LintRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Engine::Graphics::CSprFileWriter;
using MkDemoTests::WhiteImage;

// The text's characters without a closing zero byte.
std::vector<uint8_t> TextBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A sprite file of one sprite of one 8 x 8 frame, that frame's size set as
// given afterwards (0: kept).
std::vector<uint8_t> SpriteBytes(const char* sprite, int frameWidth = 0, int frameHeight = 0)
{
    CSprFileWriter writer;
    AnimSDK::CSprAnimation* added = writer.AddSprite(sprite, {WhiteImage(8, 8)});
    // A nonzero width sets both sizes, so the height must be given with it. Only the stated size
    // changes after the frame was added from 8 x 8 pixels, which lets a test claim 9000 x 9000
    // without making such a picture.
    if (frameWidth != 0)
        added->m_frames[0]->m_width = frameWidth, added->m_frames[0]->m_height = frameHeight;
    return writer.Store();
}

// A tile map whose "background" layer has 2 x 2 cells of the size given.
std::vector<uint8_t> MapBytes(int cellWidth, int cellHeight)
{
    // The extent is tested through the cell size alone: the layer is always 2 x 2 and no tile is
    // placed in it.
    MapSDK::CMapWriter writer;
    writer.AddLayer("background", 2, 2, cellWidth, cellHeight);
    return writer.Store();
}

// A scene document of one layer holding one object of that rectangle.
std::vector<uint8_t> PlaceBytes(float left, float top, float width, float height)
{
    PlaceSDK::CPlainPlaceDocument d;
    Engine::ref_ptr<Engine::Scene::CScene> scene(new Engine::Scene::CScene);
    PlaceSDK::CPlaceLayer* layer = d.factory.CreateLayer(&d.doc);
    layer->m_name = "back";
    d.factory.AddLayer(&d.doc, layer);
    PlaceSDK::CPlaceSpriteObject* object = d.factory.CreateSpriteObject(&d.doc);
    object->m_name = "wall";
    object->m_pRect->position = Engine::Geometry::CVector3(left, top, 0);
    object->m_pRect->size = Engine::Geometry::CVector3(width, height, 0);
    // With the anchor at zero, left and top are the rectangle's corner, the same numbers the
    // expected problem lines quote.
    object->m_pRect->anchor = Engine::Geometry::CVector3(0, 0, 0);
    d.factory.AddToLayer(layer, object);
    Engine::CMemoryFile file;
    {
        // The archive lives in a block of its own, so it is finished before the buffer is copied
        // out below.
        Engine::CArchive ar(file, true);
        PlaceSDK::WritePlaceFile(ar, d.doc, *scene);
    }
    Engine::Scene::ReleaseSceneGraph(scene.Get());
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

// Looks for text anywhere within a line, so a line may say more than the test expects.
bool HasLine(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

} // namespace

// For each case, builds a small pack in which one file carries an oversized number, runs the lint
// on it and looks for the line that names the file and the number.
TEST(LintExtent, NumbersBeyondWhatTheLintMeasuresAreNamedNotMeasured)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "lint_extent";
    // A folder left from an earlier run is accepted.
    std::filesystem::create_directories(folder);
    const std::string pack = (folder / "extent.pak").string();
    // The files a board is built from, and one file of each case on top.
    const struct
    {
        // Each case names the file to replace or add, the function that makes its bytes and the
        // problem line expected. The numbers sit on different sides of the limits: two cells of
        // 2147483647 overflow an int when added, two of 4097 make 8194, just past 8192, and an
        // object at 2e9 with a width of 2e9 ends at 4e9. The negative width puts the far edge at
        // 10 - 9000 = -8990.
        const char* what;
        const char* file;
        std::function<std::vector<uint8_t>()> make;
        const char* problem;
    } cases[] = {
        {"a board wider than an int", "map/levels/level1-1.map", [] { return MapBytes(2147483647, 10); },
         "map/levels/level1-1.map: the \"background\" layer's 2 x 2 cells of 2147483647 x 10 pixels reach past "
         "8192 pixels"},
        {"a board past the extent", "map/levels/level1-1.map", [] { return MapBytes(10, 4097); },
         "map/levels/level1-1.map: the \"background\" layer's 2 x 2 cells of 10 x 4097 pixels reach past 8192 "
         "pixels"},
        {"an object reaching past an int", "place/mainmenu.place", [] { return PlaceBytes(2e9f, 0, 2e9f, 10); },
         "place/mainmenu.place: object \"wall\" at 2000000000.000000, 0.000000 of 2000000000.000000 x 10.000000 "
         "pixels reaches past 8192 pixels"},
        {"an object of a negative size", "place/mainmenu.place", [] { return PlaceBytes(10, 10, -9000, 10); },
         "place/mainmenu.place: object \"wall\" at 10.000000, 10.000000 of -9000.000000 x 10.000000 pixels "
         "reaches past 8192 pixels"},
        {"a frame past the extent", "spr/figures.spr", [] { return SpriteBytes("fire", 9000, 9000); },
         "spr/figures.spr: sprite \"fire\" frame 0 of 9000 x 9000 pixels reaches past 8192 pixels"},
    };
    for (const auto& c : cases) {
        // The list is built anew for each case, so a replaced file does not carry over into the
        // next. One level with one sub-level is described, and level1-1.map is its board.
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
            {"xml/levels.xml",
             TextBytes("<levels><level tool_hint_period=\"30\"><sub-level music=\"m.ogg\" relics=\"1\" "
                       "time=\"60\" need_clear=\"0\"/><history><page>0</page></history></level>"
                       "</levels>")},
            {"xml/game.xml", TextBytes("<game><settings a=\"1\"/></game>")},
            {"spr/figures.spr", SpriteBytes("fire")},
            {"spr/game.spr", SpriteBytes("tip_top")},
            {"map/levels/level1-1.map", MapBytes(40, 40)},
        };
        // A case's file takes the place of the one with the same name, so the pack does not hold
        // two entries of one name. The place file has no counterpart in the list and is appended.
        bool replaced = false;
        for (auto& [name, bytes] : files)
            if (name == c.file)
                bytes = c.make(), replaced = true;
        if (!replaced)
            files.emplace_back(c.file, c.make());
        Engine::CPakWriter writer;
        for (const auto& [name, bytes] : files)
            ASSERT_TRUE(writer.AddFile(name.c_str(), bytes.data(), bytes.size())) << c.what;
        // Every case saves to the same path and so overwrites the pack of the case before.
        ASSERT_TRUE(writer.Save(pack.c_str())) << c.what;

        // The scope keeps its default, which includes the levels; with the screens alone the map
        // cases would lie outside what is asked for.
        Demo::SLintOptions options;
        options.pack = pack;
        const Demo::SLintReport report = Demo::RunLint(options);
        // Such a small pack may lack other things the lint wants, so the test searches for one
        // line and does not compare the whole list.
        EXPECT_TRUE(HasLine(report.problems, c.problem)) << c.what << ": " << report.summary;
        // The number has to be caught by a check that names it, not surface as a general failure
        // somewhere in the lint.
        EXPECT_FALSE(HasLine(report.problems, "unexpected failure")) << c.what;
    }
    // Cleaning up is a courtesy: an error here does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
