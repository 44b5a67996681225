// The process-wide clock on which all game time rests, in microseconds.
//
// Readings are 0 while the stopwatch is stopped. ShiftStart moves time 0
// forward, so that pauses and loading screens do not count as game time.
// The time source is replaceable so that frame-timing tests run on a fake
// clock.
#pragma once

#include <cstdint>

namespace Engine {

class CStopwatch
{
public:
    using TimeSource = uint64_t (*)();

    static CStopwatch& GetInstance();

    void Start();
    void Stop();
    bool IsRunning() const { return m_running; }

    uint64_t GetElapsedMicroseconds() const;
    double GetElapsedSeconds() const;
    void ShiftStart(uint64_t microseconds);

    // Null restores the monotonic clock.
    void SetTimeSource(TimeSource source);

private:
    uint64_t Now() const;

    TimeSource m_source = nullptr;
    uint64_t m_start = 0;
    bool m_running = false;
};

} // namespace Engine
