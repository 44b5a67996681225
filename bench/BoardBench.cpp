// The board's matcher on a full 64 x 64 board of five figures, against a
// plain reference in this file: a run scan and a swap-and-check over a
// vector of match keys. Both must find the same matched cells and the same
// swaps before anything is timed. An idle turn-loop step on a 64 x 64 board
// without a ready match is timed against the reference's run scan plus
// move search of the same board.
#include "engine/scene/EndlessTimeSpan.h"
#include "game/board/BoardPlayer.h"
#include "game/board/GameField.h"
#include "game/board/GameSettings.h"
#include "game/board/LevelDesc.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Builds one pseudo-random key grid twice, as an engine field and as a plain vector, and times the
// searches for matches and for moves on each. Vector grids are stored row by row, so the cell at
// column c and row r is index r * kSize + c. CheckAgreement runs the untimed comparison that the
// random-board cases call first. The Think cases use a second, match-free grid instead, and the
// engine one makes its own check that the board stayed at rest before timing.
constexpr int kSize = 64;
constexpr int kFigures = 5;

// The seed is fixed, so each call returns the same grid. CBoard and the reference cases call this
// separately and rely on that to work on equal boards.
std::vector<int8_t> MakeKeys()
{
    std::vector<int8_t> keys(size_t(kSize * kSize));
    uint32_t s = 12345;
    for (int8_t& key : keys) {
        s = s * 1664525u + 1013904223u;
        // The low bits of a generator modulo 2^32 repeat after short periods, so the lowest eight
        // are dropped. The first step gives s = 87628868, s >> 8 = 342300, and key 0.
        key = int8_t((s >> 8) % kFigures);
    }
    return keys;
}

struct CBoard
{
    CBoard() : field(nullptr, nullptr, &settings)
    {
        field.Resize(kSize, kSize);
        const std::vector<int8_t> keys = MakeKeys();
        for (int r = 0; r < kSize; ++r) {
            for (int c = 0; c < kSize; ++c) {
                field.SetOverlay(c, r, new Game::CFieldStaticItem);
                // The field takes column before row, while the key index is row-major; swapping
                // either pair would transpose the board against the reference.
                field.SetItem(c, r, new Game::CFieldItem(&field, keys[size_t(r * kSize + c)]));
            }
        }
    }
    // Declared before the field, which is given its address: members are built in this order and
    // destroyed in reverse, so the settings outlive the field.
    Game::CGameSettings settings;
    Game::CGameField field;
};

// Reference: a key of -1 never matches.
int ReferenceMatches(const std::vector<int8_t>& keys, std::vector<uint8_t>& matched)
{
    // Clears the marks of an earlier call, so a caller can reuse one buffer across iterations.
    matched.assign(keys.size(), 0);
    int count = 0;
    for (int r = 0; r < kSize; ++r) {
        // There is no increment here: c jumps to e, the end of the run just measured. As e is at
        // least c + 1, the loop still advances on a run of one.
        for (int c = 0; c < kSize;) {
            const int8_t k = keys[size_t(r * kSize + c)];
            int e = c + 1;
            while (e < kSize && k >= 0 && keys[size_t(r * kSize + e)] == k)
                ++e;
            // The run is the half-open range from c to e. Equal keys in columns 2 to 5 give e = 6
            // and a length of 4, so four cells are marked.
            if (k >= 0 && e - c >= 3)
                for (int x = c; x < e; ++x)
                    matched[size_t(r * kSize + x)] = 1;
            c = e;
        }
    }
    // The same scan down the columns. It sets marks rather than adding to them, so a cell shared
    // by a row run and a column run is counted once in the sum below.
    for (int c = 0; c < kSize; ++c) {
        for (int r = 0; r < kSize;) {
            const int8_t k = keys[size_t(r * kSize + c)];
            int e = r + 1;
            while (e < kSize && k >= 0 && keys[size_t(e * kSize + c)] == k)
                ++e;
            if (k >= 0 && e - r >= 3)
                for (int y = r; y < e; ++y)
                    matched[size_t(y * kSize + c)] = 1;
            r = e;
        }
    }
    for (uint8_t m : matched)
        count += m;
    return count;
}

// Off-board cells read as -1, which equals no figure, so the neighbour counts in ReferenceMoves
// stop at the edge without bounds checks of their own.
int8_t KeyAt(const std::vector<int8_t>& keys, int c, int r)
{
    return (c < 0 || r < 0 || c >= kSize || r >= kSize) ? int8_t(-1) : keys[size_t(r * kSize + c)];
}

// Moves the key to the target, leaves the source empty, and looks for a run
// of three through the target; then puts everything back.
void ReferenceMoves(std::vector<int8_t>& keys, std::vector<std::tuple<int, int, int>>& moves)
{
    // The index d means left, right, up, down, with up being the lower row number. CheckAgreement
    // compares it directly with CMove::direction, so the order of these entries must match the
    // engine's numbering.
    static const int kDx[4] = {-1, 1, 0, 0};
    static const int kDy[4] = {0, 0, -1, 1};
    moves.clear();
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            const int8_t k = keys[size_t(r * kSize + c)];
            for (int d = 0; d < 4; ++d) {
                const int tc = c + kDx[d];
                const int tr = r + kDy[d];
                if (tc < 0 || tr < 0 || tc >= kSize || tr >= kSize)
                    continue;
                // Without this the moved key would count itself. Moving a key from column 3 to 4
                // beside an equal key in column 5 would see column 3 as a left neighbour and
                // report a run of three that does not exist.
                keys[size_t(r * kSize + c)] = -1;
                // Each count stops at 2, since two neighbours and the moved key already make
                // three. The key that stood on the target is not tested in the source cell; that
                // swap is found when the scan reaches the other cell.
                int left = 0, right = 0, up = 0, down = 0;
                while (left < 2 && KeyAt(keys, tc - left - 1, tr) == k)
                    ++left;
                while (right < 2 && KeyAt(keys, tc + right + 1, tr) == k)
                    ++right;
                while (up < 2 && KeyAt(keys, tc, tr - up - 1) == k)
                    ++up;
                while (down < 2 && KeyAt(keys, tc, tr + down + 1) == k)
                    ++down;
                // Restored before the next direction, so the grid is unchanged when the function
                // returns and can be searched again.
                keys[size_t(r * kSize + c)] = k;
                // One equal key on each side is enough, because the target is then the middle of
                // three. Rows and columns are summed apart: one key to the left and one above do
                // not form a run.
                if (left + right >= 2 || up + down >= 2)
                    moves.emplace_back(c, r, d);
            }
        }
    }
}

// The same cells and swaps, or the figures mean nothing.
void CheckAgreement()
{
    // The library may call a benchmark function several times while it settles the iteration
    // count; the flag limits the comparison to one per process.
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    CBoard board;
    std::vector<int8_t> keys = MakeKeys();
    std::vector<uint8_t> matched;
    ReferenceMatches(keys, matched);
    board.field.FindMatches();
    for (int i = 0; i < kSize * kSize; ++i) {
        // Turns the flat index back into column and row: i = 130 is column 2, row 2.
        if (board.field.GetItem(i % kSize, i / kSize)->IsMatched() != bool(matched[size_t(i)])) {
            std::fprintf(stderr, "matched cells differ at %d,%d\n", i % kSize, i / kSize);
            std::abort();
        }
    }
    std::vector<Game::CMove> moves;
    board.field.FindMoves(moves, false);
    // Sets make the comparison independent of the order in which the two searches list their
    // swaps.
    std::set<std::tuple<int, int, int>> engine;
    for (const Game::CMove& m : moves)
        engine.emplace(m.cell.x, m.cell.y, m.direction);
    std::vector<std::tuple<int, int, int>> reference;
    ReferenceMoves(keys, reference);
    if (engine != std::set<std::tuple<int, int, int>>(reference.begin(), reference.end())) {
        std::fprintf(stderr, "swaps differ: engine %zu, reference %zu\n", engine.size(), reference.size());
        std::abort();
    }
}

void BM_FindMatches_engine(benchmark::State& state)
{
    CheckAgreement();
    CBoard board;
    for (auto _ : state)
        benchmark::DoNotOptimize(board.field.FindMatches());
}
BENCHMARK(BM_FindMatches_engine)->Unit(benchmark::kMicrosecond);

void BM_FindMatches_reference(benchmark::State& state)
{
    CheckAgreement();
    const std::vector<int8_t> keys = MakeKeys();
    // Kept outside the loop, so its storage is allocated by the first call and reused afterwards.
    std::vector<uint8_t> matched;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReferenceMatches(keys, matched));
}
BENCHMARK(BM_FindMatches_reference)->Unit(benchmark::kMicrosecond);

void BM_FindMoves_engine(benchmark::State& state)
{
    CheckAgreement();
    CBoard board;
    std::vector<Game::CMove> moves;
    for (auto _ : state) {
        board.field.FindMoves(moves, false);
        benchmark::DoNotOptimize(moves.data());
    }
}
BENCHMARK(BM_FindMoves_engine)->Unit(benchmark::kMicrosecond);

// The search reads the cells only after a change: here one cell changes
// before every search, so each reads the whole board again.
void BM_FindMoves_engineAfterAChange(benchmark::State& state)
{
    CheckAgreement();
    CBoard board;
    std::vector<Game::CMove> moves;
    Game::CFieldItem* item = board.field.GetItem(0, 0);
    for (auto _ : state) {
        item->SetLocked(false);
        board.field.FindMoves(moves, false);
        benchmark::DoNotOptimize(moves.data());
    }
}
BENCHMARK(BM_FindMoves_engineAfterAChange)->Unit(benchmark::kMicrosecond);

void BM_FindMoves_reference(benchmark::State& state)
{
    CheckAgreement();
    std::vector<int8_t> keys = MakeKeys();
    std::vector<std::tuple<int, int, int>> moves;
    for (auto _ : state) {
        ReferenceMoves(keys, moves);
        benchmark::DoNotOptimize(moves.data());
    }
}
BENCHMARK(BM_FindMoves_reference)->Unit(benchmark::kMicrosecond);

// A board at rest: neighbours in a row differ by 1, in a column by 2 (mod
// 5), so nothing matches; the step reads no click and finds no run.
std::vector<int8_t> MakeIdleKeys()
{
    std::vector<int8_t> keys(size_t(kSize * kSize));
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
            keys[size_t(r * kSize + c)] = int8_t((c + 2 * r) % kFigures);
    return keys;
}

struct CIdleBoard
{
    CIdleBoard() : root(new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0)), field(nullptr, nullptr, &settings)
    {
        Game::AddDefaultPlaySettings(settings);
        field.Resize(kSize, kSize);
        field.SetCellSize(10.0f, 10.0f);
        const std::vector<int8_t> keys = MakeIdleKeys();
        for (int r = 0; r < kSize; ++r) {
            for (int c = 0; c < kSize; ++c) {
                field.SetOverlay(c, r, new Game::CFieldStaticItem);
                auto* item = new Game::CFieldItem(&field, keys[size_t(r * kSize + c)]);
                // Positions follow the 10 by 10 cell size set above, so the item of column 3, row
                // 2 sits at 30, 20.
                item->SetPosition(float(c) * 10.0f, float(r) * 10.0f);
                field.SetItem(c, r, item);
            }
        }
        for (int i = 0; i < Game::kHintCount; ++i)
            field.SetHintShown(i, true);
    }
    void Step()
    {
        // The clock carries on from step to step, and the root is set to the new time before the
        // field is given the same time and step length.
        time += 1.0 / 30.0;
        root->SetTime(time, 1.0 / 30.0);
        field.Think(root, time, 1.0 / 30.0, 5, 5);
    }
    Game::CGameSettings settings;
    Engine::KeyFramer::CBaseTimeObject::Ptr root;
    Game::CGameField field;
    double time = 0.0;
};

void BM_Think_engine(benchmark::State& state)
{
    CIdleBoard board;
    board.Step();
    // Checked after one untimed step: if the board had begun to move or remove items, the loop
    // would time that activity instead of an idle step.
    if (!board.field.IsIdle() || board.field.GetRemovalWaves() != 0) {
        std::fprintf(stderr, "the idle board moved\n");
        std::abort();
    }
    for (auto _ : state)
        board.Step();
}
BENCHMARK(BM_Think_engine)->Unit(benchmark::kMicrosecond);

void BM_Think_reference(benchmark::State& state)
{
    // Same keys as the idle field. Both searches come out empty here, so the time is that of
    // scanning alone.
    std::vector<int8_t> keys = MakeIdleKeys();
    std::vector<uint8_t> matched;
    std::vector<std::tuple<int, int, int>> moves;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReferenceMatches(keys, matched));
        ReferenceMoves(keys, moves);
        benchmark::DoNotOptimize(moves.data());
    }
}
BENCHMARK(BM_Think_reference)->Unit(benchmark::kMicrosecond);

} // namespace
