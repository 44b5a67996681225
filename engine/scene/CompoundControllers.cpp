/*
 * Sets up the controllers that put a value together from component curves, and turns the three
 * Euler angles into one rotation. The constructors ignore their target and call BuildComponents,
 * so a new object has its components from the start.
 */
#include "engine/core/MathConstants.h"
#include "engine/reflection/Quaternion.h"
#include "engine/scene/Euler3Controller.h"
#include "engine/scene/RGBAController.h"
#include "engine/scene/Vector2Controller.h"
#include "engine/scene/Vector3Controller.h"

namespace Engine {
namespace Scene {

CVector2Controller::CVector2Controller(IAnimatableTarget*)
{
    BuildComponents();
}

CVector3Controller::CVector3Controller(IAnimatableTarget*)
{
    BuildComponents();
}

CVector4Controller::CVector4Controller(IAnimatableTarget*)
{
    BuildComponents();
}

// The components are built inside the CVector4Controller constructor, before this class's
// overrides take effect.
CRGBAController::CRGBAController(IAnimatableTarget* target) : CVector4Controller(target) {}

CString CRGBAController::GetSubAnimName(int i) const
{
    static const char* const s_names[] = {"r", "g", "b", "a"};
    return i >= 0 && i < 4 ? CString(s_names[i]) : CString();
}

CEuler3Controller::CEuler3Controller(IAnimatableTarget*)
{
    BuildComponents();
}

// The angles are held in degrees, so each is scaled first (90 becomes about 1.57), and the
// rotation then passes through a quaternion to reach its final form.
Geometry::CAXYZ CEuler3Controller::GetTypedValue()
{
    const float toRadians = kDegreesToRadiansSixFigures;
    return Geometry::CAXYZ::FromQuaternion(
        Geometry::CQuaternion::FromEuler(m_angles.x * toRadians, m_angles.y * toRadians, m_angles.z * toRadians));
}

// Deliberately empty: an offset asked of the whole controller changes no angle here.
void CEuler3Controller::OffsetKeyValues(const Reflection::CValue&, bool) {}

} // namespace Scene
} // namespace Engine
