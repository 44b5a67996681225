// boardtool: what the matcher sees on a board written as text (the tokens
// of game/board/BoardText.h): the matched cells with their run lengths, and
// the possible moves with the one shown to an idle player; boards played
// by scripted moves; a data pack's sub-levels played by the headless player.
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "game/autoplay/LevelPack.h"
#include "game/board/BoardPlayer.h"
#include "game/board/BoardText.h"
#include "game/board/GameField.h"
#include "game/board/GameSettings.h"
#include "tools/common/ToolSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Tools::Fail;
using Tools::Usage;

const char kUsage[] = "usage: boardtool matches FILE\n"
                      "       boardtool moves FILE\n"
                      "       boardtool play GRID [--settings game.xml] [--seed N] [--figures N] [--steps N]\n"
                      "                 [--move C,R:L|R|U|D]... [--auto N] [--hints on]\n"
                      "       boardtool map GRID OUT.map [SPRITE_FILE]\n"
                      "       boardtool autoplay --pack PACK (--all | --level L-S) [--seeds N] [--min-won W] [-v]\n";

// The whole text file; throws the failure line's words.
std::string ReadText(const char* path)
{
    std::vector<char> bytes;
    std::string failure;
    if (!Tools::ReadInput(path, bytes, failure))
        throw std::runtime_error(failure);
    return std::string(bytes.begin(), bytes.end());
}

// Runs the reader on the file's text; its failure names the file.
template <class TRead> auto ReadBoardFile(const char* path, TRead&& read)
{
    const std::string text = ReadText(path);
    try {
        return read(text);
    } catch (const Engine::CException& e) {
        throw std::runtime_error(Tools::CannotRead(path, Tools::PlainReason(e.what(), "a board")));
    }
}

Game::CPlayGrid ReadGrid(const char* path)
{
    return ReadBoardFile(path, [](const std::string& text) { return Game::ParsePlayGrid(text); });
}

void Load(Game::CGameField& field, const char* path)
{
    field.SetCellSize(1.0f, 1.0f);
    ReadBoardFile(path, [&](const std::string& text) { Game::FillBoardFromText(field, text); });
    // Nothing to match or move on: a wrong file, not a result.
    if (field.GetRowCount() == 0 || field.GetColumnCount() == 0)
        throw std::runtime_error(Tools::CannotRead(path, "no board in the file"));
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

// The letters of a move's directions, by the move's direction number.
constexpr char kDirections[] = "LRUD";

int Moves(const char* path)
{
    Game::CGameSettings settings;
    Game::CGameField field(nullptr, nullptr, &settings);
    Load(field, path);
    std::vector<Game::CMove> moves;
    field.FindMoves(moves, false);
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

bool ParseCount(const char* text, int& value, int least = 0)
{
    return Tools::ParseInt(text, value, least, 1000000);
}

// "C,R:L|R|U|D": the cell's numbers by the tools' rule; false, with the
// note, for anything else.
bool ParseMove(const char* text, Game::CMove& move)
{
    const char* colon = std::strchr(text, ':');
    const char* direction =
        colon && colon[1] != '\0' && colon[2] == '\0' ? std::strchr(kDirections, colon[1]) : nullptr;
    int cell[2];
    if (!direction || !Tools::ParseList(std::string(text, colon), cell))
        return Tools::Refuse(text, "is not a move C,R:L|R|U|D");
    move.cell = {cell[0], cell[1]};
    move.direction = int(direction - kDirections);
    return true;
}

// The failure line for a board that loads but cannot be played: the board
// loading names the board as a map file, by the grid's name.
std::string PlayFailure(const std::string& path, const std::string& message)
{
    std::string reason = message;
    const std::string named = "Map file '" + path + "'";
    if (reason.compare(0, named.size(), named) == 0) {
        reason.erase(0, named.size());
        reason.erase(0, reason.compare(0, 2, ": ") == 0 ? 2 : reason.find_first_not_of(' '));
    }
    return "cannot play '" + path + "': " + reason;
}

int Play(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    Game::CPlayOptions options;
    const char* settingsPath = nullptr;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        int number = 0;
        if (option == "--settings") {
            settingsPath = value;
        } else if (option == "--seed" && ParseCount(value, number)) {
            options.seed = uint32_t(number);
        } else if (option == "--figures" && Tools::ParseInt(value, number, 2, 26)) {
            options.figures = number;
        } else if (option == "--steps" && ParseCount(value, number)) {
            options.steps = number;
        } else if (option == "--auto" && ParseCount(value, number)) {
            options.autoMoves = number;
        } else if (option == "--hints" && std::string(value) == "on") {
            options.hints = true;
        } else if (option == "--move") {
            Game::CMove move;
            if (!ParseMove(value, move))
                return Usage();
            options.moves.push_back(move);
        } else {
            return Usage();
        }
    }
    Game::CGameSettings settings;
    if (settingsPath) {
        const std::string xml = ReadText(settingsPath);
        settings.LoadFromMemory(xml.data(), xml.size(), settingsPath);
    }
    Game::AddDefaultPlaySettings(settings);
    const Game::CPlayGrid grid = ReadGrid(argv[2]);
    options.name = argv[2];
    Game::CBoardPlayer player(grid, settings, options,
                              [](const std::string& line) { std::printf("%s\n", line.c_str()); });
    try {
        player.Run();
    } catch (const Engine::CException& e) {
        throw std::runtime_error(PlayFailure(argv[2], e.what()));
    }
    return 0;
}

// The grid's tile map, as play loads it, written as a .map file whose
// cells name sprites of one sprite file.
int WriteMap(int argc, char** argv)
{
    if (argc < 4 || argc > 5)
        return Usage();
    std::string failure;
    if (!Tools::CheckOutput(argv[3], failure))
        return Fail(failure);
    const Game::CPlayGrid grid = ReadGrid(argv[2]);
    const std::vector<uint8_t> bytes = Game::StorePlayMap(grid, argc == 5 ? argv[4] : "spr/figures.spr");
    std::string reason;
    if (!Tools::WriteWholeFile(argv[3], bytes, reason))
        return Fail(Tools::CannotWrite(argv[3], reason));
    return 0;
}

// Every chosen sub-level played from its start with seeds 1..N: one line
// "level L-S won=W/N" each (with -v one line per game before it, and a lost
// game's last board as an indented play grid); status 1 when a sub-level
// was won fewer times than --min-won (default: every time).
int AutoPlay(int argc, char** argv)
{
    std::string pack;
    bool all = false, verbose = false;
    int onlyLevel = -1, onlySub = -1, seeds = 1, minWon = -1;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--all") {
            all = true;
        } else if (option == "-v") {
            verbose = true;
        } else if (option == "--pack" && i + 1 < argc) {
            pack = argv[++i];
        } else if (option == "--seeds" && i + 1 < argc) {
            if (!ParseCount(argv[++i], seeds, 1))
                return Usage();
        } else if (option == "--min-won" && i + 1 < argc) {
            if (!ParseCount(argv[++i], minWon))
                return Usage();
        } else if (option == "--level" && i + 1 < argc) {
            int levelAndSub[2];
            if (!Tools::ParseList(argv[++i], levelAndSub, '-'))
                return Usage();
            if (levelAndSub[0] < 1 || levelAndSub[1] < 1)
                return Usage(argv[i], "is not a level and sub-level L-S, each from 1");
            onlyLevel = levelAndSub[0] - 1, onlySub = levelAndSub[1] - 1;
        } else {
            return Usage();
        }
    }
    if (pack.empty() || all == (onlyLevel >= 0))
        return Usage();
    Engine::CFileManager& files = Engine::CFileManager::GetInstance();
    files.SetLooseFilesAllowed(false);
    std::string failure;
    if (!Tools::MountPack(pack, failure))
        return Fail(failure);
    int status = 0;
    try {
        Game::CLevelPack levels;
        std::vector<std::pair<int, int>> chosen;
        if (all) {
            for (int level = 0; level < int(levels.GetLevels().size()); ++level)
                for (int sub = 0; sub < levels.GetLevels()[size_t(level)].GetSubLevelCount(); ++sub)
                    chosen.push_back({level, sub});
        } else {
            // One that the level list lacks is an error (PlaySubLevel names it).
            chosen.push_back({onlyLevel, onlySub});
        }
        for (const auto& [level, sub] : chosen) {
            int won = 0;
            for (int seed = 1; seed <= seeds; ++seed) {
                const Game::SAutoPlayResult r = Game::PlaySubLevel(levels, level, sub, uint32_t(seed));
                won += r.won ? 1 : 0;
                if (verbose)
                    std::printf("level %d-%d seed=%d won=%d restarts=%d time=%.1f moves=%d score=%d relics=%d "
                                "tools=%d bonuses=%d\n",
                                level + 1, sub + 1, seed, r.won ? 1 : 0, r.restarts, r.steps / 30.0, r.moves, r.score,
                                r.collected, r.toolsUsed, r.bonusesUsed);
                // A lost game's last board, indented.
                for (size_t at = 0; verbose && at < r.lastBoard.size();) {
                    const size_t end = r.lastBoard.find('\n', at);
                    std::printf("  %s\n", r.lastBoard.substr(at, end - at).c_str());
                    at = end == std::string::npos ? r.lastBoard.size() : end + 1;
                }
            }
            std::printf("level %d-%d won=%d/%d\n", level + 1, sub + 1, won, seeds);
            std::fflush(stdout);
            if (won < (minWon < 0 ? seeds : minWon))
                status = 1;
        }
    } catch (const Engine::CException& e) {
        status = Fail("'" + pack + "': " + Tools::PlainReason(e.what(), "a pack of the game's levels"));
    }
    files.UnmountAll();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    Tools::SetTool("boardtool", kUsage);
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    return Tools::RunGuarded([&] {
        if (command == "play")
            return Play(argc, argv);
        if (command == "map")
            return WriteMap(argc, argv);
        if (command == "autoplay")
            return AutoPlay(argc, argv);
        if (argc != 3)
            return Usage();
        if (command == "matches")
            return Matches(argv[2]);
        if (command == "moves")
            return Moves(argv[2]);
        return Usage();
    });
}
