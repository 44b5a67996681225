// The level screen's messages: when each has played, where its letters
// are drawn, and the locale's longer timings.
#include "game/dialogs/GameLoseDlg.h"
#include "game/dialogs/GameReadyDlg.h"
#include "game/dialogs/GameWinDlg.h"
#include "game/dialogs/PuzzleMessageLettersDlg.h"
#include "game/dialogs/tests/DialogsFixture.h"

#include "engine/reflection/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Game::CPuzzleMessageLettersDlg;

namespace {

class Messages : public GameTest::CDialogsFixture
{
protected:
    // A full-screen message dialog of the class with n letters 40 x 40 in a
    // row from (100, 50).
    CPuzzleMessageLettersDlg& Open(const char* className, int letters)
    {
        std::vector<GameTest::SDialogObject> objects;
        for (int i = 0; i < letters; ++i)
            objects.push_back({"letter" + std::to_string(i), "", 100.0f + 40.0f * float(i), 50, 40, 40, 0, 1});
        const auto* layer = MakeLayer(objects);
        dialog = Build({{"message", className, 0, 0, 800, 600, 0, 0}});
        auto* message = dynamic_cast<CPuzzleMessageLettersDlg*>(dialog.get_raw());
        EXPECT_TRUE(message) << className;
        message->SetLettersLayer(const_cast<Engine::Graphics::PlaceFile::CPlaceLayer*>(layer));
        return *message;
    }
    // The elapsed time of the first update at which the message has played,
    // stepping 1/100 s from game time 50.
    double PlayedAt(CPuzzleMessageLettersDlg& message)
    {
        const double t0 = 50.0, step = 0.01;
        for (int i = 0; i < 1000; ++i) {
            UpdateAt(t0 + i * step, step);
            if (message.IsFinished())
                return i * step;
        }
        return -1;
    }
    std::vector<Engine::Controls::SRecordedSprite> Drawn()
    {
        drawing->sprites.clear();
        dialog->Draw(*drawing);
        return drawing->sprites;
    }

    Engine::ref_ptr<Engine::Controls::CBaseControl> dialog;
};

} // namespace

TEST_F(Messages, EachMessageHasPlayedAtItsTime)
{
    const struct
    {
        const char* className;
        const char* lang;
        int letters;
        double end;
    } cases[] = {
        {"CGameReadyDlg", "EN", 8, 1.3},         {"CGameReadyDlg", "RU", 8, 1.5}, {"CGameGoDlg", "EN", 1, 2.6},
        {"CGameGoDlg", "EN", 5, 2.6 + 0.03 * 4}, {"CGameWinDlg", "EN", 4, 3.0},   {"CGameWinDlg", "RU", 4, 4.0},
        {"CGameWinDlg", "EN", 14, 3.0}, // late letters skip their hold
        {"CGameLoseDlg", "EN", 4, 3.5},
    };
    for (const auto& c : cases) {
        UseLocale(c.lang);
        CPuzzleMessageLettersDlg& message = Open(c.className, c.letters);
        EXPECT_TRUE(message.IsFinished()); // nothing runs before the first update
        const double at = PlayedAt(message);
        EXPECT_GT(at, c.end - 0.005) << c.className << " " << c.lang << " " << c.letters;
        EXPECT_LT(at, c.end + 0.015) << c.className << " " << c.lang << " " << c.letters;
        dialog->Close();
    }
}

TEST_F(Messages, LettersFlyInFromACircleAndTheLostOnesStayInPlace)
{
    // The first letter starts at the bottom of the circle, invisible.
    Open("CGameGoDlg", 2);
    EXPECT_TRUE(Drawn().empty()); // nothing before the first update
    UpdateAt(10.0);
    auto sprites = Drawn();
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_FLOAT_EQ(sprites[0].x, 400.0f);
    EXPECT_FLOAT_EQ(sprites[0].y, 600.0f);
    EXPECT_FLOAT_EQ(sprites[1].x, float(std::sin(1.0) * 300 + 400));
    EXPECT_EQ(sprites[0].colors[0] >> 24, 0u);
    dialog->Close();

    // Lost: opaque at its place in the word from the start, scaled about
    // the screen's centre.
    Game::CGameLoseDlg& lose = static_cast<Game::CGameLoseDlg&>(Open("CGameLoseDlg", 1));
    UpdateAt(20.0);
    UpdateAt(21.0);
    UpdateAt(21.0); // the draw shows the state of the clock's last time
    const float s = lose.GetLetterScale(0);
    EXPECT_NEAR(s, 1.4f, 1e-4);
    sprites = Drawn();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_NEAR(sprites[0].x, (120.0f - 400.0f) * s + 400.0f, 1e-3);
    EXPECT_NEAR(sprites[0].y, (70.0f - 300.0f) * s + 300.0f, 1e-3);
    EXPECT_FLOAT_EQ(sprites[0].scaleX, s);
    EXPECT_EQ(sprites[0].colors[0] >> 24, 0xFFu);
}

TEST_F(Messages, AnEmptyLayerDrawsNothingNotEvenTheChildren)
{
    Open("CGameGoDlg", 0);
    UpdateAt(1.0);
    UpdateAt(2.0);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_TRUE(static_cast<CPuzzleMessageLettersDlg&>(*dialog).IsFinished());
}

TEST_F(Messages, ReadySlidesItsTwoWordsAndNeverReadsPastTheLayer)
{
    const struct
    {
        const char* lang;
        int letters;
        int firstWord;
    } cases[] = {{"EN", 8, 3}, {"RU", 8, 4}, {"", 8, 3}, {"RU", 2, 2}};
    for (const auto& c : cases) {
        if (*c.lang)
            UseLocale(c.lang);
        else
            app.GetLocaleManager().Unload();
        auto& ready = static_cast<Game::CGameReadyDlg&>(Open("CGameReadyDlg", c.letters));
        EXPECT_EQ(ready.GetFirstWordLength(), c.firstWord) << c.lang << c.letters;
        UpdateAt(5.0);
        const auto sprites = Drawn();
        ASSERT_EQ(int(sprites.size()), c.letters);
        for (int i = 0; i < c.letters; ++i) {
            const float slide = i < c.firstWord ? -500.0f : 500.0f;
            EXPECT_NEAR(sprites[size_t(i)].x, (120.0f + 40.0f * float(i) + slide - 400.0f) * 0.85f + 400.0f, 1e-3)
                << c.lang << " letter " << i;
        }
        dialog->Close();
    }
}

TEST_F(Messages, ThePopFadesInHoldsAndFadesOut)
{
    dialog = Build({{"message", "CPuzzleMessageDlg", 300, 250, 200, 100, 0, 1}});
    auto& pop = static_cast<Game::CPuzzleMessageDlg&>(*dialog);
    const struct
    {
        double t;
        float alpha;
    } cases[] = {{0.0, 0.0f}, {0.6, 1.0f}, {1.0, 1.0f}, {1.35, 1.0f}, {2.0, 0.0f}};
    for (const auto& c : cases) {
        UpdateAt(c.t);
        UpdateAt(c.t); // values are read before the clock moves
        EXPECT_NEAR(pop.GetAlpha(), c.alpha, 1e-5) << c.t;
        EXPECT_NEAR(pop.GetScale(), c.alpha, 1e-5) << c.t;
    }
    const auto sprites = Drawn();
    ASSERT_EQ(sprites.size(), 1u);
    // Centred on the picture's centre, in the dialog's client coordinates.
    EXPECT_FLOAT_EQ(sprites[0].x, 100.0f);
    EXPECT_FLOAT_EQ(sprites[0].y, 50.0f);
}
