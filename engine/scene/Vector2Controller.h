// CVector2Controller: a CVector2 from the components X and Y.
#pragma once

#include "engine/reflection/Vector2.h"
#include "engine/scene/ControllerTags.h"
#include "engine/scene/RefController.h"

namespace Engine {
namespace Scene {

class IAnimatableTarget;

// Typed access and the component accessors work on the same vector, so a change through one shows
// in the other.
class CVector2Controller : public CRefController<CVector2Controller, Geometry::CVector2>, public IVector2Controller
{
public:
    explicit CVector2Controller(IAnimatableTarget* target = nullptr);

    Geometry::CVector2 GetTypedValue() override { return m_value; }
    void SetTypedValue(const Geometry::CVector2& value) override { m_value = value; }

    float GetX() { return m_value.x; }
    // Writes one component and sends no message itself: (1, 2) becomes (5, 2) after SetX(5).
    void SetX(float value) { m_value.x = value; }
    float GetY() { return m_value.y; }
    void SetY(float value) { m_value.y = value; }

private:
    // Sole store behind the accessors above.
    Geometry::CVector2 m_value;
};

} // namespace Scene
} // namespace Engine
