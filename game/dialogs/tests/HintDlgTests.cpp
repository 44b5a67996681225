// The hint bubble: fitted to its text, placed on the side of its point that
// has more room, drawn from nine tiles.
#include "game/dialogs/GameHintDlg.h"
#include "game/dialogs/tests/DialogsFixture.h"

#include <gtest/gtest.h>

using Engine::Geometry::CRect;
using Game::CGameHintDlg;

namespace {

class HintBubble : public GameTest::CDialogsFixture
{
protected:
    // The bubble designed at (20, -120) 200 x 100 relative to its point,
    // with its text at (30, -110) 150 x 60 and the corner control at
    // (190, -40) 20 x 10.
    CGameHintDlg& Open()
    {
        dialog = Build({{"hint", "CGameHintDlg", 20, -120, 200, 100, 0, 1},
                        {"text", "Engine::Controls::CButton", 30, -110, 150, 60, 1002, 0},
                        {"corner", "CPuzzleButton", 190, -40, 20, 10, 1001, 0}});
        auto* hint = dynamic_cast<CGameHintDlg*>(dialog.get_raw());
        EXPECT_TRUE(hint);
        return *hint;
    }

    Engine::ref_ptr<Engine::Controls::CBaseControl> dialog;
};

} // namespace

TEST_F(HintBubble, FlipsOnlyPastTheScreensMiddle)
{
    const CRect desktop = manager.GetDesktop()->GetClientRect();
    const int W = desktop.GetWidth(), H = desktop.GetHeight();
    const struct
    {
        int x, y;
        bool flipX, flipY;
        CRect where; // the bubble's rectangle after placing
    } cases[] = {
        {W / 2, H / 2, false, false, {W / 2 + 20, H / 2 - 120, W / 2 + 220, H / 2 - 20}},
        {W / 2 + 1, H / 2, true, false, {W / 2 + 1 - 220, H / 2 - 120, W / 2 + 1 - 20, H / 2 - 20}},
        // Flipped downwards: its top edge where its bottom edge was designed.
        {W / 2, H / 2 - 1, false, true, {W / 2 + 20, H / 2 - 1 - 20, W / 2 + 220, H / 2 - 1 + 80}},
    };
    for (const auto& c : cases) {
        CGameHintDlg& hint = Open();
        const CRect text = hint.GetChildByID(1002)->GetWindowRect();
        hint.PlaceAt(c.x, c.y);
        EXPECT_EQ(hint.IsFlippedX(), c.flipX) << c.x << "," << c.y;
        EXPECT_EQ(hint.IsFlippedY(), c.flipY) << c.x << "," << c.y;
        EXPECT_EQ(hint.GetWindowRect(), c.where) << c.x << "," << c.y;
        // Flipped downwards, the text sits 20 pixels lower inside.
        EXPECT_EQ(hint.GetChildByID(1002)->GetWindowRect().top, text.top + (c.flipY ? 20 : 0));
        dialog->Close();
    }
}

TEST_F(HintBubble, ASwapHintPointsAtTheStoneOnTheSideItOpensTo)
{
    const CRect desktop = manager.GetDesktop()->GetClientRect();
    const int W = desktop.GetWidth(), H = desktop.GetHeight();
    // Its pointer rests on the stone farthest the way it opens, so that the
    // bubble lies past both stones (the upper or left one comes first).
    const struct
    {
        std::vector<Engine::Geometry::CPoint> stones;
        bool flipY;
        CRect where;
    } cases[] = {
        // High on the screen it opens downwards: past the lower stone.
        {{{100, 100}, {100, 156}}, true, {120, 136, 320, 236}},
        // Across the screen's middle, the pair's middle below it: it opens
        // upwards, past the upper stone (the upper one alone would open it
        // downwards over the lower one).
        {{{100, H / 2 - 20}, {100, H / 2 + 36}}, false, {120, H / 2 - 140, 320, H / 2 - 40}},
        // Side by side: from the left stone, as a hint of one cell.
        {{{W / 2 - 10, 100}, {W / 2 + 46, 100}}, true, {W / 2 + 10, 80, W / 2 + 210, 180}},
    };
    for (const auto& c : cases) {
        CGameHintDlg& hint = Open();
        const CRect text = hint.GetChildByID(1002)->GetWindowRect();
        hint.PlaceAt(c.stones);
        EXPECT_EQ(hint.IsFlippedY(), c.flipY) << c.stones[0].y;
        EXPECT_FALSE(hint.IsFlippedX()) << c.stones[0].y;
        EXPECT_EQ(hint.GetWindowRect(), c.where) << c.stones[0].y;
        EXPECT_EQ(hint.GetChildByID(1002)->GetWindowRect().top, text.top + (c.flipY ? 20 : 0));
        dialog->Close();
    }
}

TEST_F(HintBubble, FitsTheTextWithItsMarginsKeepingTheCornerControlsDistance)
{
    CGameHintDlg& hint = Open();
    // Without a font the text measures nothing: the padded text is 16 x 21
    // in place of the 150 x 60 text control, and the bubble shrinks by the
    // difference.
    hint.FitToText();
    EXPECT_EQ(hint.GetWindowRect(), CRect(20, -120, 20 + 200 - 134, -120 + 100 - 39));
    // In the bubble's client coordinates, inside the margins.
    EXPECT_EQ(hint.GetChildByID(1002)->GetWindowRect(), CRect(15, 20, 16, 21));
    EXPECT_EQ(hint.GetChildByID(1001)->GetWindowRect(), CRect(170 - 134, 80 - 39, 190 - 134, 90 - 39));
}

TEST_F(HintBubble, TakesItsTextFromTheLocaleAndNeedsItsTiles)
{
    CGameHintDlg& hint = Open();
    UseLocale("EN", {{"HINT7", "Match three"}});
    hint.SetHintText(app.GetLocaleManager(), 7);
    EXPECT_STREQ(hint.GetChildByID(1002)->GetTextUTF8().c_str(), "Match three");
    EXPECT_ANY_THROW(hint.SetHintText(app.GetLocaleManager(), 8));
}

TEST_F(HintBubble, NineTilesCoverTheBubbleAndTradePlacesWhenFlipped)
{
    const auto tiles = MakeSprFile({{"tip_center", {4, 4}},
                                    {"tip_left", {6, 4}},
                                    {"tip_right", {8, 4}},
                                    {"tip_top", {4, 10}},
                                    {"tip_bottom", {4, 12}},
                                    {"tip_left_top", {6, 10}},
                                    {"tip_right_top", {8, 10}},
                                    {"tip_left_bottom", {6, 12}},
                                    {"tip_right_bottom", {8, 12}}});
    const struct
    {
        int x, y; // the point: flips past the screen's middle
        int flags;
        float centerX, centerY, topY;
    } cases[] = {
        {100, 500, 0, 6, 10, 0}, // as authored
        {700, 100, Engine::Graphics::SPRITE_FLIP_X | Engine::Graphics::SPRITE_FLIP_Y, 8, 12, 90}, // 200 x 100
    };
    for (const auto& c : cases) {
        CGameHintDlg& hint = Open();
        hint.LoadTipSprites(tiles.get_raw());
        hint.PlaceAt(c.x, c.y);
        drawing->sprites.clear();
        hint.Draw(*drawing);
        // The nine tiles, then the two children's own drawing.
        ASSERT_GE(drawing->sprites.size(), 9u);
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ(drawing->sprites[i].flags, c.flags) << i;
        const auto& leftTop = drawing->sprites[0];
        EXPECT_EQ(leftTop.sprite, tiles->GetAnimSprite("tip_left_top"));
        EXPECT_EQ(leftTop.y, c.topY);
        const auto& center = drawing->sprites[5];
        EXPECT_EQ(center.sprite, tiles->GetAnimSprite("tip_center"));
        EXPECT_EQ(center.x, c.centerX);
        EXPECT_EQ(center.y, c.centerY);
        EXPECT_EQ(center.scaleX, 200.0f - 6 - 8); // stretched over the middle
        EXPECT_EQ(center.scaleY, 100.0f - 10 - 12);
        dialog->Close();
    }
}
