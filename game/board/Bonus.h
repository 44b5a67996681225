// A bonus collected from the board: it flies into its slot of the bonus
// panel, waits there, and when the player picks it and clicks a cell it is
// applied (the hammer and the lightning) or, for the extra life, gives the
// player a life as soon as it arrives.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/particles/LumoFileManager.h"
#include "engine/reflection/FloatRect.h"
#include "engine/reflection/Point.h"
#include "engine/scene/EndlessTimeSpan.h"
#include "engine/scene/OneTimeEasyCurve.h"
#include "game/board/FieldItem.h"
#include "game/board/GameSettings.h"

namespace Game {

class CGameField;

enum EBonusKind
{
    kBonusHammer = 0,
    kBonusLightning = 1,
    kBonusLife = 2
};

class CCollectedBonus : public Engine::CReferenced
{
public:
    using Curve = Engine::KeyFramer::COneTimeEasyCurve<float>;
    using TimeParent = Engine::KeyFramer::CBaseTimeObject::Ptr;

    CCollectedBonus(CGameField* field, CFieldItem* item, const CGameSettings& settings,
                    const Engine::Geometry::CFloatRect& slot);
    ~CCollectedBonus() override;

    int GetKind() const { return m_item->GetBonusKind(); }
    CFieldItem* GetItem() const { return m_item.get_raw(); }
    bool IsFlying() const { return m_flying; }
    bool HasArrived() const { return m_arrived; }
    bool IsInUse() const { return bool(m_useClock); }
    bool IsDone() const { return m_done; }
    const Engine::Geometry::CFloatRect& GetSlot() const { return m_slot; }
    Engine::Geometry::CPoint GetTarget() const { return m_target; }
    // Seconds since the application started, -1 when none runs.
    double GetUseTime() const { return m_useClock ? m_useClock->GetElapsedTime() : -1.0; }
    void RequestUse() { m_useRequested = true; }
    void SetTarget(Engine::Geometry::CPoint cell) { m_target = cell; }

    // Into the slot at once: no flight.
    void PlaceInSlot();
    // One step; true while an application is in progress.
    bool Update(const TimeParent& timeParent, double time, double dt, bool selected);

private:
    void Apply(double time);

    CGameField* m_field;
    Engine::ref_ptr<CFieldItem> m_item;
    CGameSettings m_settings;
    Engine::ref_ptr<Curve> m_flightX;
    Engine::ref_ptr<Curve> m_flightY;
    bool m_flying = true;
    bool m_arrived = false;
    Engine::Geometry::CFloatRect m_slot;
    Engine::ref_ptr<Engine::Particles::CLumoParticleEmitter> m_flightEffect;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_useClock;
    bool m_useRequested = false;
    Engine::Geometry::CPoint m_target{0, 0};
    bool m_done = false;
};

} // namespace Game
