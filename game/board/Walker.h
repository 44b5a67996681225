// A walker of a path ("girl" on the first, "boy" on the second): it steps
// along its path one cell every half second when the next cell is free,
// pulls the levers beside the path, picks up the tools hidden on it and
// cheers when a relic piece is collected.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/reflection/Point.h"
#include "engine/scene/OneTimeEasyCurve.h"
#include "game/board/FieldGraphics.h"

#include <vector>

namespace Game {

class CGameField;

struct CPathPoint
{
    Engine::Geometry::CPoint cell;
    bool leverLeft = false;
    bool leverRight = false;
    float leverProgress = 0.0f;
};

class CWalker : public Engine::CReferenced
{
public:
    using Curve = Engine::KeyFramer::COneTimeEasyCurve<float>;

    CWalker(CGameField* field, int index, const Engine::CString& name, Engine::Geometry::CPoint start,
            Engine::Geometry::CPoint finish, IFieldSprites* sprites);
    ~CWalker() override;

    void Update(double time, double dt);
    void Draw(IFieldCanvas& canvas, float pointerX, float pointerY) const;
    CAnimSprite* GetDirectionSprite() const;
    void PlayHappy();

    void RequestHappy() { m_happyRequest = true; }
    const Engine::CString& GetName() const { return m_name; }
    int GetIndex() const { return m_index; }
    int GetCurrent() const { return m_current; }
    std::vector<CPathPoint>& GetPoints() { return m_points; }
    const std::vector<CPathPoint>& GetPoints() const { return m_points; }
    Engine::Geometry::CPoint GetStart() const { return m_start; }
    Engine::Geometry::CPoint GetFinish() const { return m_finish; }
    Engine::Geometry::CPoint GetCurrentCell() const;
    bool IsWalking() const { return bool(m_walkCurve); }
    bool IsHappy() const { return m_happy; }
    CAnimSprite* GetLeverSprite() const { return m_lever; }

private:
    Engine::Geometry::CPoint ExitDirection() const;
    bool CanEnter(Engine::Geometry::CPoint cell) const;

    bool m_happyRequest = false;
    CGameField* m_field;
    std::vector<CPathPoint> m_points;
    Engine::Geometry::CPoint m_start;
    Engine::Geometry::CPoint m_finish;
    int m_current = 0;
    Engine::CString m_name;
    CAnimSprite* m_left = nullptr;
    CAnimSprite* m_happySprite = nullptr;
    CAnimSprite* m_right = nullptr;
    CAnimSprite* m_up = nullptr;
    CAnimSprite* m_down = nullptr;
    CAnimSprite* m_idle = nullptr;
    CAnimSprite* m_turnLever = nullptr;
    CAnimSprite* m_lever = nullptr;
    bool m_happy = false;
    bool m_leverDone = false;
    Engine::ref_ptr<Curve> m_walkCurve;
    Engine::ref_ptr<Curve> m_idleCurve;
    Engine::ref_ptr<Curve> m_leverCurve;
    int m_index;
};

} // namespace Game
