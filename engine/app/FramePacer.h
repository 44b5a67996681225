// Paces the main loop when presenting a frame does not wait for the display
// (windowed OpenGL, X servers without vertical sync): after each frame the
// loop waits until the next one is due at the display's refresh rate instead
// of drawing frames no one sees at full speed. Due times follow a fixed
// grid, so a late wake-up shortens the next wait. A frame that ends after
// its due time costs nothing more: the next one starts at once, and is due
// at the first grid point after it, so a slow game runs as fast as it can
// and a stall is followed by no run of catch-up frames. A display said to
// wait that lets frames through at more than twice its rate for a while is
// paced all the same.
//
// Loading frames are paced too: after each one the loading work runs until
// the next frame is due, and for at least half a period whatever the frame
// cost, so that slow frames cannot starve the loading.
#pragma once

#include <cstdint>

namespace Engine {

class CFramePacer
{
public:
    // Frames in a row that must come too fast before the display's own
    // pacing is no longer trusted.
    static constexpr int kFastFramesToDistrust = 30;

    // A frame was presented at now (monotonic microseconds); returns how
    // long to wait before the next one.
    uint64_t FrameDone(uint64_t now, int refreshHz, bool presentWaits);
    bool IsPacing() const { return m_pacing; }

    // The microseconds of one frame at the rate (60 Hz when unknown).
    static uint64_t GetPeriod(int refreshHz);
    // A loading frame was drawn from frameStart to frameEnd: the time until
    // which loading work runs before the next one: the rest of the period,
    // and at least as long as the frame took, up to a period.
    static uint64_t GetLoadingWorkEnd(uint64_t frameStart, uint64_t frameEnd, int refreshHz);

private:
    uint64_t m_due = 0; // the next frame's start on the grid; 0 before the first
    uint64_t m_last = 0; // the last frame while the display paced
    int m_fastFrames = 0;
    bool m_distrustDisplay = false;
    bool m_pacing = false;
};

} // namespace Engine
