// A headless match-three board filled from text (see game/board/BoardText.h
// for the tokens), with a host that records the cursor flag.
#pragma once

#include "game/board/BoardText.h"
#include "game/board/GameField.h"
#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "game/board/GameSettings.h"

#include <cstdio>
#include <memory>
#include <string>

namespace EngineTest {

class CFakeBoardHost : public Game::IGameFieldHost
{
public:
    void SetCursorFlag(bool on) override
    {
        cursorFlag = on;
        ++cursorCalls;
    }
    bool cursorFlag = false;
    int cursorCalls = 0;
};

struct CBoardFixture
{
    explicit CBoardFixture(const std::string& text) : field(&host, nullptr, &settings)
    {
        field.SetCellSize(10.0f, 10.0f);
        Game::FillBoardFromText(field, text);
    }
    Game::CFieldItem& Item(int col, int row) const { return *field.GetItem(col, row); }

    CFakeBoardHost host;
    Game::CGameSettings settings;
    Game::CGameField field;
};

} // namespace EngineTest

#include "engine/scene/EndlessTimeSpan.h"
#include "game/board/BoardPlayer.h"
#include "testsupport/BoardRecorders.h"

namespace EngineTest {

// A board loaded from a play grid (see Game::ParsePlayGrid) with sprites
// made in memory, the default play settings, recording hint bubbles and a
// host whose clicks and keys the test sets for the next step.
class CPlayFixture : public Game::IGameFieldHost, public Game::IGameFieldResources, public Game::IGameFieldObserver
{
public:
    explicit CPlayFixture(int figures = 5)
    {
        Game::AddDefaultPlaySettings(settings);
        std::vector<Engine::CString> names;
        for (int i = 0; i < figures; ++i)
            names.push_back(Engine::FormatString("fig%d", i));
        subLevel.SetFigures(names);
        subLevel.SetBonuses(std::vector<Game::CBonusDesc>(Game::kBonusKindCount));
        services.resources = this;
        services.figureSprites = &sprites;
        services.gameSprites = &sprites;
        root = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
    }
    ~CPlayFixture() override { field.reset(); }

    // Relic tiles of the level (read when the board is made).
    int relicTiles = 1;
    // Builds the map of the grid, loads it, puts the grid's items in place
    // of the fill's and marks every hint shown unless hints is set.
    Game::CGameField& Load(const std::string& text, uint32_t seed = 1, bool hints = false)
    {
        grid = Game::ParsePlayGrid(text);
        Game::BuildPlayMap(grid, sprites, map);
        // The tool panel lies right of the board.
        field = std::make_unique<Game::CGameField>(this, &services, &settings, 600.0f, 40.0f);
        field->SetObserver(this);
        Engine::CRandom::GetInstance() = Engine::CRandom(seed);
        field->LoadFromMap(&level, &subLevel, 0.0f, 0.0f, &map);
        Game::ApplyPlayItems(*field, grid);
        for (int i = 0; i < Game::kHintCount; ++i)
            field->SetHintShown(i, !hints);
        field->SnapshotHints();
        return *field;
    }

    // One 1/30 s step with the pointer over a cell (or off the board).
    void Step(Game::CPoint cell = {-1, -1})
    {
        ++step;
        const double time = double(step) / 30.0;
        root->SetTime(time, 1.0 / 30.0);
        const Game::CVector2 c = field->GetCellCenter(cell.x, cell.y);
        const int px = cell.x < 0 ? -1000 : int(c.x);
        const int py = cell.x < 0 ? -1000 : int(c.y);
        field->Think(root, time, 1.0 / 30.0, px, py);
        leftClick = rightClick = false;
        key = -1;
    }
    // One step with the pointer at a screen point.
    void StepAt(float x, float y)
    {
        ++step;
        const double time = double(step) / 30.0;
        root->SetTime(time, 1.0 / 30.0);
        field->Think(root, time, 1.0 / 30.0, int(x), int(y));
        leftClick = rightClick = false;
        key = -1;
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            Step();
    }
    // Steps until nothing moves and no ready match waits (at most 300).
    void Settle()
    {
        for (int i = 0; i < 300 && (!field->IsIdle() || field->FindMatches()); ++i)
            Step();
    }
    void Click(Game::CPoint cell)
    {
        leftClick = true;
        Step(cell);
    }
    Game::CFieldItem* Item(int col, int row) const { return field->GetItem(col, row); }

    // IGameFieldHost
    void SetCursorFlag(bool on) override { cursorFlag = on; }
    bool IsMouseButtonPressed(int button) override { return button == 0 ? leftClick : rightClick; }
    bool IsKeyPressed(int code) override { return code == key; }
    void SetProfileHint(int number, bool shown, double time) override { profileHints.push_back({number, shown, time}); }
    void SetProfileBonusCount(int kind, int count) override { profileBonuses[size_t(kind)] = count; }
    void AddProfileLife() override { ++lives; }
    float GetRelicOffsetX() override { return relicOffset; }
    void FadeOutMusic() override { ++musicFades; }
    // IGameFieldResources
    Engine::ref_ptr<Engine::Graphics::CFont> CreateFont(const char*) override { return nullptr; }
    int GetLevelLayerObjectCount(const char* layer) override
    {
        return std::string(layer) == "relic_tiles" ? relicTiles : 1;
    }
    // The relic picture: "relic_done" centred at (700, 120); tile i is the
    // sprite "tile<i>" at (600 + 50 i, 100), 40 x 40.
    Game::CVector2 GetLevelObjectCenter(const char*, const char*) override { return {700.0f, 120.0f}; }
    Game::CAnimSprite* GetLevelObjectSprite(const char*, int index) override
    {
        return sprites.FindSprite(("tile" + std::to_string(index)).c_str());
    }
    Game::CAnimSprite* GetLevelNamedObjectSprite(const char*, const char* object) override
    {
        return sprites.FindSprite(object);
    }
    Engine::Geometry::CFloatRect GetLevelObjectRect(const char*, int index) override
    {
        const float left = 600.0f + 50.0f * float(index);
        return {left, 100.0f, left + 40.0f, 140.0f};
    }
    Engine::ref_ptr<Game::IFieldHintDialog> CreateHintDialog(const char* layer) override
    {
        Engine::ref_ptr<CRecordingHintDialog> dialog(new CRecordingHintDialog);
        dialog->text = layer;
        dialogs.push_back(dialog);
        return Engine::ref_ptr<Game::IFieldHintDialog>(dialog.get_raw());
    }
    // Slot k of the bonus panel: 40 x 40 at (500 + 50 k, 10).
    Engine::Geometry::CFloatRect GetGameObjectRect(const char*, const char* object) override
    {
        int k = 0;
        std::sscanf(object, "bonus%d", &k);
        const float left = 500.0f + 50.0f * float(k - 1);
        return {left, 10.0f, left + 40.0f, 50.0f};
    }
    Engine::CString GetLocaleString(const char* key) override { return Engine::CString("text of ") + key; }
    // IGameFieldObserver
    void OnSound(const char* name) override { sounds.push_back(name); }
    void OnScore(Game::CPoint, int, bool, int points) override { scores.push_back(points); }
    void OnStuck() override { ++stuckReports; }

    struct SProfileHint
    {
        int number;
        bool shown;
        double time;
    };

    Game::CGameSettings settings;
    Game::CMemoryFieldSprites sprites{true, 5};
    Game::CMemoryFieldMap map{"level1.map"};
    Game::CLevelDesc level;
    Game::CSubLevelDesc subLevel;
    Game::CGameFieldServices services;
    Game::CPlayGrid grid;
    std::unique_ptr<Game::CGameField> field;
    Engine::KeyFramer::CBaseTimeObject::Ptr root;
    int step = 0;
    bool leftClick = false;
    bool rightClick = false;
    int key = -1;
    bool cursorFlag = false;
    std::vector<Engine::ref_ptr<CRecordingHintDialog>> dialogs;
    std::vector<std::string> sounds;
    std::vector<int> scores;
    std::vector<SProfileHint> profileHints;
    std::vector<int> profileBonuses = std::vector<int>(16, -1);
    int lives = 0;
    float relicOffset = 0.0f;
    int musicFades = 0;
    int stuckReports = 0;
};

} // namespace EngineTest
