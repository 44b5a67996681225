// What one input device did between two frame ticks, handed over one frame
// at a time so that no edge is lost.
//
// The frame model reads each key or button as down or up once per tick. A
// key pressed and released within one tick would leave no trace there, so
// the queue keeps the events in the order they came and each tick takes
// them up to the first one that would undo a change already taken in that
// tick: a quick tap is down in one tick and up in the next, and a Shift
// pressed around a key is down in the tick that sees the key. Moves and
// wheel turns travel in the same order, so the position read with a press
// is where it happened.
//
// Bounds: moves and wheel turns between two presses or releases are merged
// as they come (no tick could tell them apart), never presses or releases;
// a press that finds a generous limit of events waiting is refused (and
// with it its release, which then changes nothing). So a flood neither
// grows memory without bound nor stalls a tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace Engine::Platform {

class CInputEdgeQueue
{
public:
    // Moves are positions (window messages) or distances that add up (a
    // polled mouse).
    enum class EMotion
    {
        Absolute,
        Relative,
    };

    // Presses are refused while this many events wait.
    static constexpr size_t kMaxPending = 65536;

    struct SFrame
    {
        bool interrupted = false; // the tick began with an interruption (see Interrupt)
        bool moved = false; // a move was taken
        int32_t x = 0, y = 0; // the last position taken, or the sum of the distances
        int32_t wheel = 0; // the sum of the wheel turns taken
    };

    CInputEdgeQueue(int switches, EMotion motion);

    // Codes outside 0..switches-1 change nothing, and so does a press of a
    // switch already down (a key's auto-repeat) or a release of one up.
    void Press(int index) { Change(index, true); }
    void Release(int index) { Change(index, false); }
    void Move(int32_t x, int32_t y);
    void Wheel(int32_t delta);
    // The device was taken away (the window lost the focus): every switch
    // down after the queued events is let go of, its release having gone
    // elsewhere. The ticks learn of it in its place: the tick that takes it
    // takes it first, so that whatever the queued presses began is known to
    // be cut off before their releases arrive.
    void Interrupt();

    // One tick: the switches' states after the events taken go into state
    // (switches bytes, 1 down, 0 up).
    SFrame TakeFrame(uint8_t* state);

    // Forgets what waits and starts again from these states (null: all up).
    void Reset(const uint8_t* state);

    size_t GetPendingCount() const { return m_events.size(); }
    // The states after every event queued so far.
    bool IsDownAfterAll(int index) const;

private:
    enum class EKind : uint8_t
    {
        Press,
        Release,
        Move,
        Wheel,
        Interrupt,
    };
    struct SItem
    {
        EKind kind;
        int32_t a = 0, b = 0; // switch index; x, y; wheel delta
    };

    void Change(int index, bool down);
    // The move or wheel item after the last press or release, or null.
    SItem* FindMotion(EKind kind);

    EMotion m_motion;
    std::deque<SItem> m_events;
    std::vector<uint8_t> m_taken; // the states the ticks have taken
    std::vector<uint8_t> m_queued; // the states after every queued event
    std::vector<uint8_t> m_changedThisFrame;
};

} // namespace Engine::Platform
