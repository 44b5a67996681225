// ENGINE_BENCH_THREADED=1 starts and joins one thread before the cases run:
// the process then counts shared string buffers as the game does once its
// sound thread runs, with locked instructions (a process of one thread does
// not). Included by one file of each benchmark whose figures depend on it:
// every including file starts its own thread.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>

namespace Bench {

[[maybe_unused]] static const bool g_threaded = [] {
    const char* value = std::getenv("ENGINE_BENCH_THREADED");
    if (value == nullptr || value[0] == '\0' || value[0] == '0')
        return false;
    std::thread([] {}).join();
    benchmark::AddCustomContext("threads", "started");
    return true;
}();

} // namespace Bench
