// The board's matcher on a full 64 x 64 board of five figures, against a
// plain reference in this file: a run scan and a swap-and-check over a
// vector of match keys. Both must find the same matched cells and the same
// swaps before anything is timed.
#include "game/board/GameField.h"
#include "game/board/GameSettings.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <tuple>
#include <vector>

namespace {

constexpr int kSize = 64;
constexpr int kFigures = 5;

std::vector<int8_t> MakeKeys()
{
    std::vector<int8_t> keys(size_t(kSize * kSize));
    uint32_t s = 12345;
    for (int8_t& key : keys) {
        s = s * 1664525u + 1013904223u;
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
                field.SetItem(c, r, new Game::CFieldItem(&field, keys[size_t(r * kSize + c)]));
            }
        }
    }
    Game::CGameSettings settings;
    Game::CGameField field;
};

// Reference: a key of -1 never matches.
int ReferenceMatches(const std::vector<int8_t>& keys, std::vector<uint8_t>& matched)
{
    matched.assign(keys.size(), 0);
    int count = 0;
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize;) {
            const int8_t k = keys[size_t(r * kSize + c)];
            int e = c + 1;
            while (e < kSize && k >= 0 && keys[size_t(r * kSize + e)] == k)
                ++e;
            if (k >= 0 && e - c >= 3)
                for (int x = c; x < e; ++x)
                    matched[size_t(r * kSize + x)] = 1;
            c = e;
        }
    }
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

int8_t KeyAt(const std::vector<int8_t>& keys, int c, int r)
{
    return (c < 0 || r < 0 || c >= kSize || r >= kSize) ? int8_t(-1) : keys[size_t(r * kSize + c)];
}

// Moves the key to the target, leaves the source empty, and looks for a run
// of three through the target; then puts everything back.
void ReferenceMoves(std::vector<int8_t>& keys, std::vector<std::tuple<int, int, int>>& moves)
{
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
                keys[size_t(r * kSize + c)] = -1;
                int left = 0, right = 0, up = 0, down = 0;
                while (left < 2 && KeyAt(keys, tc - left - 1, tr) == k)
                    ++left;
                while (right < 2 && KeyAt(keys, tc + right + 1, tr) == k)
                    ++right;
                while (up < 2 && KeyAt(keys, tc, tr - up - 1) == k)
                    ++up;
                while (down < 2 && KeyAt(keys, tc, tr + down + 1) == k)
                    ++down;
                keys[size_t(r * kSize + c)] = k;
                if (left + right >= 2 || up + down >= 2)
                    moves.emplace_back(c, r, d);
            }
        }
    }
}

// The same cells and swaps, or the figures mean nothing.
void CheckAgreement()
{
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
        if (board.field.GetItem(i % kSize, i / kSize)->IsMatched() != bool(matched[size_t(i)])) {
            std::fprintf(stderr, "matched cells differ at %d,%d\n", i % kSize, i / kSize);
            std::abort();
        }
    }
    std::vector<Game::CMove> moves;
    board.field.FindMoves(moves, false);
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

} // namespace
