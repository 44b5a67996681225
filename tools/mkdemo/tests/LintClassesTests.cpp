// The lint accepts exactly the game classes the game registers, in the
// same order, so content checked by it is content the game can build.
#include "engine/reflection/TypeRegistry.h"
#include "game/dialogs/GameClassTable.h"
#include "tools/mkdemo/Lint.h"

#include <gtest/gtest.h>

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
