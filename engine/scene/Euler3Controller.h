// CEuler3Controller: a rotation from three Euler angles in degrees (X, Y,
// Z), answered as an axis and angle. A rotation cannot be turned back into
// angles, so setting a value stores the current angles and an offset leaves
// the curves alone.
#pragma once

#include "engine/reflection/AXYZ.h"
#include "engine/reflection/Vector3.h"
#include "engine/scene/ControllerTags.h"
#include "engine/scene/RefController.h"

namespace Engine {
namespace Scene {

class IAnimatableTarget;

class CEuler3Controller : public CRefController<CEuler3Controller, Geometry::CAXYZ>, public IAXYZController
{
public:
    explicit CEuler3Controller(IAnimatableTarget* target = nullptr);

    Geometry::CAXYZ GetTypedValue() override;
    void SetTypedValue(const Geometry::CAXYZ&) override {}
    void OffsetKeyValues(const Reflection::CValue& delta, bool selectedOnly) override;

    float GetX() { return m_angles.x; }
    void SetX(float value) { m_angles.x = value; }
    float GetY() { return m_angles.y; }
    void SetY(float value) { m_angles.y = value; }
    float GetZ() { return m_angles.z; }
    void SetZ(float value) { m_angles.z = value; }

private:
    Geometry::CVector3 m_angles; // degrees
};

} // namespace Scene
} // namespace Engine
