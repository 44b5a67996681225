// A headless match-three board filled from text (see game/board/BoardText.h
// for the tokens), with a host that records the cursor flag.
#pragma once

#include "game/board/BoardText.h"
#include "game/board/GameField.h"
#include "game/board/GameSettings.h"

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
