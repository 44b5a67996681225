/*
 * Reads the system clocks: the shorter monotonic units are divided down from one nanosecond
 * reading, while local time comes from the wall clock.
 */
#include "engine/platform/Time.h"

#include <ctime>

namespace Engine::Platform {

uint64_t GetMonotonicNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

void SleepMicroseconds(uint64_t microseconds)
{
    timespec delay;
    delay.tv_sec = time_t(microseconds / 1000000u);
    // The nanosecond part must stay below one second: 1500000 microseconds become 1 s and
    // 500000000 ns.
    delay.tv_nsec = long(microseconds % 1000000u) * 1000;
    nanosleep(&delay, nullptr);
}

uint64_t GetMonotonicMicroseconds()
{
    return GetMonotonicNanoseconds() / 1000u;
}

uint32_t GetMonotonicMilliseconds()
{
    // Wraps to 0 after 2^32 ms, about 49.7 days.
    return uint32_t(GetMonotonicNanoseconds() / 1000000u);
}

SLocalTime GetLocalTime()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    SLocalTime result;
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.dayOfWeek = local.tm_wday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    // Taken from the same reading as the seconds, so the two belong together.
    result.millisecond = int(ts.tv_nsec / 1000000);
    result.utcOffsetMinutes = int(local.tm_gmtoff / 60);
    return result;
}

} // namespace Engine::Platform
