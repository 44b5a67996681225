// boardtool: what the matcher sees on a board written as text (the tokens
// of game/board/BoardText.h): the matched cells with their run lengths, and
// the possible moves with the one shown to an idle player.
#include "game/board/BoardText.h"
#include "game/board/GameField.h"
#include "game/board/GameSettings.h"
#include "tools/common/ToolSupport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: boardtool matches FILE\n"
                 "       boardtool moves FILE\n");
    return 2;
}

void Load(Game::CGameField& field, const char* path)
{
    std::vector<char> bytes;
    std::string reason;
    if (!Tools::ReadWholeFile(path, bytes, reason))
        throw std::runtime_error(std::string(path) + ": " + reason);
    field.SetCellSize(1.0f, 1.0f);
    Game::FillBoardFromText(field, std::string(bytes.begin(), bytes.end()));
}

int Matches(const char* path)
{
    Game::CGameSettings settings;
    Game::CGameField field(nullptr, nullptr, &settings);
    Load(field, path);
    field.FindMatches();
    int matched = 0;
    for (int row = 0; row < field.GetRowCount(); ++row) {
        for (int col = 0; col < field.GetColumnCount(); ++col) {
            const Game::CFieldItem* item = field.GetItem(col, row);
            if (!item || !item->IsMatched())
                continue;
            std::printf("%d,%d h=%d v=%d\n", col, row, item->GetRunH(), item->GetRunV());
            ++matched;
        }
    }
    std::printf("matched=%d\n", matched);
    return 0;
}

int Moves(const char* path)
{
    Game::CGameSettings settings;
    Game::CGameField field(nullptr, nullptr, &settings);
    Load(field, path);
    std::vector<Game::CMove> moves;
    field.FindMoves(moves, false);
    static const char kDirections[] = {'L', 'R', 'U', 'D'};
    for (const Game::CMove& move : moves)
        std::printf("%d,%d %c\n", move.cell.x, move.cell.y, kDirections[move.direction]);
    std::printf("moves=%d\n", static_cast<int>(moves.size()));
    Game::CPoint shown{-1, -1};
    field.ShowMove(shown);
    if (shown.x < 0)
        std::printf("show=none\n");
    else
        std::printf("show=%d,%d\n", shown.x, shown.y);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    const std::string command = argv[1];
    return Tools::RunGuarded("boardtool", [&] {
        if (command == "matches")
            return Matches(argv[2]);
        if (command == "moves")
            return Moves(argv[2]);
        return Usage();
    });
}
