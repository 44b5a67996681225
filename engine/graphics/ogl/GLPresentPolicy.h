// When and how a GL back end shows a frame, for the OpenGL renderer and the
// Direct3D 8 translation alike.
//
// Where the driver can show the back buffer without a swap (GLDriverPath.h),
// the back buffer keeps the frame from one present to the next: a fresh
// frame is shown whole or, where the caller knows them, only its changed
// rectangles; a present with nothing drawn since shows the back buffer
// again. Elsewhere a fresh frame is swapped in, after which the back buffer
// is undefined: a frame that may have to be shown again (the window
// uncovered, asked to be painted again) is copied first, and a present with
// nothing drawn since draws that copy and swaps.
#pragma once

namespace Engine::Graphics {

class CGLPresentPolicy
{
public:
    enum EAction
    {
        Present_Nothing, // nothing to show: no frame shown yet, or none kept
        Present_Changed, // the fresh frame's changed rectangles, without a swap
        Present_BackBuffer, // the back buffer, without a swap
        Present_Swap, // the fresh frame, swapped (the caller may keep a copy first)
        Present_Kept, // the kept copy drawn into the back buffer, then swapped
    };

    // Something was drawn into the back buffer since the last present.
    void FrameDrawn() { m_fresh = true; }
    bool IsFresh() const { return m_fresh; }
    // A mode change or reset: nothing drawn or kept is shown again.
    void Forget() { m_fresh = m_shown = m_kept = false; }

    // The action for a present: withoutSwap when this one can show the back
    // buffer without a swap, changedKnown when the caller can tell which
    // rectangles of a fresh frame changed.
    EAction Decide(bool withoutSwap, bool changedKnown);
    // A present without a swap failed and the caller swapped instead: the
    // back buffer is undefined.
    void ShowFailed() { m_shown = false; }
    // Whether the caller kept a copy of the frame it is about to swap in;
    // until it says, an earlier copy stays.
    void SetKept(bool kept) { m_kept = kept; }
    bool IsKept() const { return m_kept; }

private:
    bool m_fresh = false;
    bool m_shown = false; // the back buffer holds the frame shown last
    bool m_kept = false; // a copy of the frame shown last is kept
};

} // namespace Engine::Graphics
