// CBaseTimeSpan: a time object with a duration. It runs from its start up to
// and including start + duration, and has finished after that.
#pragma once

#include "engine/scene/BaseTimeObject.h"

namespace Engine {
namespace KeyFramer {

class CBaseTimeSpan : public CBaseTimeObject
{
public:
    CBaseTimeSpan(Ptr parent, double offset, double duration)
        : CBaseTimeObject(std::move(parent), offset), m_duration(duration)
    {}

    double GetDuration() const { return m_duration; }
    void SetDuration(double duration) { m_duration = duration; }
    // (time - start) / duration, unclamped; 0 for a span without length.
    double GetProgress() const { return m_duration == 0.0 ? 0.0 : GetElapsedTime() / m_duration; }
    bool IsFinished() const { return GetStartTime() + m_duration < GetTime(); }
    bool IsRunning() const { return !IsBeforeStart() && !IsFinished(); }

private:
    double m_duration;
};

} // namespace KeyFramer
} // namespace Engine
