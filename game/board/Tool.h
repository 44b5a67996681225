// A hidden tool picked up by a walker: it flies into its slot of the tool
// panel, and when the player picks it and moves it onto a valid cell it is
// used once (the key opens a door, the shovel digs an earth patch, the
// pickax breaks a stone block, the burning match stick sets off dynamite).
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/particles/LumoFileManager.h"
#include "engine/reflection/Point.h"
#include "engine/reflection/Vector2.h"
#include "engine/scene/EndlessTimeSpan.h"
#include "engine/scene/OneTimeEasyCurve.h"
#include "game/board/FieldGraphics.h"

#include <vector>

namespace Game {

class CGameField;

class CCollectedTool : public Engine::CReferenced
{
public:
    using Curve = Engine::KeyFramer::COneTimeEasyCurve<float>;
    using TimeParent = Engine::KeyFramer::CBaseTimeObject::Ptr;

    CCollectedTool(CGameField* field, int kind, Engine::Geometry::CVector2 pos, Engine::Geometry::CVector2 slotPos,
                   int slot, CAnimSprite* sprite, CAnimSprite* outline);
    ~CCollectedTool() override;

    void Update(const TimeParent& timeParent, double time, double dt, float pointerX, float pointerY);
    void Draw(IFieldCanvas& canvas, bool selected, double seconds) const;

    int GetKind() const { return m_kind; }
    int GetSlot() const { return m_slot; }
    bool HasArrived() const { return m_arrived; }
    bool IsFlying() const { return m_flying; }
    Engine::Geometry::CVector2 GetPos() const { return m_pos; }
    bool IsWorking() const { return m_working; }
    Engine::Geometry::CPoint GetWorkPos() const { return m_workPos; }
    int GetFrame() const { return m_frame; }
    bool IsApplied() const { return m_applied; }
    bool IsUsedUp() const { return m_usedUp; }
    void SetUsedUp(bool usedUp) { m_usedUp = usedUp; }
    void SetWorking(bool working) { m_working = working; }
    bool HasUseClock() const { return bool(m_useClock); }
    // Applied, working or used up: the turn loop runs ApplyTool.
    bool IsBusy() const { return m_applied || m_usedUp || m_useClock; }
    void Apply(Engine::Geometry::CPoint target, double time)
    {
        m_applied = true;
        m_appliedTime = time;
        m_target = target;
    }
    void ClearApplied() { m_applied = false; }
    Engine::Geometry::CPoint GetTarget() const { return m_target; }
    void RequestUse() { m_useRequested = true; }
    void SetCells(std::vector<Engine::Geometry::CPoint> cells) { m_cells = std::move(cells); }
    CAnimSprite* GetSprite() const { return m_sprite; }
    Engine::Particles::CLumoParticleEmitter* GetFlame() const { return m_flame.get_raw(); }
    void SetFlame(Engine::ref_ptr<Engine::Particles::CLumoParticleEmitter> flame) { m_flame = std::move(flame); }
    bool HasFlame() const { return m_hasFlame; }
    void SetHasFlame(bool lit) { m_hasFlame = lit; }

private:
    CAnimSprite* m_sprite;
    CAnimSprite* m_outline;
    bool m_flying = true;
    Engine::Geometry::CVector2 m_slotPos;
    CGameField* m_field;
    bool m_arrived = false;
    Engine::Geometry::CVector2 m_pos;
    int m_kind;
    Engine::ref_ptr<Curve> m_flightX;
    Engine::ref_ptr<Curve> m_flightY;
    int m_slot;
    std::vector<Engine::Geometry::CPoint> m_cells;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_useClock;
    int m_step = -1;
    Engine::Geometry::CPoint m_target{0, 0};
    bool m_useRequested = false;
    Engine::Geometry::CPoint m_workPos{0, 0};
    bool m_working = false;
    int m_frame = 0;
    Engine::ref_ptr<Engine::Particles::CLumoParticleEmitter> m_flame;
    // Lit without an effect file too (headless boards).
    bool m_hasFlame = false;
    bool m_applied = false;
    double m_appliedTime = 0.0;
    bool m_usedUp = false;
};

} // namespace Game
