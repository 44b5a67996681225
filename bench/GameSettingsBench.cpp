// Game settings by key, as the screens read them at the moment they are
// used: CGameSettings::GetFloatSetting against an std::unordered_map<
// std::string, float>::find over the same keys, both asked with the C
// strings the callers hold. The keys are those of a full "xml/game.xml": a
// hundred names sharing the "level_", "mainmenu_" and board prefixes.
// Repetitions come from the command line; each case adds their minimum.
#include "game/board/GameSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

double Minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

const std::vector<std::string>& Keys()
{
    static const std::vector<std::string> keys = [] {
        const char* prefixes[] = {"level_", "mainmenu_", "wheel_", "history_", ""};
        const char* names[] = {"fade_time",      "message_delay",   "stat_score_speed", "amulet_fly_time",
                               "door_open_time", "row_appear_time", "row_appear_step",  "hint_delay",
                               "bonus_prob",     "fall_speed",      "swap_time",        "ready_scale",
                               "win_delay",      "lose_delay",      "clock_blink",      "relic_fly_time",
                               "tool_panel_x",   "tool_panel_y",    "cloud_speed",      "water_speed"};
        std::vector<std::string> out;
        for (const char* prefix : prefixes)
            for (const char* name : names)
                out.push_back(std::string(prefix) + name);
        return out;
    }();
    return keys;
}

void BM_GameSettingsGetFloat(benchmark::State& state)
{
    Game::CGameSettings settings;
    std::vector<const char*> keys;
    for (const std::string& key : Keys()) {
        settings.AddFloat(key, float(key.size()));
        keys.push_back(key.c_str());
    }
    for (auto _ : state) {
        float sum = 0;
        for (const char* key : keys)
            sum += settings.GetFloatSetting(key);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
BENCHMARK(BM_GameSettingsGetFloat)->ComputeStatistics("min", Minimum);

void BM_UnorderedMapFind(benchmark::State& state)
{
    std::unordered_map<std::string, float> settings;
    std::vector<const char*> keys;
    for (const std::string& key : Keys()) {
        settings.emplace(key, float(key.size()));
        keys.push_back(key.c_str());
    }
    for (auto _ : state) {
        float sum = 0;
        for (const char* key : keys)
            sum += settings.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
BENCHMARK(BM_UnorderedMapFind)->ComputeStatistics("min", Minimum);

} // namespace
