// Clocks and local time for the engine: a monotonic clock for frame timing and
// random seeds, and the local wall-clock time for log prefixes.
#pragma once

#include <cstdint>

namespace Engine::Platform {

// Monotonic clock (never jumps with wall-clock changes); origin unspecified.
uint64_t GetMonotonicNanoseconds();
uint64_t GetMonotonicMicroseconds();
uint32_t GetMonotonicMilliseconds();

// Blocks the calling thread for about that long (a signal may end it early).
void SleepMicroseconds(uint64_t microseconds);

struct SLocalTime
{
    int year = 0; // e.g. 2026
    int month = 0; // 1..12
    int day = 0; // 1..31
    int dayOfWeek = 0; // 0 = Sunday
    int hour = 0; // 0..23
    int minute = 0; // 0..59
    int second = 0; // 0..60
    int millisecond = 0; // 0..999
    int utcOffsetMinutes = 0; // local time minus UTC
};

SLocalTime GetLocalTime();

// The Windows timer-resolution calls have no Linux counterpart: the monotonic
// clock is already fine-grained.
inline void BeginTimerResolution(unsigned /*milliseconds*/) {}
inline void EndTimerResolution(unsigned /*milliseconds*/) {}

} // namespace Engine::Platform
