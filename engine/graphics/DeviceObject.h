// Everything that holds device memory: the renderer releases these objects
// before a device reset or mode change and restores them afterwards.
//
// An object registers with its renderer when constructed and leaves the
// renderer's list when destroyed. A renderer destroyed first detaches the
// objects still registered (GetGraphics() then answers null and their
// resources are released), so a late destruction never reaches a dead
// renderer.
#pragma once

#include "engine/core/Referenced.h"

namespace Engine::Graphics {

class CGraphics;

class CDeviceObject : public CReferenced
{
public:
    explicit CDeviceObject(CGraphics* graphics);
    ~CDeviceObject() override;
    CDeviceObject(const CDeviceObject&) = delete;
    CDeviceObject& operator=(const CDeviceObject&) = delete;

    // Frees the device resources; the object stays usable for Restore. May
    // run after the renderer detached the object (GetGraphics() null).
    virtual void ReleaseResources() = 0;
    // Re-creates the device resources after a reset.
    virtual void Restore() = 0;
    // True when the resources outlive a mode change: the memory is our own,
    // or the device keeps it over a reset (a managed pool, a GL context that
    // stays with its window). A mode change releases and restores only the
    // others, so that it reloads no bitmap for them.
    virtual bool SurvivesModeChange() const { return false; }

    CGraphics* GetGraphics() const { return m_graphics; }
    // Group 1 is restored before the renderer's own state, group 0 after.
    int GetRestoreGroup() const { return m_restoreGroup; }
    void SetRestoreGroup(int group) { m_restoreGroup = group; }

private:
    friend class CGraphics;
    CGraphics* m_graphics;
    int m_restoreGroup = 0;
};

} // namespace Engine::Graphics
