#include "engine/app/FramePacer.h"

#include "engine/core/Log.h"

namespace Engine {

uint64_t CFramePacer::FrameDone(uint64_t now, int refreshHz, bool presentWaits)
{
    const uint64_t period = 1000000u / uint64_t(refreshHz > 0 ? refreshHz : 60);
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
    if (m_due == 0 || now > m_due + period)
        m_due = now;
    m_due += period;
    return m_due > now ? m_due - now : 0;
}

} // namespace Engine
