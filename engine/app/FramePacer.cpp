#include "engine/app/FramePacer.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace Engine {

uint64_t CFramePacer::GetPeriod(int refreshHz)
{
    return 1000000u / uint64_t(refreshHz > 0 ? refreshHz : 60);
}

uint64_t CFramePacer::FrameDone(uint64_t now, int refreshHz, bool presentWaits)
{
    const uint64_t period = GetPeriod(refreshHz);
    if (presentWaits && !m_distrustDisplay) {
        const bool fast = m_last != 0 && now - m_last < period / 2;
        m_fastFrames = fast ? m_fastFrames + 1 : 0;
        m_last = now;
        if (m_fastFrames < kFastFramesToDistrust) {
            m_pacing = false;
            m_due = 0;
            return 0;
        }
        m_distrustDisplay = true;
        CLog::GetInstance().WriteLine("CFramePacer::FrameDone() : presenting does not wait for the display: frames "
                                      "are paced at %d Hz",
                                      refreshHz);
    }
    m_pacing = true;
    if (m_due == 0)
        m_due = now; // the first frame's end starts the grid
    const uint64_t next = m_due + period;
    if (now < next) {
        m_due = next;
        return next - now;
    }
    // Late: the next frame starts at once, in the grid slot that holds now,
    // so the one after it is due at the first grid point after now. Waiting
    // for a grid point would only cost a frame, and no missed slot is made
    // up for with a run of frames.
    m_due = next + (now - next) / period * period;
    return 0;
}

uint64_t CFramePacer::GetLoadingWorkEnd(uint64_t frameStart, uint64_t frameEnd, int refreshHz)
{
    const uint64_t period = GetPeriod(refreshHz);
    // Slow frames (a software rasteriser sharing few cores with the decode
    // workers) still leave the loading half the time at least: as long as
    // the frame took, up to a period.
    const uint64_t cost = frameEnd > frameStart ? frameEnd - frameStart : 0;
    return std::max(frameStart + period, frameEnd + std::min(cost, period));
}

} // namespace Engine
