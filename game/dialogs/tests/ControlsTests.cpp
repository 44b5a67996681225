// The game's static, edit and sliders: their looks, the capitals typed into
// an edit, and the volume slider's value.
#include "game/dialogs/PuzzleEdit.h"
#include "game/dialogs/PuzzleList.h"
#include "game/dialogs/PuzzleStatic.h"
#include "game/dialogs/PuzzleVolumeSlider.h"
#include "game/dialogs/tests/DialogsFixture.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

using namespace Game;

namespace {

class GameControls : public GameTest::CDialogsFixture
{
protected:
    template <class T> T& Child(int32_t id)
    {
        auto* control = dynamic_cast<T*>(dialog->FindChildByID(id));
        EXPECT_TRUE(control) << id;
        return *control;
    }

    // A dialog with a static 1, an edit 2, a volume slider 3 and a scroll
    // bar 4, all shown.
    void SetUp() override
    {
        CDialogsFixture::SetUp();
        const std::vector<std::pair<std::string, bool>> shown = {{"visible", true}};
        dialog = Build({{"dialog", "CPuzzleDlg", 0, 0, 400, 300, 0, 0},
                        {"label", "CPuzzleStatic", 10, 10, 100, 20, 1, 0},
                        {"name", "class CPuzzleEdit", 10, 40, 200, 20, 2, 0, {}, {}, shown},
                        {"music", "CPuzzleVolumeSlider", 10, 80, 200, 20, 3, 0, {}, {}, shown},
                        {"scroll", "CPuzzleScroll", 300, 10, 20, 200, 4, 0, {}, {}, shown}});
    }

    Engine::ref_ptr<Engine::Controls::CBaseControl> dialog;
};

} // namespace

TEST_F(GameControls, StaticsAreUnclippedAndWhiteAndControlsTakeTheGamesStyle)
{
    auto& label = Child<CPuzzleStatic>(1);
    EXPECT_EQ(label.GetStyle(), 0x60000000u); // the engine static's style: shown
    EXPECT_TRUE(label.IsNoClip());
    EXPECT_EQ(label.GetTextColor(), 0xFFFFFFFFu);
    for (int32_t id : {2, 3, 4}) // the child bit from the game, the visible bit from the document
        EXPECT_EQ(dialog->FindChildByID(id)->GetStyle() & 0xFF000000u, 0x60000000u) << id;
    EXPECT_EQ(Child<CPuzzleEdit>(2).GetTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(Child<CPuzzleEdit>(2).GetSelectionColor(), 0xFFC56A31u);
}

TEST_F(GameControls, TypedLettersBecomeCapitalsAndUnknownOnesAreRefused)
{
    // Small and capital e acute, y diaeresis and c acute; a macron and
    // z caron in one form only.
    GameTest::SFakeFont font(u"abAB1 \u00e9\u00c9\u00ff\u0178\u0106\u0107\u0101\u017d");
    auto& edit = Child<CPuzzleEdit>(2);
    edit.SetFont(font.font.get_raw(), false);
    const struct
    {
        char16_t typed, inserted;
    } cases[] = {
        {u'a', u'A'},
        {u'B', u'B'},
        {u'1', u'1'},
        {u'z', 0},
        {u'\t', 0},
        {u'\u00e9', u'\u00c9'},
        {u'\u00ff', u'\u0178'},
        {u'\u0107', u'\u0106'},
        {u'\u0101', u'\u0101'}, // no capital in the font: the small letter
        {u'\u017e', u'\u017d'}, // no small letter in the font: the capital
    };
    for (const auto& c : cases)
        EXPECT_EQ(edit.FilterChar(c.typed), c.inserted) << int(c.typed);
    edit.HandleKey(u'a', -1, 0);
    edit.HandleKey(u'z', -1, 0);
    edit.HandleKey(u'b', -1, 0);
    EXPECT_STREQ(edit.GetTextUTF8().c_str(), "AB");
    edit.SetText("");
    edit.SetFont(nullptr, false);
}

TEST(LatinCapital, LettersOfTheThreeLatinBlocksAndTheirExceptions)
{
    const struct
    {
        char16_t letter, capital;
    } cases[] = {
        {u'q', u'Q'},           {u'Q', u'Q'},           {u'{', u'{'},           {u'\u00b5', u'\u00b5'}, // micro sign
        {u'\u00df', u'\u00df'}, // sharp s: no single capital
        {u'\u00e0', u'\u00c0'}, {u'\u00f7', u'\u00f7'}, // division sign
        {u'\u00fe', u'\u00de'}, {u'\u00ff', u'\u0178'}, {u'\u0100', u'\u0100'}, {u'\u012f', u'\u012e'},
        {u'\u0131', u'I'}, // dotless i
        {u'\u0138', u'\u0138'}, // kra
        {u'\u013a', u'\u0139'}, {u'\u0148', u'\u0147'}, {u'\u0149', u'\u0149'}, {u'\u014b', u'\u014a'},
        {u'\u0177', u'\u0176'}, {u'\u017a', u'\u0179'}, {u'\u017e', u'\u017d'}, {u'\u017f', u'S'}, // long s
        {u'\u0436', u'\u0436'}, // Cyrillic: left as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(LatinCapital(c.letter)), int(c.capital)) << std::hex << int(c.letter);
}

TEST_F(GameControls, TheEditsCharacterHookSoundsOnlyWhenShown)
{
    auto& edit = Child<CPuzzleEdit>(2);
    EXPECT_FALSE(edit.OnTypedChar('a', 0));
    EXPECT_EQ(Played(), (std::vector<std::string>{"name"}));
    edit.Hide();
    EXPECT_FALSE(edit.OnTypedChar('a', 0));
    EXPECT_EQ(Played().size(), 1u);
}

TEST_F(GameControls, TheVolumeSliderKeepsItsValueInHundredths)
{
    auto& slider = Child<CPuzzleVolumeSlider>(3);
    EXPECT_TRUE(slider.HasChanged()); // nothing was set yet
    const struct
    {
        float volume;
        int position;
    } cases[] = {{0.5f, 50}, {0.29f, 29}, {1.0f, 100}, {0.0f, 0}, {0.57f, 57}};
    for (const auto& c : cases) {
        slider.SetVolume(c.volume);
        EXPECT_EQ(slider.GetPos(), c.position) << c.volume;
        EXPECT_FLOAT_EQ(slider.GetValue(), float(c.position * 0.01)) << c.volume;
    }
    EXPECT_EQ(slider.GetValue(), 0.57f);
    EXPECT_FALSE(slider.HasChanged());
    slider.SetPos(80); // the player drags it
    EXPECT_TRUE(slider.HasChanged());
    slider.CommitValue();
    EXPECT_FALSE(slider.HasChanged());
    EXPECT_EQ(slider.GetValue(), 0.8f);
}

TEST_F(GameControls, AVolumeSliderWithoutItsSpritesDrawsOnlyItsTrack)
{
    auto& slider = Child<CPuzzleVolumeSlider>(3);
    drawing->sprites.clear();
    slider.Draw(*drawing);
    EXPECT_TRUE(drawing->sprites.empty()); // its place object has no picture either
}

TEST_F(GameControls, TheVolumeSliderSizesItsThumbFromItsSpriteAndDrawsItAtTheThumb)
{
    auto& slider = Child<CPuzzleVolumeSlider>(3);
    const auto sprites = MakeSprFile({{"slider", {24, 18}}});
    slider.SetSpriteFile(sprites.get_raw());
    EXPECT_EQ(manager.GetMetric(Engine::Controls::METRIC_SLIDER_THUMB), 24);
    EXPECT_EQ(manager.GetMetric(Engine::Controls::METRIC_SLIDER_ARROW), 0);
    slider.SetVolume(0.5f);
    drawing->sprites.clear();
    slider.Draw(*drawing);
    ASSERT_EQ(drawing->sprites.size(), 1u);
    EXPECT_EQ(drawing->sprites[0].sprite, sprites->GetAnimSprite("slider"));
    EXPECT_EQ(drawing->sprites[0].x, float(slider.GetClientRect().left + slider.GetThumbOffset()));
    EXPECT_GT(slider.GetThumbOffset(), 0);

    const auto other = MakeSprFile({{"knob", {24, 18}}});
    EXPECT_NE(EngineTest::ThrownMessage([&] {
                  slider.SetSpriteFile(other.get_raw());
              }).find("Can't find anim sprite 'slider'"),
              std::string::npos);
}
