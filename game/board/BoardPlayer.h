// A headless player of a board: a grid written as text becomes a tile map
// loaded with LoadFromMap, then scripted moves (or the first possible move,
// again and again) are clicked in fixed steps of 1/30 s. Every event the
// board reports becomes one line: "step=N swap C,R C,R", "step=N sound
// NAME", "step=N score C,R run=R cleared=0|1 points=P", "step=N stuck",
// "step=N lever W", "step=N stone I distance=D", "step=N tool K picked|applied",
// "step=N relic collected", "step=N bonus K arrived";
// then every stone "stone I cell=C,R distance=D finished=0|1" and walker
// "walker I name=N point=P/N"; the last line is
// "score=S waves=W ready=0|1 idle=0|1".
#pragma once

#include "game/board/BoardText.h"
#include "game/board/FieldMap.h"
#include "game/board/GameField.h"
#include "game/board/GameSettings.h"
#include "game/board/LevelDesc.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Game {

struct CPlayOptions
{
    uint32_t seed = 1;
    int figures = 0; // 0: five, or more when the grid names a later letter
    int steps = -1; // exactly this many steps; -1: until the moves are played and the board rests
    std::vector<CMove> moves;
    int autoMoves = 0;
    bool hints = false; // false: every hint counts as shown already
    // The board's name in what its loading throws: the grid's file.
    std::string name = "board";
};

// The settings boardtool plays with unless a file gives others.
void AddDefaultPlaySettings(CGameSettings& settings);

class CBoardPlayer : public IGameFieldHost, public IGameFieldObserver, public IGameFieldResources
{
public:
    static constexpr double kStep = 1.0 / 30.0;
    static constexpr int kMaxSteps = 100000;

    CBoardPlayer(const CPlayGrid& grid, const CGameSettings& settings, const CPlayOptions& options,
                 std::function<void(const std::string&)> output);
    ~CBoardPlayer() override;

    // Loads the board (throws what LoadFromMap throws), then plays.
    void Run();
    // One step of the board at the next time.
    void Step(int pointerX, int pointerY, bool click);
    CGameField& GetField() { return *m_field; }
    int GetStep() const { return m_step; }
    // Nothing moves and no ready match waits.
    bool IsResting();

    // IGameFieldHost
    void SetCursorFlag(bool) override {}
    bool IsMouseButtonPressed(int button) override { return button == 0 && m_click; }
    // IGameFieldObserver
    void OnSound(const char* name) override;
    void OnSwapStarted(CPoint a, CPoint b) override;
    void OnScore(CPoint cell, int run, bool cleared, int points) override;
    void OnStuck() override;
    void OnToolPicked(int kind) override { Emit("tool " + std::to_string(kind) + " picked"); }
    void OnToolApplied(int kind) override { Emit("tool " + std::to_string(kind) + " applied"); }
    void OnRelicCollected() override { Emit("relic collected"); }
    void OnBonusArrived(int kind) override { Emit("bonus " + std::to_string(kind) + " arrived"); }
    void OnLeverTurned(int walker) override { Emit("lever " + std::to_string(walker)); }
    void OnStoneStarted(int stone, int distance) override
    {
        Emit("stone " + std::to_string(stone) + " distance=" + std::to_string(distance));
    }
    // IGameFieldResources
    Engine::ref_ptr<Engine::Graphics::CFont> CreateFont(const char*) override { return nullptr; }
    int GetLevelLayerObjectCount(const char*) override { return 0; }
    CVector2 GetLevelObjectCenter(const char*, const char*) override { return {0.0f, 0.0f}; }
    Engine::ref_ptr<IFieldHintDialog> CreateHintDialog(const char* layer) override;

private:
    void Emit(const std::string& line) { m_output("step=" + std::to_string(m_step) + " " + line); }
    void WaitForRest();
    void PlayMove(const CMove& move);

    CPlayGrid m_grid;
    const CGameSettings& m_settings;
    CPlayOptions m_options;
    std::function<void(const std::string&)> m_output;
    CMemoryFieldSprites m_sprites{true, 5};
    CMemoryFieldMap m_map;
    CLevelDesc m_level;
    CSubLevelDesc m_subLevel;
    CGameFieldServices m_services;
    std::unique_ptr<CGameField> m_field;
    Engine::KeyFramer::CBaseTimeObject::Ptr m_root;
    int m_step = 0;
    bool m_click = false;
};

} // namespace Game
