/*
 * Measures time as the source's current reading minus the one stored at start.
 */
#include "engine/core/Stopwatch.h"

#include "engine/platform/Time.h"

namespace Engine {

CStopwatch& CStopwatch::GetInstance()
{
    static CStopwatch instance;
    return instance;
}

uint64_t CStopwatch::Now() const
{
    return m_source ? m_source() : Platform::GetMonotonicMicroseconds();
}

void CStopwatch::Start()
{
    m_start = Now();
    m_running = true;
}

void CStopwatch::Stop()
{
    m_running = false;
    m_start = 0;
}

uint64_t CStopwatch::GetElapsedMicroseconds() const
{
    return m_running ? Now() - m_start : 0;
}

double CStopwatch::GetElapsedSeconds() const
{
    return m_running ? double(GetElapsedMicroseconds()) * 1e-6 : 0.0;
}

void CStopwatch::ShiftStart(uint64_t microseconds)
{
    // Shifting start 100 by 30 leaves 20 elapsed at 150; passing the current reading would wrap.
    if (m_running)
        m_start += microseconds;
}

void CStopwatch::SetTimeSource(TimeSource source)
{
    // m_start keeps the old source's reading, so call Start again after a switch.
    m_source = source;
}

} // namespace Engine
