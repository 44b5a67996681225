// CVector4Controller: a CVector4 from the components X, Y, Z and W.
#pragma once

#include "engine/reflection/Vector4.h"
#include "engine/scene/ControllerTags.h"
#include "engine/scene/RefController.h"

namespace Engine {
namespace Scene {

class IAnimatableTarget;

// Typed access and the component accessors work on the same vector, so a change through one shows
// in the other.
class CVector4Controller : public CRefController<CVector4Controller, Geometry::CVector4>, public IVector4Controller
{
public:
    explicit CVector4Controller(IAnimatableTarget* target = nullptr);

    Geometry::CVector4 GetTypedValue() override { return m_value; }
    void SetTypedValue(const Geometry::CVector4& value) override { m_value = value; }

    float GetX() { return m_value.x; }
    void SetX(float value) { m_value.x = value; }
    float GetY() { return m_value.y; }
    void SetY(float value) { m_value.y = value; }
    float GetZ() { return m_value.z; }
    void SetZ(float value) { m_value.z = value; }
    float GetW() { return m_value.w; }
    // Writes one component and sends no message itself: (1, 2, 3, 4) becomes (1, 2, 3, 5) after
    // SetW(5).
    void SetW(float value) { m_value.w = value; }

private:
    // Sole store behind the accessors above; no component is cached elsewhere in this class.
    Geometry::CVector4 m_value;
};

} // namespace Scene
} // namespace Engine
