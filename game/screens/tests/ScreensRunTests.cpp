// The story map and the wheel played by autotest scripts on the demo pack
// under the test X server: the pager's buttons page by page, the pointer
// moved onto the coming level's point, the music let go on play, the wheel's
// sound cues on time, its locked first second, its number, and the ending's
// white-out and final picture.
#include "game/app/tests/GameRun.h"

#include <cmath>
#include <cstdlib>
#include <map>

using GameTest::CBitmapIO;
using GameTest::GameStart;

namespace {

constexpr double kFrame = 1.0 / 30;
// The whole demo pack under the sanitizers on a busy machine: minutes.
constexpr int kRunTimeoutMs = 400000;

class ScreensRun : public GameStart
{
protected:
    void SetUp() override
    {
        GameStart::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
#ifdef GAME_DEMO_PACK
        fs::copy_file(GAME_DEMO_PACK, m_root / "run" / "Tamberwickson.pak", fs::copy_options::overwrite_existing);
        GiveToPlayer(m_root / "run");
#endif
    }

    // The config holds one current player at that progress.
    void Seed(int level, int subLevel)
    {
        GameTest::CConfigImage seeded;
        seeded.AddProfile("TESTER", level, subLevel);
        seeded.SetCurrent(0);
        fs::create_directories(DataFolder());
        WriteFile(DataFolder() / "Tamberwickson.cfg", seeded.Bytes());
        GiveToPlayer(m_root / "data");
    }

    int Play(const std::string& script)
    {
        WriteFile(m_root / "run" / "script.txt", script);
        GiveToPlayer(m_root / "run");
        return WaitExit(Start({"ENGINE_AUTOTEST=" + (m_root / "run" / "script.txt").string()}), kRunTimeoutMs);
    }

    std::vector<std::string> Lines() const
    {
        std::istringstream out(Read(m_root / "stdout.txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(out, line);)
            lines.push_back(line);
        return lines;
    }

    // The fields of the n-th state line (from the end when negative).
    std::map<std::string, std::string> State(int n) const
    {
        std::vector<std::string> states;
        for (const std::string& line : Lines())
            if (line.rfind("STATE ", 0) == 0)
                states.push_back(line);
        std::map<std::string, std::string> fields;
        const int index = n < 0 ? int(states.size()) + n : n;
        if (index < 0 || index >= int(states.size()))
            return fields;
        std::istringstream words(states[size_t(index)].substr(6));
        for (std::string word; words >> word;) {
            const size_t eq = word.find('=');
            fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
        return fields;
    }

    // The frame of the first "SOUND frame=N [stop] NAME" line; -1 when none.
    int SoundFrame(const std::string& name, bool stopped = false) const
    {
        const std::string tail = (stopped ? " stop " : " ") + name;
        for (const std::string& line : Lines())
            if (line.rfind("SOUND frame=", 0) == 0 && line.size() > tail.size() &&
                line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                return std::atoi(line.c_str() + 12);
        return -1;
    }

    // Mean absolute difference of the colour channels, 0 to 1; -1 when the
    // pictures cannot be compared.
    double Difference(const fs::path& shot, const CBitmapIO::CImage& expected) const
    {
        const std::string bytes = Read(shot);
        CBitmapIO::CImage image;
        if (!CBitmapIO::LoadFromMemory(bytes.data(), int32_t(bytes.size()), image, false) ||
            image.m_width != expected.m_width || image.m_height != expected.m_height)
            return -1;
        double sum = 0;
        for (size_t i = 0; i < image.m_data.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                sum += std::abs(int(image.m_data[i + c]) - int(expected.m_data[i + c]));
        return sum / double(image.m_width * image.m_height * 3) / 255.0;
    }

    bool Ready() const
    {
#ifndef GAME_DEMO_PACK
        return false;
#else
        return HasDisplay();
#endif
    }

    std::string Output() const
    {
        return Read(m_root / "stdout.txt") + Read(m_root / "stderr.txt");
    }
};

TEST_F(ScreensRun, StoryMapPagesToTheMapAndPlays)
{
    if (!Ready())
        GTEST_SKIP() << "no X display or no demo pack";
    Seed(0, 0);
    ASSERT_EQ(Play("wait screen=CPartMainMenu max 400\n"
                   "play\n"
                   "+0 dump\n"
                   "+31 dump\n"
                   "click-id 1001\n"
                   "+2 dump\n"
                   "until map=1 max 300 do click-id 1001; +2 dump\n"
                   "+2 dump\n"
                   "quit\n"),
              0)
        << Output();
    auto first = State(0);
    EXPECT_EQ(first["screen"], "CPartHistory");
    EXPECT_EQ(first["page"], "0");
    const int pages = std::atoi(first["pages"].c_str());
    ASSERT_GE(pages, 1);
    auto faded = State(1);
    EXPECT_EQ(faded["buttons"], "1001,1002");
    auto second = State(2);
    EXPECT_EQ(second["page"], "1");
    EXPECT_EQ(second["buttons"], pages > 1 ? "1000,1001" : "1000,1003");
    auto map = State(-1);
    EXPECT_EQ(map["map"], "1");
    EXPECT_EQ(map["page"], std::to_string(pages));
    EXPECT_EQ(map["buttons"], "1000,1003");
    EXPECT_EQ(map["pointer"], map["point"]);
    EXPECT_EQ(map["cursor"], "0"); // the magnifier stands for the cursor
}

TEST_F(ScreensRun, WheelCuesItsSoundsAndTurnsOnToTheStoryMap)
{
    if (!Ready())
        GTEST_SKIP() << "no X display or no demo pack";
    Seed(2, 0);
    ASSERT_EQ(Play("wait screen=CPartMainMenu max 400\n"
                   "play\n"
                   "+0 dump\n"
                   "+10 click-id 1002\n"
                   "+30 dump\n"
                   "+221 dump\n"
                   "click-id 1002\n"
                   "wait screen=CPartHistory max 60\n"
                   "+0 dump\n"
                   "until map=1 max 600 do click-id 1001; +2 dump\n"
                   "+2 click-id 1003\n"
                   "+1 dump\n"
                   "wait screen=CPartGame max 60\n"
                   "+0 dump\n"
                   "quit\n"),
              0)
        << Output();
    auto first = State(0);
    ASSERT_EQ(first["screen"], "CPartWheel");
    EXPECT_EQ(first["wheel_level"], "2");
    EXPECT_EQ(first["number"], "2");
    EXPECT_EQ(first["input"], "0");
    const int start = std::atoi(first["frame"].c_str());
    // The click in the first second changed nothing.
    auto locked = State(1);
    EXPECT_EQ(locked["screen"], "CPartWheel");
    EXPECT_EQ(locked["result"], "0");
    auto stopped = State(2);
    EXPECT_NEAR(std::atof(stopped["time"].c_str()) - std::atof(first["time"].c_str()), 8.7, 1e-6);
    EXPECT_EQ(stopped["number"], "3");
    EXPECT_EQ(stopped["input"], "1");

    const int amulet = SoundFrame("ogg/fx/amulet_use.ogg");
    const int wheel = SoundFrame("ogg/fx/wheel.ogg");
    const int staff = SoundFrame("ogg/fx/staff.ogg");
    EXPECT_NEAR((amulet - start) * kFrame, 3.8, 2 * kFrame);
    EXPECT_NEAR((wheel - start) * kFrame, 6.0, 2 * kFrame);
    EXPECT_EQ(staff, wheel);
    const std::string out = Read(m_root / "stdout.txt");
    EXPECT_LT(out.find("SOUND frame=" + std::to_string(wheel) + " ogg/fx/wheel.ogg"),
              out.find("SOUND frame=" + std::to_string(staff) + " ogg/fx/staff.ogg"));
    const std::string log = Read(DataFolder() / "Tamberwickson.log");
    const size_t a = log.find("m_pAmuletWinEvent->Confirm();");
    const size_t w = log.find("m_pWheelRotateEvent->Confirm();");
    const size_t r = log.find("m_pRegentEvent->Confirm();");
    ASSERT_NE(a, std::string::npos);
    EXPECT_LT(a, w);
    EXPECT_LT(w, r);
    EXPECT_NE(r, std::string::npos);
    // An ordinary visit keeps the progress.
    auto history = State(3);
    EXPECT_EQ(history["screen"], "CPartHistory");
    EXPECT_EQ(history["level"], "2");

    // The wheel started the menu music; play on the map lets it go in the
    // frame the button's release reaches the screen.
    EXPECT_GE(SoundFrame("ogg/music/menu.ogg"), 0);
    auto played = State(-2);
    EXPECT_EQ(played["map"], "1");
    EXPECT_EQ(SoundFrame("ogg/music/menu.ogg", true), std::atoi(played["frame"].c_str()));
    auto level = State(-1);
    EXPECT_EQ(level["screen"], "CPartGame");
    EXPECT_NEAR(std::atof(level["time"].c_str()) - std::atof(played["time"].c_str()), 1.0, 3 * kFrame);
}

TEST_F(ScreensRun, EndingResetsTheProgressTurnsWhiteAndShowsTheFinalPicture)
{
#ifndef GAME_MKDEMO
    GTEST_SKIP() << "no content generator in this build";
#else
    if (!Ready())
        GTEST_SKIP() << "no X display or no demo pack";
    // The generator's pictures to compare with.
    const fs::path demo = m_root / "demo";
    const std::string command = "ASAN_OPTIONS=detect_leaks=0:max_malloc_fill_size=0 " GAME_MKDEMO " build --out " +
        demo.string() + " --png > " + (m_root / "mkdemo.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << Read(m_root / "mkdemo.txt");
    Seed(7, 0);
    ASSERT_EQ(Play("wait screen=CPartMainMenu max 400\n"
                   "play\n"
                   "+0 dump\n"
                   "+330 shot white.png\n"
                   "+105 shot final.png\n"
                   "+0 dump\n"
                   "click-id 1002\n"
                   "wait screen=CPartHistory max 60\n"
                   "+0 dump\n"
                   "quit\n"),
              0)
        << Output();
    auto first = State(0);
    ASSERT_EQ(first["screen"], "CPartWheel");
    EXPECT_EQ(first["wheel_level"], "7");
    EXPECT_EQ(first["level"], "0");
    EXPECT_EQ(first["sub"], "0");
    EXPECT_EQ(first["buttons"], "1002");
    EXPECT_EQ(first["final"], "0");

    const std::string bytes = Read(demo / "png" / "wheel" / "final-0.png");
    CBitmapIO::CImage final;
    ASSERT_TRUE(CBitmapIO::LoadFromMemory(bytes.data(), int32_t(bytes.size()), final, false));
    CBitmapIO::CImage white = GameTest::SolidPicture(800, 600, 0xFFFFFFFFu);
    EXPECT_LT(Difference(m_root / "run" / "white.png", white), 0.25);
    const double shown = Difference(m_root / "run" / "final.png", final);
    EXPECT_GE(shown, 0.0);
    EXPECT_LT(shown, 0.15);
    EXPECT_EQ(State(1)["final"], "1");
    EXPECT_EQ(State(-1)["screen"], "CPartHistory");

    // Saved at once: the config on disk has the player back at the start.
    GameTest::CConfigImage reset;
    reset.AddProfile("TESTER", 0, 0);
    reset.SetCurrent(0);
    EXPECT_EQ(Read(DataFolder() / "Tamberwickson.cfg"), reset.Bytes());
#endif
}

} // namespace
