// The screen flow with fake screens: which screen follows which result, the
// profile changes on the way, and game time over a switch.
#include "game/app/GameApplication.h"
#include "game/app/PlayerProfile.h"

#include "engine/core/FileManager.h"
#include "engine/core/StdGamePlayerProfiles.h"
#include "engine/core/Stopwatch.h"
#include "engine/core/XMLFile.h"
#include "engine/sound/Sample.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using Game::CGameApplication;
using Game::CGamePart;
using Game::CPlayerProfile;
using Game::EPartKind;

namespace {

// The one clock of these tests, in microseconds, which the stopwatch singleton reads through
// FakeClock. It moves just where the code adds to it: a screen's Load, input updates in a loading
// pass, and a test that lets a level play. That makes elapsed times exact, so they can be compared
// for equality.
uint64_t g_now = 0;
uint64_t FakeClock()
{
    return g_now;
}

// One entry for each CreatePart call, in call order. Tests read the flags here because the fake
// screen is given its kind but neither of them.
struct SCreated
{
    EPartKind kind;
    bool returning, fromSplash;
};

// A screen with no content: a test sets its result by hand, and its Load costs time on the fake
// clock, so loading time that leaks into game time shows up.
class CFakePart : public CGamePart
{
public:
    CFakePart(EPartKind kind, uint64_t loadMicroseconds) : m_kind(kind), m_load(loadMicroseconds) {}
    EPartKind GetKind() const override { return m_kind; }
    void Load(CGameApplication&) override { g_now += m_load; }
    void Draw() override {}
    int Update(double time, double) override
    {
        times.push_back(time);
        return 0;
    }
    void SetResult(int result) { m_nResult = result; }
    std::vector<double> times;

private:
    EPartKind m_kind;
    uint64_t m_load;
};

class CFakeFactory : public Game::IPartFactory
{
public:
    explicit CFakeFactory(std::vector<SCreated>& created) : m_created(created) {}
    Engine::ref_ptr<CGamePart> CreatePart(EPartKind kind, bool returning, bool fromSplash) override
    {
        m_created.push_back({kind, returning, fromSplash});
        // Every screen takes 5 s to load.
        return Engine::ref_ptr<CGamePart>(new CFakePart(kind, 5000000));
    }

private:
    // Refers to the fixture's vector, which must outlive the factory held by the application.
    std::vector<SCreated>& m_created;
};

// The application without a window: config defaults in memory, one current
// profile, loose data files in a scratch folder, and loading frames that move
// the fake clock by 50 ms.
class CTestApplication : public CGameApplication
{
public:
    // The qualified name calls the base class's LoadConfig directly, past an override in a class
    // below it.
    void UseDefaultConfig() { CStdGameApplication::LoadConfig(); }
    void UpdateInput() override
    {
        // A pass that lasts a set time needs this step, because the clock would otherwise stand
        // still. At 50 ms a call, 1 s passes in 20 calls.
        if (IsInLoadingPass())
            g_now += 50000;
    }
};

class GameFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_now = 1000000;
        // Set before Start, so that the stopwatch takes its starting point from the fake clock and
        // not from the real one.
        m_timer.SetTimeSource(&FakeClock);
        m_timer.Start();
        // A folder of its own: the cases run as processes side by side.
        ASSERT_FALSE(m_temp.Path().empty());
        m_folder = m_temp.Path();
        std::filesystem::create_directories(m_folder / "xml");
        // The list holds no levels, which is what the message about level 0 in
        // ResultsThatNeedAProfileSayThereIsNone counts on.
        std::ofstream(m_folder / "xml" / "levels.xml") << "<levels/>";
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        // The file manager is shared by the whole process. Both settings are read before they are
        // changed, and TearDown puts them back.
        m_looseBefore = files.AreLooseFilesAllowed();
        m_baseBefore = files.GetBaseFolder();
        files.SetLooseFilesAllowed(true);
        files.SetBaseFolder(m_folder.string().c_str());

        app.SetPartFactory(std::make_unique<CFakeFactory>(created));
        app.UseDefaultConfig();
        profile = new CPlayerProfile;
        profile->SetName("Ann");
        app.GetPlayerProfiles()->InsertProfile(profile, -1);
        // Index 0 has to be the profile just inserted: the tests change it through the raw pointer
        // and expect the application to act on it.
        app.GetPlayerProfiles()->SetCurrentProfileIndex(0);
    }

    void TearDown() override
    {
        m_timer.Stop();
        m_timer.SetTimeSource(nullptr);
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.SetLooseFilesAllowed(m_looseBefore);
        files.SetBaseFolder(m_baseBefore);
    }

    // The cast holds because CFakeFactory makes nothing but CFakePart. A SwitchTo call must come
    // first, since the pointer is dereferenced unchecked.
    CFakePart& Current() { return *static_cast<CFakePart*>(app.GetCurrentPart()); }

    // The current screen reports the result; the next frame tick switches.
    void Finish(int result)
    {
        Current().SetResult(result);
        // The switch is complete when this returns, so Current() is then the next screen, or the
        // same one if the result led nowhere.
        app.OnBeginFrame(0.0, 0.0);
    }

    void SetLocale(const std::string& startLevel)
    {
        // The text goes into the XML unescaped, so startLevel must not contain markup characters.
        const std::string text = "<root><locale lang=\"en\"><strings><string id=\"start_level\">" + startLevel +
            "</string></strings></locale></root>";
        Engine::CXMLFile xml;
        xml.ParseFromMemory(text.data(), text.size());
        app.GetLocaleManager().LoadFromXML(xml.GetRoot());
    }

    Engine::CStopwatch& m_timer = Engine::CStopwatch::GetInstance();
    EngineTest::CTempFolder m_temp{"game-flow"};
    std::filesystem::path m_folder;
    bool m_looseBefore = false;
    Engine::CString m_baseBefore;
    // Declared before app and therefore destroyed after it, which keeps the factory's reference
    // valid for the application's whole life.
    std::vector<SCreated> created;
    CTestApplication app;
    CPlayerProfile* profile = nullptr;
};

} // namespace

TEST_F(GameFlow, SplashLeadsToTheMenuWhichPlaysByTheProfile)
{
    app.SwitchToSplash();
    EXPECT_EQ(Current().GetKind(), EPartKind::Splash);
    Finish(1);
    // Exactly the splash and the menu: a screen created twice or in between would change the
    // count.
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[1].kind, EPartKind::MainMenu);
    EXPECT_FALSE(created[1].returning);
    EXPECT_TRUE(created[1].fromSplash);
    EXPECT_FALSE(app.IsPreloading());

    const struct
    {
        int level, sub;
        EPartKind next;
    } cases[] = {{0, 0, EPartKind::History}, {2, 0, EPartKind::Wheel}, {1, 1, EPartKind::Game}};
    for (const auto& c : cases) {
        // Result 2 leaves the menu, so every round needs a new one. Level 0 leads to the history,
        // level 2 at sub-level 0 to the wheel, and level 1 at sub-level 1 straight into the game.
        app.SwitchToMainMenu(true, false, true);
        profile->SetLevel(c.level);
        profile->SetSubLevel(c.sub);
        Finish(2);
        EXPECT_EQ(Current().GetKind(), c.next) << c.level << "," << c.sub;
    }
}

TEST_F(GameFlow, PlayingAPackUnderWayReleasesTheMusic)
{
    const Engine::ref_ptr<Engine::Sound::CSample> music(new Engine::Sound::CSample("ogg/music/menu.ogg", nullptr));
    for (const int sub : {0, 1}) {
        // Set again in each round, because the round may clear it. The local reference keeps the
        // sample alive, so comparing raw pointers stays valid. Sub-level 0 keeps the music,
        // sub-level 1 drops it.
        app.SetMusic(music);
        app.SwitchToMainMenu(true, false, true);
        profile->SetLevel(2);
        profile->SetSubLevel(sub);
        Finish(2);
        EXPECT_EQ(app.GetMusic().get_raw(), sub == 0 ? music.get_raw() : nullptr) << sub;
    }
}

TEST_F(GameFlow, StartLevelFromTheLocaleSetsTheLevelOfEveryPlay)
{
    const struct
    {
        const char* text;
        int level;
        // The number is read from the front of the text: a leading space and a trailing letter do
        // no harm, so " 3x" gives 3, while "x3" gives 0 and so leads to the history.
        EPartKind next;
    } cases[] = {{"3", 3, EPartKind::Wheel}, {" 3x", 3, EPartKind::Wheel}, {"x3", 0, EPartKind::History}};
    for (const auto& c : cases) {
        SetLocale(c.text);
        // Level 1 is none of the expected values, so a start level that was not applied fails the
        // check.
        profile->SetLevel(1);
        app.SwitchToMainMenu(true, false, true);
        Finish(2);
        EXPECT_EQ(profile->GetLevel(), c.level) << c.text;
        EXPECT_EQ(Current().GetKind(), c.next) << c.text;
        app.GetLocaleManager().Unload();
    }
}

TEST_F(GameFlow, ResultsOfEachScreen)
{
    const struct
    {
        EPartKind from;
        int result;
        EPartKind to;
        bool returning;
    } cases[] = {
        {EPartKind::History, 1, EPartKind::MainMenu, true}, {EPartKind::History, 2, EPartKind::Game, false},
        {EPartKind::Game, 1, EPartKind::Wheel, false},      {EPartKind::Game, 3, EPartKind::MainMenu, true},
        {EPartKind::Wheel, 1, EPartKind::MainMenu, true},   {EPartKind::Wheel, 2, EPartKind::History, false},
    };
    // The two screens differ in every row, so a result that switches nothing fails on the kind.
    // The last entry in created is then the screen that Finish brought up.
    for (const auto& c : cases) {
        switch (c.from) {
        case EPartKind::History:
            app.SwitchToHistory();
            break;
        case EPartKind::Game:
            app.SwitchToGame();
            break;
        default:
            app.SwitchToWheel();
            break;
        }
        Finish(c.result);
        EXPECT_EQ(Current().GetKind(), c.to) << int(c.from) << " " << c.result;
        EXPECT_EQ(created.back().returning, c.returning) << int(c.from) << " " << c.result;
        EXPECT_FALSE(created.back().fromSplash);
    }
}

// The values set first all differ from a fresh pack: sub-level 3 and score 1500 go to 0, and lives
// go from 0 to 3. Level 2 and the shown hint must survive the restart.
TEST_F(GameFlow, LostLevelRestartsThePackAndGoesToTheMenu)
{
    profile->SetLevel(2);
    profile->SetSubLevel(3);
    profile->SetScore(1500);
    profile->SetLives(0);
    profile->SetHintShown(7, true);
    app.SwitchToGame();
    Finish(2);
    EXPECT_EQ(Current().GetKind(), EPartKind::MainMenu);
    EXPECT_EQ(profile->GetLevel(), 2);
    EXPECT_EQ(profile->GetSubLevel(), 0);
    EXPECT_EQ(profile->GetScore(), 0);
    EXPECT_EQ(profile->GetLives(), 3);
    EXPECT_TRUE(profile->GetHintShown(7));
}

TEST_F(GameFlow, UnknownResultsKeepTheScreenAndQuitEndsTheLoop)
{
    for (const auto& c : {std::pair{EPartKind::Game, 7}, std::pair{EPartKind::Wheel, 3}}) {
        c.first == EPartKind::Game ? app.SwitchToGame() : app.SwitchToWheel();
        CGamePart* before = app.GetCurrentPart();
        Finish(c.second);
        // The second tick shows that a result nobody handles stays set and still does nothing on
        // later frames.
        Finish(c.second);
        EXPECT_EQ(app.GetCurrentPart(), before);
        EXPECT_EQ(app.GetCurrentPart()->GetResult(), c.second);
    }
    app.SwitchToMainMenu(true, false, true);
    // ProcessMessages returns true once the loop should end. Result 1 of the menu brings that
    // about without a switch, so the menu stays current.
    EXPECT_FALSE(app.ProcessMessages());
    Finish(1);
    EXPECT_TRUE(app.ProcessMessages());
    EXPECT_EQ(Current().GetKind(), EPartKind::MainMenu);
}

TEST_F(GameFlow, ResultsThatNeedAProfileSayThereIsNone)
{
    // Screens can still be switched to without a current profile; it is handling result 2 of the
    // menu and of the game that throws.
    app.GetPlayerProfiles()->SetCurrentProfile(nullptr);
    app.SwitchToMainMenu(true, false, true);
    EXPECT_EQ(EngineTest::ThrownMessage([&] { Finish(2); }), "no current player profile");
    app.SwitchToGame();
    EXPECT_EQ(EngineTest::ThrownMessage([&] { Finish(2); }), "no current player profile");
    EXPECT_EQ(EngineTest::ThrownMessage([&] { app.GetLevelDesc(0); }), "level 0 is not in xml/levels.xml (0 levels)");
}

TEST_F(GameFlow, GameTimeContinuesOverASwitch)
{
    app.SwitchToGame();
    // Taken after the switch, so the game screen's own load is already behind it.
    const uint64_t before = m_timer.GetElapsedMicroseconds();
    g_now += 200000; // the level plays for 0.2 s
    Finish(1); // the wheel loads for 5 s, with a loading pass
    EXPECT_EQ(Current().GetKind(), EPartKind::Wheel);
    // Counting the wheel's load would give at least 5.2 s more than before, not 0.2 s.
    EXPECT_EQ(m_timer.GetElapsedMicroseconds(), before + 200000);

    app.SwitchToSplash();
    Finish(1); // the menu's 1 s preload pass with the progress bar
    // The splash and the menu have each added a 5 s load to the fake clock, and the preload pass
    // more, yet game time has not moved.
    EXPECT_EQ(m_timer.GetElapsedMicroseconds(), before + 200000);
}
