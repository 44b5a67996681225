// The board content of a data pack, loaded without a display through the
// engine's readers: the level list, the game settings, the figure and game
// sprite files and every sub-level's tile map (bound to its sprites), and a
// headless player that plays a sub-level from its start with the real
// board, in steps of 1/30 s, against the sub-level's time.
#pragma once

#include "game/autoplay/AutoPlayer.h"
#include "game/board/FieldMap.h"
#include "game/board/GameSettings.h"
#include "game/board/LevelDesc.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Graphics {
class CGraphics_Null;
}

namespace Game {

class CLevelPack
{
public:
    // Reads from the file manager as it is mounted. Throws CException
    // naming the file that is missing or does not load.
    CLevelPack();
    ~CLevelPack();
    CLevelPack(const CLevelPack&) = delete;
    CLevelPack& operator=(const CLevelPack&) = delete;

    const std::vector<CLevelDesc>& GetLevels() const { return m_levels; }
    const CGameSettings& GetSettings() const { return m_settings; }
    IFieldSprites& GetFigureSprites() { return *m_figures; }
    IFieldSprites& GetGameSprites() { return *m_game; }
    // "map/levels/levelL-S.map" (L, S from 0) loaded and bound; throws
    // the map manager's CException.
    std::unique_ptr<IFieldMap> LoadMap(int level, int sub);
    static std::string MapName(int level, int sub);

private:
    std::unique_ptr<Engine::Graphics::CGraphics_Null> m_graphics;
    std::vector<CLevelDesc> m_levels;
    CGameSettings m_settings;
    std::unique_ptr<IFieldSprites> m_figures;
    std::unique_ptr<IFieldSprites> m_game;
};

struct SAutoPlayResult
{
    bool won = false;
    bool stuck = false; // some board had no move left
    int restarts = 0; // boards without a move started again
    int steps = 0;
    int moves = 0;
    int score = 0;
    int collected = 0; // relic pieces brought down
    int toolsUsed = 0;
    int bonusesUsed = 0;
    // A lost game's last board as a play grid (game/board/BoardText.h).
    std::string lastBoard;
};

// Builds the sub-level's board as the level screen starts it (the map
// loaded, LoadFromMap, its relic pieces placed) from a fresh generator of
// the seed, so that a (sub-level, seed) pair gives the same board every
// time, and hands it to inspect; throws what they throw.
void BuildSubLevel(CLevelPack& pack, int level, int sub, uint32_t seed,
                   const std::function<void(const CGameField&)>& inspect = nullptr);

// Plays a sub-level from its start (every hint unseen, closed as it opens)
// until it is won or its time is up. A board left without a move starts
// again with its full time, as the level screen does, at most three times. Throws what
// loading the sub-level throws.
SAutoPlayResult PlaySubLevel(CLevelPack& pack, int level, int sub, uint32_t seed);

} // namespace Game
