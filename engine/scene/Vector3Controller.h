// CVector3Controller: a CVector3 from the components X, Y and Z.
#pragma once

#include "engine/reflection/Vector3.h"
#include "engine/scene/ControllerTags.h"
#include "engine/scene/RefController.h"

namespace Engine {
namespace Scene {

class IAnimatableTarget;

// Typed access and the component accessors work on the same vector, so a change through one shows
// in the other.
class CVector3Controller : public CRefController<CVector3Controller, Geometry::CVector3>, public IVector3Controller
{
public:
    explicit CVector3Controller(IAnimatableTarget* target = nullptr);

    Geometry::CVector3 GetTypedValue() override { return m_value; }
    void SetTypedValue(const Geometry::CVector3& value) override { m_value = value; }

    float GetX() { return m_value.x; }
    void SetX(float value) { m_value.x = value; }
    float GetY() { return m_value.y; }
    // Writes one component and sends no message itself: (1, 2, 3) becomes (1, 5, 3) after SetY(5).
    void SetY(float value) { m_value.y = value; }
    float GetZ() { return m_value.z; }
    void SetZ(float value) { m_value.z = value; }

private:
    // Sole store behind the accessors above; no component is cached elsewhere in this class.
    Geometry::CVector3 m_value;
};

} // namespace Scene
} // namespace Engine
