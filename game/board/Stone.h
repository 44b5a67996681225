// A rolling stone: a block of 1 x 1 or 2 x 2 cells that a pulled lever
// releases; it rolls once in a straight line (after an optional 0.5 s push
// by a spring), crushing the items and stone blocks in its way, then stays
// where it stopped.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/reflection/Point.h"
#include "engine/reflection/Vector2.h"
#include "engine/scene/EndlessTimeSpan.h"
#include "engine/scene/OneTimeEasyCurve.h"
#include "game/board/FieldGraphics.h"

#include <vector>

namespace Game {

class CGameField;

class CStone : public Engine::CReferenced
{
public:
    using Curve = Engine::KeyFramer::COneTimeEasyCurve<float>;
    using TimeParent = Engine::KeyFramer::CBaseTimeObject::Ptr;
    static constexpr int kDownDistance = 15;

    CStone(CGameField* field, int width, int height, Engine::Geometry::CPoint direction, Engine::Geometry::CPoint cell,
           CAnimSprite* sprite);
    ~CStone() override;

    // A lever asks the stone to start ("Release" is the reference count's).
    void ReleaseStone() { m_released = true; }
    void Update(const TimeParent& timeParent, double time, double dt);
    void Draw(IFieldCanvas& canvas) const;
    bool IsMoving() const;
    // The roll has started (a started stone is never released again).
    bool HasStarted() const { return bool(m_clock); }
    bool IsReleased() const { return m_released; }
    bool IsFinished() const { return m_finished; }
    int GetDistance() const { return m_distance; }
    float GetOffset() const { return m_offset; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    Engine::Geometry::CPoint GetCell() const { return m_cell; }
    Engine::Geometry::CPoint GetDirection() const { return m_direction; }
    void SetSpring(CAnimSprite* spring) { m_spring = spring; }
    CAnimSprite* GetSpring() const { return m_spring; }
    const Curve* GetRollCurve() const { return m_rollCurve.get_raw(); }

    // The top-left corner in cells after rolling offset cells.
    Engine::Geometry::CVector2 PositionAt(float offset) const;
    // Cells from the start to the block at (col, row) along the direction.
    int DistanceFrom(int col, int row) const;
    // How far a stone that is not moving down rolls.
    int RollDistance() const;

private:
    void CrushFrames();
    void CrushPass(const TimeParent& timeParent);

    CAnimSprite* m_sprite;
    int m_width;
    int m_height;
    Engine::Geometry::CPoint m_direction;
    Engine::Geometry::CPoint m_cell;
    CGameField* m_field;
    Engine::ref_ptr<Curve> m_rollCurve;
    bool m_released = false;
    std::vector<Engine::ref_ptr<Curve>> m_crushCurves;
    Engine::ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> m_clock;
    Engine::ref_ptr<Curve> m_springCurve;
    int m_distance = -1;
    bool m_finished = false;
    CAnimSprite* m_spring = nullptr;
    float m_offset = 0.0f;
    bool m_updated = false;
};

} // namespace Game
