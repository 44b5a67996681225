// Numbers shared by the whole animation model: the messages that travel up
// the dependents, the answers to them, and the time values that stand for a
// missing range end.
#pragma once

namespace Engine {
namespace Scene {

// Messages of CReferenceTarget::NotifyDependents.
constexpr int kMessageValueChanged = 16;
constexpr int kMessageDropped = 18;
constexpr int kMessageMemberAdded = 19;

// Answers of OnNotify: go on, or stop the broadcast here.
constexpr int kNotifyContinue = 1;
constexpr int kNotifyStop = 3;

// A missing end of a key range (seconds).
constexpr double kTimeNone = -2147483392.0;
// The end time of an unbounded scene.
constexpr double kTimeUnboundedEnd = 2147483392.0;

} // namespace Scene
} // namespace Engine
