// Reads the input as a board grid to play (boardtool play's format) and, for
// a small grid, loads it as a tile map and plays a few idle steps. A refused
// grid or map may only end in CException.
#include "engine/core/Exception.h"
#include "engine/scene/EndlessTimeSpan.h"
#include "game/board/BoardPlayer.h"
#include "game/board/BoardText.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const Game::CPlayGrid grid = Game::ParsePlayGrid(text);
        if (grid.cols * grid.rows > 36)
            return 0;
        Game::CGameSettings settings;
        Game::AddDefaultPlaySettings(settings);
        Game::CPlayOptions options;
        options.steps = 5;
        Game::CBoardPlayer player(grid, settings, options, [](const std::string&) {});
        player.Run();
    } catch (const Engine::CException&) {}
    return 0;
}
