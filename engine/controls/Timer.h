// A timer of the controls manager: its owner receives CM_TIMER once per
// interval, counted from the first manager update that sees the timer.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"

namespace Engine::Controls {

class CBaseControl;
class CControlsManager;

class CTimer : public CReferenced
{
public:
    CTimer(CControlsManager* manager, CBaseControl* owner, double interval);
    ~CTimer() override;

    CControlsManager* GetManager() const { return m_manager; }
    CBaseControl* GetOwner() const { return m_owner.get_raw(); }
    double GetInterval() const { return m_interval; }
    void SetInterval(double interval) { m_interval = interval; }
    // 0 until the first update that sees the timer.
    double GetLastTick() const { return m_lastTick; }
    void SetLastTick(double time) { m_lastTick = time; }
    // A timer killed for an owner that left the tree lets go of it, so the
    // two do not keep each other alive.
    void ReleaseOwner() { m_owner = nullptr; }

private:
    CControlsManager* m_manager;
    ref_ptr<CBaseControl> m_owner;
    double m_interval;
    double m_lastTick = 0;
};

} // namespace Engine::Controls
