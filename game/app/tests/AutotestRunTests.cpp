// The game played by scripts (ENGINE_AUTOTEST) under the test X server:
// the splash pictures as drawn, the state lines, the fixed clock, and the
// failures that end with status 3.
#include "game/app/tests/GameRun.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <unordered_set>

using GameTest::CBitmapIO;
using GameTest::GameStart;

namespace {

using Autotest = GameStart;

} // namespace

TEST_F(Autotest, SplashPicturesThenTheMenuOnTheScriptedClock)
{
    ENGINE_REQUIRE_DISPLAY();
    ASSERT_EQ(Play("# the splash, then the menu\n"
                   "move 100 120\n"
                   "45 shot s0.png\n"
                   "+0 dump\n"
                   "135 shot s1.png\n"
                   "+0 dump\n"
                   "wait screen=CPartMainMenu max 300\n"
                   "+0 dump\n"
                   "quit\n"),
              0)
        << Output();
    const CBitmapIO::CImage splash0 = GameTest::SplashPicture(0), splash1 = GameTest::SplashPicture(1);
    const double first = Difference(m_root / "run" / "s0.png", splash0);
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 4.0);
    const double second = Difference(m_root / "run" / "s1.png", splash1);
    EXPECT_GE(second, 0.0);
    EXPECT_LT(second, 4.0);
    EXPECT_GT(Difference(m_root / "run" / "s0.png", splash1), 40.0);

    auto at45 = StateAtFrame(45);
    EXPECT_EQ(at45["time"], "1.500");
    EXPECT_EQ(at45["screen"], "CPartSplash");
    EXPECT_EQ(at45["splash"], "0");
    EXPECT_EQ(at45["alpha"], "1.000");
    EXPECT_EQ(at45["cursor"], "0");
    EXPECT_EQ(at45["pointer"], "100,120");
    EXPECT_EQ(at45["profiles"], "0");
    EXPECT_EQ(at45["current"], "-");
    EXPECT_EQ(StateAtFrame(135)["splash"], "1");

    // The first frame with the menu current.
    std::istringstream out(Out());
    std::string menuLine;
    for (std::string line; std::getline(out, line);)
        if (line.find("screen=CPartMainMenu") != std::string::npos)
            menuLine = line;
    const size_t at = menuLine.find(" time=");
    ASSERT_NE(at, std::string::npos) << Out();
    const double time = std::atof(menuLine.c_str() + at + 6);
    EXPECT_GT(time, 6.0);
    EXPECT_LE(time, 6.25);
    // The menu's intro hides the cursor.
    EXPECT_NE(menuLine.find(" cursor=0"), std::string::npos) << menuLine;

    const std::string log = Read(DataFolder() / "Tamberwickson.log");
    const size_t created = log.find("OnCreateFrame");
    EXPECT_NE(created, std::string::npos);
    EXPECT_NE(log.find("OnCreateDestoy", created), std::string::npos);
    // The page of the shortcut is not opened in tests: the log names it and why.
    EXPECT_NE(log.find("CApplication::ShellOpen() : can't open 'https://example.invalid/' : opening pages is "
                       "switched off (ENGINE_NO_SHELL_OPEN)"),
              std::string::npos)
        << log;
}

// The Direct3D 8 renderer (translated onto OpenGL) is shot through its
// device's back buffer as the others are through theirs.
TEST_F(Autotest, Direct3D8FramesAreShotAsDrawn)
{
    ENGINE_REQUIRE_DISPLAY();
    WriteFile(m_root / "run" / "Settings.xml", "<settings><graphics driver=\"D3D8\" fullscreen=\"off\"/></settings>");
    GiveToPlayer(m_root / "run");
    ASSERT_EQ(Play("45 shot s0.png\nquit\n"), 0) << Output();
    EXPECT_EQ(Attempts(), std::vector<std::string>{"Direct3D 8"});
    const double difference = Difference(m_root / "run" / "s0.png", GameTest::SplashPicture(0));
    EXPECT_GE(difference, 0.0);
    EXPECT_LT(difference, 4.0);
}

TEST_F(Autotest, FailuresSayWhereAndEndWithStatus3)
{
    ENGINE_REQUIRE_DISPLAY();
    const struct
    {
        const char* script;
        const char* line;
        bool ran; // the game started (and shut down in order)
    } cases[] = {
        {"wait screen=CPartGame max 30\n", "AUTOTEST FAILED: wait did not hold within 30 frames (line 1, frame 30)\n",
         true},
        {"exit-cap 20\n+100 quit\n", "AUTOTEST FAILED: frame cap 20 reached (line 2, frame 20)\n", true},
        {"dump\n\n# fly away\n fly 1 2\n", "AUTOTEST FAILED: unknown command 'fly' (line 4, frame 0)\n", false},
        {"click 1\n", "AUTOTEST FAILED: 'click' takes X Y [right] (line 1, frame 0)\n", false},
    };
    for (const auto& c : cases) {
        fs::remove(DataFolder() / "Tamberwickson.log");
        EXPECT_EQ(Play(c.script), 3) << c.script;
        EXPECT_EQ(Out(), c.line) << c.script;
        const std::string log = Read(DataFolder() / "Tamberwickson.log");
        EXPECT_EQ(log.find("OnCreateDestoy") != std::string::npos, c.ran) << c.script;
        EXPECT_EQ(log.find("EXCEPTION FOUND"), std::string::npos) << c.script;
    }
}

// Progress written into the config before the start shows in the state
// lines, and the game saves it back at exit.
TEST_F(Autotest, SeededProfilesShowInTheStateAndAreSavedAtExit)
{
    ENGINE_REQUIRE_DISPLAY();
    GameTest::CConfigImage seeded;
    seeded.AddProfile("Bo", 0, 0);
    Game::CPlayerProfile& ann = seeded.AddProfile("Ann Lee", 2, 3);
    ann.SetLives(1);
    ann.SetScore(1500);
    seeded.SetCurrent(1);
    SeedConfig(seeded);
    ASSERT_EQ(Play("dump\nquit\n"), 0) << Out();
    EXPECT_EQ(Out(),
              "STATE frame=0 time=0.000 screen=CPartSplash result=0 profiles=2 current=Ann%20Lee level=2 sub=3 "
              "lives=1 score=1500 pointer=0,0 cursor=0 capture=- splash=0 alpha=0.000\n");
    EXPECT_EQ(Read(DataFolder() / "Tamberwickson.cfg"), seeded.Bytes());
}

// On the demo pack: the drawn splash frames are the generator's pictures
// (the build keeps them beside the pack).
TEST_F(Autotest, DemoSplashShotsMatchTheGeneratorsPictures)
{
#ifndef GAME_DEMO_PNG
    GTEST_SKIP() << "no demo pictures in this build";
#else
    ENGINE_REQUIRE(UseDemoPack(), "the demo pack (this build has none)");
    ENGINE_REQUIRE_DISPLAY();
    const fs::path demo = GAME_DEMO_PNG;
    ASSERT_EQ(Play("45 shot s0.png\n135 shot s1.png\nquit\n"), 0) << Out();
    auto picture = [&](const char* name) {
        const std::string bytes = Read(demo / "splash" / name);
        CBitmapIO::CImage image;
        EXPECT_TRUE(CBitmapIO::LoadFromMemory(bytes.data(), int32_t(bytes.size()), image, false)) << name;
        return image;
    };
    const CBitmapIO::CImage splash0 = picture("splash0-0.png"), splash1 = picture("splash1-0.png");
    const double first = Difference(m_root / "run" / "s0.png", splash0);
    const double second = Difference(m_root / "run" / "s1.png", splash1);
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 4.0);
    EXPECT_GE(second, 0.0);
    EXPECT_LT(second, 4.0);
    EXPECT_GT(Difference(m_root / "run" / "s0.png", splash1), 4.0);
#endif
}

// On the demo pack, from a fresh data folder: the player names the new
// profile, pages through the story map and wins the first sub-level with
// ordinary clicks; a shot of every screen 60 frames after it came, and the
// frame's cost while it played.
TEST_F(Autotest, AutoplayWinsTheFirstSubLevelWithShotsAndTiming)
{
    ENGINE_REQUIRE(UseDemoPack(), "the demo pack (this build has none)");
    ENGINE_REQUIRE_DISPLAY();
    ASSERT_EQ(Play("exit-cap 9000\n"
                   "shots shots\n"
                   "autoplay name=tester until screen=CPartGame playing=1 max 3000\n"
                   "timing on\n"
                   "autoplay until sub=1 max 6000\n"
                   "timing report\n"
                   "dump\n"
                   "quit\n"),
              0)
        << Output();
    const std::string out = Out();
    std::string timing;
    for (const std::string& line : Lines())
        if (line.rfind("TIMING ", 0) == 0)
            timing = line;
    std::map<std::string, std::string> fields = State(-1);
    EXPECT_EQ(fields["screen"], "CPartGame") << out;
    EXPECT_EQ(fields["current"], "TESTER") << out;
    EXPECT_EQ(fields["level"], "0") << out;
    EXPECT_EQ(fields["sub"], "1") << out;
    EXPECT_EQ(fields["lives"], "3") << out;
    EXPECT_GT(std::atoi(fields["score"].c_str()), 0) << out;

    // One shot a screen, numbered in the order the screens came.
    const fs::path shots = m_root / "run" / "shots";
    ASSERT_TRUE(fs::is_directory(shots)) << out;
    EXPECT_EQ(List(shots),
              (std::vector<std::string>{"01-CPartSplash.png", "02-CPartMainMenu.png", "03-CPartHistory.png",
                                        "04-CPartGame.png"}));
    for (const std::string& name : List(shots)) {
        const std::string bytes = Read(shots / name);
        CBitmapIO::CImage image;
        ASSERT_TRUE(CBitmapIO::LoadFromMemory(bytes.data(), int32_t(bytes.size()), image, false)) << name;
        EXPECT_EQ(image.m_width, 800) << name;
        EXPECT_EQ(image.m_height, 600) << name;
        std::unordered_set<uint32_t> colours;
        for (size_t i = 0; i + 3 < image.m_data.size(); i += 4)
            colours.insert(uint32_t(image.m_data[i]) | uint32_t(image.m_data[i + 1]) << 8 |
                           uint32_t(image.m_data[i + 2]) << 16);
        EXPECT_GE(colours.size(), 256u) << name << ": a frame that was drawn, not a cleared one";
    }

    // The measured frames drew the level screen's board with its sprites.
    ASSERT_EQ(timing.rfind("TIMING renderer=OpenGL frames=", 0), 0u) << out;
    auto number = [&](const char* key) {
        const size_t at = timing.find(std::string(" ") + key + "=");
        return at == std::string::npos ? -1.0 : std::atof(timing.c_str() + at + std::strlen(key) + 2);
    };
    EXPECT_GT(number("frames"), 100.0) << timing;
    EXPECT_GT(number("frame_ms"), 0.0) << timing;
    for (const char* share : {"board", "sprites", "particles"}) {
        EXPECT_GE(number(share), 0.0) << share << ": " << timing;
        EXPECT_LE(number(share), 100.0) << share << ": " << timing;
    }
    EXPECT_GT(number("board"), 0.0) << timing;
    EXPECT_GT(number("sprites"), 0.0) << timing;

    // The fill of those frames follows, a line a layer, adding up to the
    // frame's: the level's picture is opaque and drawn without blending,
    // the board over it blended.
    std::map<std::string, std::map<std::string, double>> layers;
    for (const std::string& line : Lines()) {
        if (line.rfind("FILL renderer=OpenGL layer=", 0) != 0)
            continue;
        std::istringstream fields(line.substr(5));
        std::map<std::string, double> figures;
        std::string name, field;
        while (fields >> field) {
            const size_t equals = field.find('=');
            if (field.compare(0, equals, "layer") == 0)
                name = field.substr(equals + 1);
            else
                figures[field.substr(0, equals)] = std::atof(field.c_str() + equals + 1);
        }
        layers[name] = figures;
    }
    double pixels = 0;
    for (auto& [name, figures] : layers) {
        EXPECT_LE(figures["blended_px"], figures["px"]) << name;
        EXPECT_LE(figures["filtered_px"], figures["px"]) << name;
        pixels += figures["px"];
    }
    EXPECT_NEAR(pixels, number("fill_px"), double(layers.size())) << out;
    ASSERT_TRUE(layers.count("background") && layers.count("board")) << out;
    EXPECT_GT(layers["background"]["px"], 0.0) << out;
    EXPECT_EQ(layers["background"]["blended_px"], 0.0) << out;
    EXPECT_GT(layers["board"]["blended_px"], 0.0) << out;
}

// A player with every pack done continues into the ending: autoplay takes
// the menu's continue dialog and watches the wheel until the final picture,
// instead of going on as soon as the wheel takes input.
TEST_F(Autotest, AutoplayContinuesIntoTheEndingAndWatchesTheFinalPicture)
{
    ENGINE_REQUIRE(UseDemoPack(), "the demo pack (this build has none)");
    ENGINE_REQUIRE_DISPLAY();
    GameTest::CConfigImage seeded;
    seeded.AddProfile("Ann", 7, 0).SetScore(4321);
    seeded.SetCurrent(0);
    SeedConfig(seeded);
    ASSERT_EQ(Play("autoplay until final=1 max 3000\n"
                   "dump\n"
                   "quit\n"),
              0)
        << Output();
    std::map<std::string, std::string> state = State(-1);
    for (const auto& [field, value] : std::map<std::string, std::string>{{"screen", "CPartWheel"},
                                                                         {"current", "Ann"},
                                                                         {"level", "0"},
                                                                         {"sub", "0"},
                                                                         {"score", "4321"},
                                                                         {"wheel_level", "7"},
                                                                         {"final", "1"}})
        EXPECT_EQ(state[field], value) << field << " in " << Out();
}
