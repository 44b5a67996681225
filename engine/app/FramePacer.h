// Paces the main loop when presenting a frame does not wait for the display
// (windowed OpenGL, X servers without vertical sync): after each frame the
// loop waits until the next one is due at the display's refresh rate instead
// of drawing frames no one sees at full speed. Due times follow a fixed
// grid, so a late wake-up shortens the next wait; a loop that falls more than
// a frame behind starts a new grid. A display said to wait that lets frames
// through at more than twice its rate for a while is paced all the same.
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

private:
    uint64_t m_due = 0; // the next frame's start on the grid; 0 before the first
    uint64_t m_last = 0; // the last frame while the display paced
    int m_fastFrames = 0;
    bool m_distrustDisplay = false;
    bool m_pacing = false;
};

} // namespace Engine
