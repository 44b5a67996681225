// Lists of handler objects through which a control reports clicks and mouse
// events to code that does not derive from it.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/reflection/Point.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::Controls {

class CBaseControl;

class CEventControlParams
{
public:
    virtual ~CEventControlParams() = default;
};

class CMouseEventControlParams : public CEventControlParams
{
public:
    CMouseEventControlParams(const Geometry::CPoint& point, int32_t flags, int32_t hit)
        : m_point(point), m_hit(hit), m_flags(flags)
    {}

    const Geometry::CPoint& GetPoint() const { return m_point; }
    int32_t GetHitTest() const { return m_hit; }
    int32_t GetFlags() const { return m_flags; }

private:
    Geometry::CPoint m_point;
    int32_t m_hit;
    int32_t m_flags;
};

class CControlEventHandler
{
public:
    virtual ~CControlEventHandler() = default;
    // True when the handler handled the event.
    virtual bool Handle(ref_ptr<CBaseControl> sender, CEventControlParams& params) = 0;
};

class CControlEvent
{
public:
    CControlEvent() = default;
    CControlEvent(const CControlEvent&) = delete;
    CControlEvent& operator=(const CControlEvent&) = delete;

    // The list owns the handler.
    void Add(std::unique_ptr<CControlEventHandler> handler) { m_handlers.push_back(std::move(handler)); }
    // Deletes the first entry that is this handler; false when there is none.
    bool Remove(CControlEventHandler* handler);
    bool IsEmpty() const { return m_handlers.empty(); }
    size_t GetCount() const { return m_handlers.size(); }

    // Calls every handler, also after one answered true; true when any did.
    // A handler may add or remove handlers of this list while it runs.
    bool Fire(ref_ptr<CBaseControl> sender, CEventControlParams& params);

private:
    std::vector<std::shared_ptr<CControlEventHandler>> m_handlers;
};

} // namespace Engine::Controls
