// ENGINE_BENCH_THREADED=1 starts and joins one thread before the cases run:
// the process then counts shared string buffers as the game does once its
// sound thread runs, with locked instructions (a process of one thread does
// not). Included by one file of each benchmark whose figures depend on it:
// every including file starts its own thread.
#pragma once

#include "engine/platform/Environment.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace Bench {

[[maybe_unused]] static const bool g_threaded = [] {
    if (!Engine::Platform::IsSwitchOn(Engine::Platform::Switch::kBenchThreaded))
        return false;
    std::thread([] {}).join();
    benchmark::AddCustomContext("threads", "started");
    return true;
}();

} // namespace Bench
