// The lint's rules: it accepts exactly the game classes the game registers,
// in the same order, so content checked by it is content the game can build;
// and it refuses hint-bubble tiles that cannot close at every size.
#include "engine/reflection/TypeRegistry.h"
#include "game/dialogs/GameClassTable.h"
#include "tools/mkdemo/Lint.h"
#include "tools/mkdemo/LintRules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

TEST(LintClasses, AreTheGamesRegistrationTable)
{
    std::vector<std::string> table;
    for (const Game::SGameClassRow& row : Game::GetGameClassTable()) {
        table.push_back(row.name);
        // A registered row is in the registry under that very name.
        if (row.registered) {
            EXPECT_TRUE(Engine::Reflection::GetTypeRegistry().FindType(row.name)) << row.name;
        }
    }
    EXPECT_EQ(Demo::GameControlClasses(), table);
}

namespace {

std::map<std::string, Demo::STileSize> Tiles(int corner, int edge, int bottom)
{
    return {{"tip_left_top", {corner, corner}},
            {"tip_top", {edge, corner}},
            {"tip_right_top", {corner, corner}},
            {"tip_left", {corner, edge}},
            {"tip_center", {edge, edge}},
            {"tip_right", {corner, edge}},
            {"tip_left_bottom", {3 * corner, bottom}},
            {"tip_bottom", {edge, bottom}},
            {"tip_right_bottom", {corner, bottom}}};
}

} // namespace

// The bubble stretches its edges by the length they cover: tiles painted
// as squares spread over the far border and the bubble looks cut there.
TEST(LintHintBubble, EdgeTilesMustBeOnePixelLongWhereStretched)
{
    EXPECT_TRUE(Demo::HintTileProblems(Tiles(16, 1, 36)).empty());

    const auto squares = Demo::HintTileProblems(Tiles(16, 16, 16));
    ASSERT_EQ(squares.size(), 5u);
    EXPECT_EQ(squares[0],
              "hint bubble: \"tip_top\" is 16x16, but the bubble stretches it by the length it covers: "
              "it must be 1 pixel wide");
    EXPECT_NE(squares[4].find("\"tip_center\" is 16x16"), std::string::npos);
    EXPECT_NE(squares[4].find("must be 1x1"), std::string::npos);

    auto stepped = Tiles(16, 1, 36);
    stepped["tip_right_bottom"].height = 16;
    const auto step = Demo::HintTileProblems(stepped);
    ASSERT_EQ(step.size(), 1u);
    EXPECT_NE(step[0].find("\"tip_right_bottom\" is 16 pixels high, \"tip_bottom\" 36"), std::string::npos);
}
