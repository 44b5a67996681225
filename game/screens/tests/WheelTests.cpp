// The wheel screen's timeline measured from its first update: the wheel's
// turn, the figures, the door, the rays, the sound cues, the number shown,
// the ending's white-out and final picture, where the won relic lands, and
// the dialog's locked first second and the fade after a choice.
#include "game/screens/PartWheel.h"

#include "engine/core/MathConstants.h"
#include "game/dialogs/tests/DialogsFixture.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using Game::CPartWheel;

namespace {

constexpr double kFirstUpdate = 50.0; // the first update's game time
constexpr double kFrameStep = 1.0 / 30;
// A degree of the wheel's turn as the player sees it, in the radians the
// wheel is drawn turned by: pi / 180. The angles are compared to four units
// in the last place, which the rounding of the factor the wheel turns by
// stays within.
constexpr float kDegree = 0.0174532925f;

// Runs the screen's updates from its first at kFirstUpdate up to kFirstUpdate + seconds.
void RunTo(CPartWheel& wheel, double seconds, double& now)
{
    while (now < kFirstUpdate + seconds - 1e-9) {
        now = std::min(now + kFrameStep, kFirstUpdate + seconds);
        wheel.Update(now, kFrameStep);
    }
}

TEST(Wheel, SectorTableWrapsOnceEachWay)
{
    const struct
    {
        int sector;
        float degrees;
    } cases[] = {{0, 0.0f}, {1, 56.0f}, {2, 117.5f},  {3, 181.0f},  {4, 239.0f}, {5, 303.0f},
                 {6, 0.0f}, {7, 56.0f}, {11, 303.0f}, {-1, 303.0f}, {-6, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CPartWheel::GetSectorAngle(c.sector), c.degrees * kDegree) << c.sector;
}

TEST(Wheel, OrdinaryVisitTurnsOneSectorBetweenSixAndEightSeconds)
{
    CPartWheel wheel;
    wheel.Start(2, 7);
    double now = kFirstUpdate;
    wheel.Update(now, kFrameStep);
    EXPECT_FLOAT_EQ(wheel.GetWheelAngle(), 56.0f * kDegree);
    EXPECT_EQ(wheel.GetShownNumber(), 2);
    EXPECT_TRUE(wheel.IsRelicFlying());

    RunTo(wheel, 5.5, now);
    EXPECT_FALSE(wheel.IsRelicFlying());
    EXPECT_FLOAT_EQ(wheel.GetWheelAngle(), 56.0f * kDegree);
    EXPECT_EQ(wheel.GetRegentFrame(), 2); // 0 to 4.1 over 5-6 s, eased
    EXPECT_NEAR(wheel.GetDoorOffset(), -75.0f / 7.0f, 1e-4);

    RunTo(wheel, 7.0, now);
    const float half = (56.0f + 117.5f) / 2.0f * kDegree;
    EXPECT_NEAR(wheel.GetWheelAngle(), half, 1e-4);
    EXPECT_EQ(wheel.GetIndianFrame(), 7); // floor(15.9 / 2)
    EXPECT_EQ(wheel.GetShownNumber(), 2);

    RunTo(wheel, 8.1, now);
    EXPECT_FLOAT_EQ(wheel.GetWheelAngle(), 117.5f * kDegree);
    EXPECT_EQ(wheel.GetIndianFrame(), 15);
    EXPECT_EQ(wheel.GetRegentFrame(), 4);
    EXPECT_NEAR(wheel.GetDoorOffset(), -150.0f / 7.0f, 1e-4);
    EXPECT_EQ(wheel.GetShownNumber(), 3);
    EXPECT_FLOAT_EQ(wheel.GetRayValue(), 1.0f);
    EXPECT_FLOAT_EQ(wheel.GetBigRayAlpha(), 0.0f);
    EXPECT_FALSE(wheel.IsFinalShown());
    EXPECT_EQ(wheel.GetResult(), 0);
}

TEST(Wheel, SixthVisitKeepsTheWheelStillAndRaisesTheBigRay)
{
    CPartWheel wheel;
    wheel.Start(6, 7);
    double now = kFirstUpdate;
    wheel.Update(now, kFrameStep);
    RunTo(wheel, 7.0, now);
    EXPECT_FLOAT_EQ(wheel.GetWheelAngle(), 303.0f * kDegree);
    EXPECT_EQ(wheel.GetIndianFrame(), 0);
    EXPECT_NEAR(wheel.GetBigRayAlpha(), 0.35f, 1e-4);
    EXPECT_EQ(wheel.GetShownNumber(), 6);
    RunTo(wheel, 8.1, now);
    EXPECT_FLOAT_EQ(wheel.GetWheelAngle(), 303.0f * kDegree);
    EXPECT_FLOAT_EQ(wheel.GetRayValue(), 0.0f);
    EXPECT_FLOAT_EQ(wheel.GetBigRayAlpha(), 0.7f);
    EXPECT_EQ(wheel.GetShownNumber(), 7);
}

TEST(Wheel, ProfileLevelZeroShowsTheFirstVisit)
{
    CPartWheel wheel;
    wheel.Start(0, 7);
    EXPECT_EQ(wheel.GetLevel(), 1);
    double now = kFirstUpdate;
    wheel.Update(now, kFrameStep);
    EXPECT_FLOAT_EQ(wheel.GetWheelAngle(), 0.0f);
    EXPECT_EQ(wheel.GetShownNumber(), 1);
    RunTo(wheel, 8.1, now);
    EXPECT_FLOAT_EQ(wheel.GetWheelAngle(), 56.0f * kDegree);
    EXPECT_NEAR(wheel.GetDoorOffset(), -75.0f / 7.0f, 1e-4);
    EXPECT_EQ(wheel.GetShownNumber(), 2);
}

TEST(Wheel, SoundCuesFireOnceEachInTheirOrderEvenOverALongFrame)
{
    EngineTest::CLogCapture log;
    const std::vector<std::string> expected = {"m_pAmuletWinEvent->Confirm();", "m_pWheelRotateEvent->Confirm();",
                                               "m_pRegentEvent->Confirm();"};
    {
        CPartWheel wheel;
        wheel.Start(3, 7);
        double now = kFirstUpdate;
        wheel.Update(now, kFrameStep);
        RunTo(wheel, 3.8, now);
        EXPECT_TRUE(log.Lines().empty()); // not yet: the start must be passed
        RunTo(wheel, 3.8 + kFrameStep, now);
        EXPECT_EQ(log.Lines(), std::vector<std::string>(expected.begin(), expected.begin() + 1));
        RunTo(wheel, 6.0 + kFrameStep, now);
        RunTo(wheel, 9.0, now);
        EXPECT_EQ(log.Lines(), expected);
    }
    {
        // One update jumps from the start past all three.
        EngineTest::CLogCapture jump;
        CPartWheel wheel;
        wheel.Start(3, 7);
        wheel.Update(kFirstUpdate, kFrameStep);
        wheel.Update(kFirstUpdate + 7.0, 7.0);
        wheel.Update(kFirstUpdate + 7.5, 0.5);
        EXPECT_EQ(jump.Lines(), expected);
    }
}

TEST(Wheel, EndingSpinsUpTurnsWhiteAndShowsTheFinalPicture)
{
    CPartWheel wheel;
    wheel.Start(7, 7);
    double now = kFirstUpdate;
    wheel.Update(now, kFrameStep);
    RunTo(wheel, 9.0, now);
    // Six turns over 6 s from 6 s, accelerating: (3/6)^4 of the way at 9 s.
    EXPECT_NEAR(wheel.GetWheelAngle(), 37.69911f / 16.0f, 1e-3);
    EXPECT_FLOAT_EQ(wheel.GetWhite(), 0.0f);
    RunTo(wheel, 11.0, now);
    EXPECT_GT(wheel.GetWhite(), 0.5f);
    EXPECT_FALSE(wheel.IsFinalShown());
    EXPECT_FLOAT_EQ(wheel.GetRayValue(), 1.0f);
    RunTo(wheel, 12.1, now);
    EXPECT_TRUE(wheel.IsFinalShown());
    EXPECT_NEAR(wheel.GetWheelAngle(), 37.69911f, 1e-3);
    EXPECT_EQ(wheel.GetIndianFrame(), 0);
    EXPECT_EQ(wheel.GetShownNumber(), 8);
}

TEST(Wheel, WonRelicLandsWhereTheTurnedWheelDrawsIt)
{
    using Engine::Geometry::CVector2;
    // A relic picture 118 px above the wheel's centre, about which it turns.
    const CVector2 top = CPartWheel::RelicTarget(CVector2(400, 320), 400, 202, 0.0f);
    EXPECT_FLOAT_EQ(top.x, 400.0f);
    EXPECT_FLOAT_EQ(top.y, 202.0f);
    // A quarter turn clockwise on the screen moves it to the right.
    const CVector2 right = CPartWheel::RelicTarget(CVector2(400, 320), 400, 202, Engine::kPiFloat / 2);
    EXPECT_NEAR(right.x, 518.0f, 1e-3);
    EXPECT_NEAR(right.y, 320.0f, 1e-3);
}

} // namespace

namespace {

// The wheel over its dialog built by the controls builder as the place
// document builds it: the menu button 1001 and the onward button 1002.
class WheelDialog : public GameTest::CDialogsFixture
{
protected:
    void Open(int level)
    {
        Engine::ref_ptr<Engine::Controls::CBaseControl> built =
            Build({{"wheel_dlg", "CWheelDlg", 0, 548, 800, 52, 0, 1},
                   {"menu", "CPuzzleButton", 40, 550, 170, 46, 1001, 4, {}, {}, {{"visible", true}}},
                   {"go", "CPuzzleButton", 590, 550, 170, 46, 1002, 4}});
        dialog = Engine::ref_ptr<Game::CWheelDlg>(dynamic_cast<Game::CWheelDlg*>(built.get_raw()));
        ASSERT_TRUE(dialog);
        dialog->GetChildByID(1002)->Show();
        screen = std::make_unique<CPartWheel>();
        screen->Start(level, 7, dialog);
        now = kFirstUpdate;
        screen->Update(now, kFrameStep);
    }
    void Click(int id)
    {
        const Engine::Geometry::CPoint centre = dialog->GetChildByID(id)->GetScreenRect().GetCenter();
        MoveTo(centre.x, centre.y);
        Press();
        Release();
    }

    std::unique_ptr<CPartWheel> screen;
    Engine::ref_ptr<Game::CWheelDlg> dialog;
    double now = 0.0;
};

} // namespace

TEST_F(WheelDialog, ChoicesWaitForTheFadeInAndEndAfterAFadeToBlack)
{
    const struct
    {
        int button;
        int result;
    } cases[] = {{1001, 1}, {1002, 2}};
    for (const auto& c : cases) {
        Open(3);
        EXPECT_TRUE(screen->IsInputLocked());
        RunTo(*screen, 0.5, now);
        Click(c.button);
        EXPECT_EQ(dialog->GetCommand(), 0) << "locked in the first second";
        RunTo(*screen, 1.1, now);
        EXPECT_FALSE(screen->IsInputLocked());
        EXPECT_FLOAT_EQ(screen->GetFade(), 0.0f);
        Click(c.button);
        RunTo(*screen, 1.2, now);
        EXPECT_TRUE(screen->IsInputLocked());
        // The other button cannot change the choice any more.
        Click(c.button == 1001 ? 1002 : 1001);
        EXPECT_EQ(dialog->GetCommand(), c.button);
        RunTo(*screen, 1.7, now);
        EXPECT_GT(screen->GetFade(), 0.2f);
        EXPECT_LT(screen->GetFade(), 0.9f);
        EXPECT_EQ(screen->GetResult(), 0);
        RunTo(*screen, 2.3, now);
        EXPECT_EQ(screen->GetResult(), c.result) << c.button;
        const int dialogs = manager.GetDesktop()->GetChildCount();
        screen.reset();
        EXPECT_EQ(manager.GetDesktop()->GetChildCount(), dialogs - 1) << "the screen closes its dialog";
    }
}

TEST_F(WheelDialog, EndingHidesTheMenuButtonAndStillLeavesBeforeTheFinalPicture)
{
    Open(7);
    EXPECT_FALSE(dialog->GetChildByID(1001)->IsVisible(false));
    EXPECT_TRUE(dialog->GetChildByID(1002)->IsVisible(false));
    RunTo(*screen, 2.0, now);
    Click(1002);
    RunTo(*screen, 3.2, now);
    EXPECT_EQ(screen->GetResult(), 2);
    EXPECT_FALSE(screen->IsFinalShown());
}
