// The game's dialog and control classes in the order they are registered,
// so that tests and tools can compare their own lists with it. A class not
// written yet keeps its place in the table, unregistered.
#pragma once

#include <vector>

namespace Game {

struct SGameClassRow
{
    const char* name;
    bool registered;
};

std::vector<SGameClassRow> GetGameClassTable();

} // namespace Game
