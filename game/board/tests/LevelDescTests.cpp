/*
 * Tests the reading of level lists and game settings from XML. A level is built from its required
 * attributes, its sub-levels and its history pages, and joins the list only once it has been read
 * whole; a failure is thrown with a message. Required values are parsed strictly, while bonus
 * attributes and page texts are read leniently. Settings are sorted into integers and floats by
 * their text, and the first value stored under a name stays.
 */
#include "engine/core/XMLElement.h"
#include "engine/core/XMLFile.h"
#include "game/board/GameSettings.h"
#include "game/board/LevelDesc.h"
#include "testsupport/BoardFiles.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using EngineTest::ThrownMessage;

namespace {

// Owns the parsed document. The element from Root() belongs to it, so a CParsed must stay in scope
// while its elements are read. The text needs a root element.
struct CParsed
{
    explicit CParsed(const char* text) { xml.ParseFromMemory(text, std::strlen(text)); }
    const Engine::CXMLElement& Root() const { return *xml.GetRoot(); }
    Engine::CXMLFile xml;
};

const char* kSub = R"(music="m.ogg" relics="2" time="90.5" need_clear="0")";

} // namespace

TEST(LevelDesc, ReadsALevelWithItsSubLevelsAndPages)
{
    // Mixes in what the reader has to pass over: a note between the sub-levels, an other element
    // among the pages, and figures with a gap in their numbering.
    CParsed doc(R"(<levels>
      <level tool_hint_period="12.5">
        <sub-level music="a.ogg" relics="3" time="120" need_clear="2" fig1="red" fig2="blue" fig4="green"
                   bonus0_prob="0.5x" bonus0_start="" bonus3_start="2" bonus3_max_count="4"/>
        <note/>
        <sub-level music="b.ogg" relics="0" time="60.5" need_clear="-1" fig1="" fig2="blue"/>
        <history><page>7</page><page>word</page><other>9</other><page> 12 </page></history>
      </level>
      <level tool_hint_period="1"><history/></level>
    </levels>)");
    std::vector<Game::CLevelDesc> levels;
    Game::ReadLevels(levels, doc.Root());
    ASSERT_EQ(levels.size(), 2u);
    const Game::CLevelDesc& level = levels[0];
    EXPECT_DOUBLE_EQ(level.GetToolHintPeriod(), 12.5);
    // Text without a number counts as page 0, spaces around a number do no harm, and the other
    // element adds nothing.
    EXPECT_EQ(level.GetPages(), (std::vector<int>{7, 0, 12}));
    ASSERT_EQ(level.GetSubLevelCount(), 2);
    const Game::CSubLevelDesc& first = level.GetSubLevel(0);
    EXPECT_EQ(first.GetMusic(), "a.ogg");
    EXPECT_EQ(first.GetRelics(), 3);
    EXPECT_FLOAT_EQ(first.GetTime(), 120.0f);
    // Given as 2 here and as -1 in the second sub-level, which reads as false, so the test is not
    // simply for non-zero.
    EXPECT_TRUE(first.GetNeedClear());
    ASSERT_EQ(first.GetFigureCount(), 2) << "fig3 is missing, so fig4 is not read";
    EXPECT_EQ(first.GetFigure(1), "blue");
    // The list has 16 entries although the file names just 0 and 3; one left out, such as 15, has
    // a probability of 0.
    ASSERT_EQ(first.GetBonusCount(), 16);
    // Trailing text is dropped and an empty start reads as 0, unlike the required relics, where 1x
    // is refused.
    EXPECT_FLOAT_EQ(first.GetBonus(0).prob, 0.5f);
    EXPECT_EQ(first.GetBonus(0).start, 0);
    EXPECT_EQ(first.GetBonus(3).start, 2);
    EXPECT_EQ(first.GetBonus(3).max_count, 4);
    EXPECT_FLOAT_EQ(first.GetBonus(15).prob, 0.0f);
    const Game::CSubLevelDesc& second = level.GetSubLevel(1);
    EXPECT_FALSE(second.GetNeedClear());
    EXPECT_EQ(second.GetFigureCount(), 0) << "an empty fig1 ends the list";
    EXPECT_TRUE(levels[1].GetPages().empty());
    EXPECT_EQ(levels[1].GetSubLevelCount(), 0);
}

TEST(LevelDesc, RequiredValuesFailWithTheXMLMessages)
{
    // Each case breaks one requirement and keeps the others, so the message can be traced to that
    // one.
    struct
    {
        std::string level;
        const char* message;
    } cases[] = {
        {R"(<level tool_hint_period="1"/>)", "CXMLElement : FindChildSafe(...) : FAILED : Can't find child 'history'"},
        {R"(<level><history/></level>)", "CXMLAttrList : FAILED : Can't find attribute 'tool_hint_period'"},
        {R"(<level tool_hint_period="x"><history/></level>)",
         "CXMLAttr : GetDoubleValue() : FAILED : Can't parse 'x' as double value"},
        {std::string(
             R"(<level tool_hint_period="1"><history/><sub-level relics="1" time="1" need_clear="0"/></level>)"),
         "CXMLAttrList : FAILED : Can't find attribute 'music'"},
        {std::string(
             R"(<level tool_hint_period="1"><history/><sub-level music="m" relics="1x" time="1" need_clear="0"/></level>)"),
         "CXMLAttr : GetIntValue() : FAILED : Can't parse '1x' as int value"},
        {std::string(
             R"(<level tool_hint_period="1"><history/><sub-level music="m" relics="1" time="" need_clear="0"/></level>)"),
         "CXMLAttr : GetFloatValue() : FAILED : Can't parse '' as float value"},
    };
    for (const auto& c : cases) {
        CParsed doc(("<levels>" + c.level + "</levels>").c_str());
        std::vector<Game::CLevelDesc> levels;
        EXPECT_EQ(ThrownMessage([&] { Game::ReadLevels(levels, doc.Root()); }), c.message) << c.level;
        EXPECT_TRUE(levels.empty());
    }
    // The element is named s and is still read: ReadSubLevelDesc does not check the name.
    CParsed ok((std::string("<s ") + kSub + "/>").c_str());
    Game::CSubLevelDesc sub;
    Game::ReadSubLevelDesc(sub, ok.Root());
    EXPECT_FLOAT_EQ(sub.GetTime(), 90.5f);
}

TEST(LevelDesc, RelicsThatAddUpPastAnIntAreRefused)
{
    // The game counts the pieces carried into a sub-level and those of the
    // whole level: the sub-levels' relics, added up in order, must stay
    // within an int.
    struct
    {
        std::vector<const char*> relics; // of the sub-levels
        const char* message; // null: read
    } cases[] = {
        {{"2147483647"}, nullptr},
        {{"2147483646", "1", "-5"}, nullptr},
        {{"-2147483648"}, nullptr},
        {{"2147483647", "1"},
         "Game::ReadLevelDesc(...) : FAILED : the relics of sub-levels 1 to 2 add up to 2147483648, past what the game "
         "counts"},
        {{"3", "2147483647", "-10"},
         "Game::ReadLevelDesc(...) : FAILED : the relics of sub-levels 1 to 2 add up to 2147483650, past what the game "
         "counts"},
        {{"-2147483648", "-1"},
         "Game::ReadLevelDesc(...) : FAILED : the relics of sub-levels 1 to 2 add up to -2147483649, past what the "
         "game counts"},
    };
    // The running sum is what counts. 2147483646 + 1 - 5 reaches 2147483647 exactly and passes. 3
    // + 2147483647 - 10 ends within range, but stands at 2147483650 after the second sub-level and
    // is refused.
    for (const auto& c : cases) {
        std::string text = R"(<levels><level tool_hint_period="1"><history/>)";
        for (const char* relics : c.relics)
            text += std::string(R"(<sub-level music="m.ogg" time="60" need_clear="0" relics=")") + relics + R"("/>)";
        text += "</level></levels>";
        CParsed doc(text.c_str());
        std::vector<Game::CLevelDesc> levels;
        const std::string message = ThrownMessage([&] { Game::ReadLevels(levels, doc.Root()); });
        // ThrownMessage gives this fixed text when nothing was thrown, which is what a null
        // message stands for.
        EXPECT_EQ(message, c.message ? c.message : "(nothing thrown)") << c.relics[0];
        EXPECT_EQ(levels.size(), c.message ? 0u : 1u) << c.relics[0];
    }
}

TEST(GameSettings, ValuesWithAFullStopAreFloatsTheRestIntegers)
{
    // An array, so that sizeof gives the length, less one for the closing null. 1e3 has no full
    // stop, so it is read as an integer up to the e and gives 1.
    const char text[] = R"(<game><settings a="2" b="2.0" c=".5" d="1e3" e=" 7" f="-3" g="5." h="x"/>
                           <more z="1"/></game>)";
    Game::CGameSettings settings;
    settings.LoadFromMemory(text, sizeof(text) - 1, "xml/game.xml");
    // The element read is the root's first child, whatever its name: settings above, s here.
    const char again[] = R"(<game><s a="9" b="7"/></game>)";
    settings.LoadFromMemory(again, sizeof(again) - 1, "xml/game.xml");
    EXPECT_EQ(settings.GetIntSetting("a"), 2) << "a stored value is not replaced";
    EXPECT_EQ(settings.GetIntSetting("d"), 1);
    EXPECT_EQ(settings.GetIntSetting("e"), 7);
    EXPECT_EQ(settings.GetIntSetting("f"), -3);
    EXPECT_EQ(settings.GetIntSetting("h"), 0);
    EXPECT_FLOAT_EQ(settings.GetFloatSetting("b"), 2.0f);
    EXPECT_FLOAT_EQ(settings.GetFloatSetting("c"), 0.5f);
    EXPECT_FLOAT_EQ(settings.GetFloatSetting("g"), 5.0f);
    // Integers and floats are looked up apart, with no conversion between them.
    EXPECT_EQ(ThrownMessage([&] { settings.GetFloatSetting("a"); }), "Can't find setting 'a'");
    // The second text offers b as the integer 7, but the name is already taken by the float 2.0,
    // so nothing was added.
    EXPECT_EQ(ThrownMessage([&] { settings.GetIntSetting("b"); }), "Can't find setting 'b'");
    EXPECT_EQ(ThrownMessage([&] { settings.GetIntSetting("z"); }), "Can't find setting 'z'")
        << "a second child is not read";
}

TEST(GameSettings, ARootWithoutChildNamesTheFile)
{
    // Text is no child element, so the load fails; the message carries the file name passed in
    // with the text.
    const char text[] = "<game>text only</game>";
    Game::CGameSettings settings;
    const std::string message = ThrownMessage([&] { settings.LoadFromMemory(text, sizeof(text) - 1, "xml/game.xml"); });
    EXPECT_NE(message.find("'xml/game.xml'"), std::string::npos) << message;
    EXPECT_EQ(ThrownMessage([&] { settings.Load("no/such/game.xml"); }),
              "CFileManager::CFile::Open(...) : FAILED : Can't open file 'no/such/game.xml'");
}

TEST(LevelDesc, TheLevelListIsReadThroughTheFileManager)
{
    EngineTest::CBoardFiles files;
    files.Write("xml/levels.xml",
                "<levels>"
                "<level tool_hint_period='30'><sub-level music='m.ogg' relics='1' time='60' "
                "need_clear='0' fig1='a' fig2='b'/><history><page>4</page></history></level>"
                "<note/>"
                "<level tool_hint_period='30'><sub-level music='m.ogg' relics='1' time='60' "
                "need_clear='0'/></level>"
                "</levels>");
    std::vector<Game::CLevelDesc> levels;
    // The first level stays in the list although the second fails for its missing history, so
    // after an error the list may be partly filled.
    EXPECT_EQ(ThrownMessage([&] { Game::LoadLevels(levels, "xml/levels.xml"); }),
              "CXMLElement : FindChildSafe(...) : FAILED : Can't find child 'history'");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].GetSubLevel(0).GetFigureCount(), 2);
    EXPECT_EQ(levels[0].GetPages(), std::vector<int>{4});
    levels.clear();
    EXPECT_FALSE(ThrownMessage([&] { Game::LoadLevels(levels, "xml/missing.xml"); }).empty());
    EXPECT_TRUE(levels.empty());
}
