// The main menu's intro timeline, measured from its first update, and the
// returning menu's music start.
#include "game/board/GameSettings.h"
#include "game/screens/PartMainMenu.h"

#include <gtest/gtest.h>

using Game::CPartMainMenu;

namespace {

Game::CGameSettings MenuSettings()
{
    Game::CGameSettings settings;
    settings.AddFloat("mainmenu_appear_duration", 1.0f);
    settings.AddFloat("mainmenu_door_appear_start_time", 0.3f);
    settings.AddFloat("mainmenu_door_appear_duration", 1.2f);
    settings.AddFloat("mainmenu_door_shift_ease", 0.5f);
    return settings;
}

struct SIntroCase
{
    double time; // after the first update
    bool zoomed;
    float scale;
    float logoDrop;
    float textAlpha;
    float door; // < 0: opening, strictly between closed and open
    bool running;
};

void Check(bool returning, const std::vector<SIntroCase>& cases)
{
    const Game::CGameSettings settings = MenuSettings();
    CPartMainMenu menu(returning, !returning);
    const double t0 = 20.0, step = 1.0 / 30;
    menu.StartIntro(t0, step, settings);
    EXPECT_FALSE(menu.IsCursorVisible());
    for (const SIntroCase& c : cases) {
        menu.AdvanceIntro(t0 + c.time, step);
        SCOPED_TRACE(testing::Message() << (returning ? "returning" : "first show") << " at " << c.time);
        EXPECT_EQ(menu.IsZoomFinished(), c.zoomed);
        EXPECT_NEAR(menu.GetSceneScale(), c.scale, 1e-4);
        EXPECT_NEAR(menu.GetLogoDrop(), c.logoDrop, 1e-3);
        EXPECT_NEAR(menu.GetTextAlpha(), c.textAlpha, 1e-4);
        if (c.door < 0) {
            EXPECT_GT(menu.GetDoorShift(), 0.0f);
            EXPECT_LT(menu.GetDoorShift(), 150.0f);
        } else {
            EXPECT_FLOAT_EQ(menu.GetDoorShift(), c.door);
        }
        EXPECT_EQ(menu.IsIntroRunning(), c.running);
        // The cursor stays hidden while the intro runs.
        EXPECT_EQ(menu.IsCursorVisible(), !c.running);
        EXPECT_EQ(menu.GetResult(), 0);
        EXPECT_STREQ(menu.GetMenuState(), c.running ? "intro" : "idle");
    }
}

} // namespace

TEST(MainMenuIntro, FirstShowFliesThroughTheHoleZoomsDropsTheLogoThenOpensTheDoor)
{
    const float far = 1.0f / 2.8726072f;
    Check(false,
          {
              {0.0, false, far, -170.0f, 0.0f, 0.0f, true},
              {1.0, false, far, -170.0f, 0.0f, 0.0f, true}, // the zoom starts at 1.36 s
              {8.55, false, 1.0f, -170.0f, 0.0f, 0.0f, true}, // almost there; the logo falls from 8.56 s
              {9.4, true, 1.0f, 0.0f, 1.0f, 0.0f, true}, // in place at 9.36 s
              {10.0, true, 1.0f, 0.0f, 1.0f, -1.0f, true}, // the door opens from 9.66 s for 1.2 s
              {10.9, true, 1.0f, 0.0f, 1.0f, 150.0f, true}, // open; the end is seen an update later
              {10.95, true, 1.0f, 0.0f, 1.0f, 150.0f, false},
          });
}

TEST(MainMenuIntro, ReturningMenuShowsTheSceneAtOnceAndOpensTheDoorAfterItsDelay)
{
    Check(true,
          {
              {0.0, true, 1.0f, 0.0f, 1.0f, 0.0f, true},
              {0.25, true, 1.0f, 0.0f, 1.0f, 0.0f, true},
              {0.9, true, 1.0f, 0.0f, 1.0f, -1.0f, true},
              {1.55, true, 1.0f, 0.0f, 1.0f, 150.0f, true},
              {1.6, true, 1.0f, 0.0f, 1.0f, 150.0f, false},
          });
}

TEST(MainMenuIntro, ReturningMusicStartsInsideEvenAShortPiece)
{
    EXPECT_EQ(CPartMainMenu::ReturnMusicFrame(44100 * 57), 1411200);
    EXPECT_EQ(CPartMainMenu::ReturnMusicFrame(1000000), 411200);
    EXPECT_EQ(CPartMainMenu::ReturnMusicFrame(1411200), 0);
    EXPECT_EQ(CPartMainMenu::ReturnMusicFrame(0), 0);
}
