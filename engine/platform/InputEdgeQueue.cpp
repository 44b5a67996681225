/*
 * Buffers input in arrival order and replays it tick by tick, so that no switch changes twice
 * within one tick. Two state arrays frame the queue: one holds what the ticks have taken, the
 * other what will hold once everything queued is taken. New presses and releases are checked
 * against the second, and taking a frame advances the first. With an empty queue the two are
 * equal.
 */
#include "engine/platform/InputEdgeQueue.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Engine::Platform {

namespace {

// Distances and wheel turns of a flood stop at the ends of the range
// instead of wrapping round.
int32_t AddClamped(int32_t a, int32_t b)
{
    // The sum is formed in 64 bits: 2147483647 + 1 becomes 2147483648 there and is then cut back
    // to 2147483647.
    const int64_t sum = int64_t(a) + b;
    return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// A negative count becomes 0, and all switches start up. The other two arrays take their size from
// m_taken, which must therefore stay declared before them.
CInputEdgeQueue::CInputEdgeQueue(int switches, EMotion motion)
    : m_motion(motion), m_taken(size_t(std::max(switches, 0))), m_queued(m_taken.size()),
      m_changedThisFrame(m_taken.size())
{}

bool CInputEdgeQueue::IsDownAfterAll(int index) const
{
    return index >= 0 && size_t(index) < m_queued.size() && m_queued[size_t(index)] != 0;
}

void CInputEdgeQueue::Change(int index, bool down)
{
    if (index < 0 || size_t(index) >= m_queued.size() || (m_queued[size_t(index)] != 0) == down)
        return;
    // Only presses are refused. A release gets this far only if its press was queued or the switch
    // started down, and dropping it would leave the switch stuck down.
    if (down && m_events.size() >= kMaxPending)
        return;
    m_queued[size_t(index)] = down ? 1 : 0;
    SItem item;
    item.kind = down ? EKind::Press : EKind::Release;
    item.a = index;
    m_events.push_back(item);
}

CInputEdgeQueue::SItem* CInputEdgeQueue::FindMotion(EKind kind)
{
    // A segment holds at most one move and one wheel item.
    for (auto it = m_events.rbegin(); it != m_events.rend() && it - m_events.rbegin() < 2; ++it) {
        if (it->kind != EKind::Move && it->kind != EKind::Wheel)
            return nullptr;
        if (it->kind == kind)
            return &*it;
    }
    return nullptr;
}

void CInputEdgeQueue::Move(int32_t x, int32_t y)
{
    if (SItem* last = FindMotion(EKind::Move)) {
        if (m_motion == EMotion::Absolute) {
            last->a = x, last->b = y;
        } else {
            last->a = AddClamped(last->a, x);
            last->b = AddClamped(last->b, y);
        }
        return;
    }
    SItem item;
    item.kind = EKind::Move;
    item.a = x, item.b = y;
    m_events.push_back(item);
}

void CInputEdgeQueue::Wheel(int32_t delta)
{
    if (SItem* last = FindMotion(EKind::Wheel)) {
        last->a = AddClamped(last->a, delta);
        return;
    }
    SItem item;
    item.kind = EKind::Wheel;
    item.a = delta;
    m_events.push_back(item);
}

void CInputEdgeQueue::Interrupt()
{
    // One interruption with nothing pressed since is this one again.
    auto last = m_events.rbegin();
    // The releases queued by an earlier interruption lie behind its marker, so they are stepped
    // over to find it.
    while (last != m_events.rend() && last->kind == EKind::Release)
        ++last;
    if (last == m_events.rend() || last->kind != EKind::Interrupt) {
        SItem item;
        item.kind = EKind::Interrupt;
        m_events.push_back(item);
    }
    // Release ignores switches already up, so only those still down get an item. These follow the
    // marker, which lets a tick see the interruption before them.
    for (size_t i = 0; i < m_queued.size(); ++i)
        Release(int(i));
}

// Press A, release A, press B: the first tick takes A down and stops at its release; the second
// takes the release and B's press together.
CInputEdgeQueue::SFrame CInputEdgeQueue::TakeFrame(uint8_t* state)
{
    std::fill(m_changedThisFrame.begin(), m_changedThisFrame.end(), 0);
    SFrame frame;
    bool changedAny = false;
    while (!m_events.empty()) {
        const SItem& item = m_events.front();
        if (item.kind == EKind::Interrupt) {
            // Only a press or release taken in this tick holds the interruption back; moves and
            // wheel turns do not.
            if (changedAny)
                break; // it leads the next tick
            frame.interrupted = true;
        } else if (item.kind == EKind::Press || item.kind == EKind::Release) {
            uint8_t& changed = m_changedThisFrame[size_t(item.a)];
            // The item stays at the front of the queue, and everything behind it waits too, which
            // keeps the order.
            if (changed)
                break; // the rest waits for the next tick
            changed = 1;
            changedAny = true;
            m_taken[size_t(item.a)] = item.kind == EKind::Press ? 1 : 0;
        } else if (item.kind == EKind::Move) {
            if (m_motion == EMotion::Absolute) {
                frame.x = item.a, frame.y = item.b;
            } else {
                frame.x = AddClamped(frame.x, item.a);
                frame.y = AddClamped(frame.y, item.b);
            }
            frame.moved = true;
        } else if (item.kind == EKind::Wheel) {
            frame.wheel = AddClamped(frame.wheel, item.a);
        }
        // The reference to the front item ends here, so nothing may use it after this.
        m_events.pop_front();
    }
    if (state && !m_taken.empty())
        std::memcpy(state, m_taken.data(), m_taken.size());
    return frame;
}

// A given state must hold one byte per switch; any nonzero value is stored as 1.
void CInputEdgeQueue::Reset(const uint8_t* state)
{
    m_events.clear();
    for (size_t i = 0; i < m_taken.size(); ++i)
        m_taken[i] = state && state[i] ? 1 : 0;
    // Nothing waits any more, so the state after all events is the state already taken.
    m_queued = m_taken;
}

} // namespace Engine::Platform
