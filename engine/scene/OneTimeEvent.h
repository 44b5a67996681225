// COneTimeEvent: fires once its start has passed, until confirmed; a
// repeating event is re-armed by skipping whole periods.
#pragma once

#include "engine/scene/BaseTimeObject.h"

namespace Engine {
namespace KeyFramer {

class COneTimeEvent : public CBaseTimeObject
{
public:
    COneTimeEvent(Ptr parent, double offset) : CBaseTimeObject(std::move(parent), offset) {}

    bool IsTriggered() const { return !m_bConfirmed && GetStartTime() < GetTime(); }
    void Confirm() { m_bConfirmed = true; }
    bool IsConfirmed() const { return m_bConfirmed; }
    // Clears the confirmation and moves the start forward by whole periods:
    // start + period × ceil((time - start) / period). A period that is not
    // above 0 changes nothing (it has no whole periods).
    void SkipPeriods(double period);

private:
    bool m_bConfirmed = false;
};

} // namespace KeyFramer
} // namespace Engine
