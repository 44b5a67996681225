// CRGBAController: a colour as a CVector4 of red, green, blue and alpha,
// whose sub-anims are named "r", "g", "b" and "a".
#pragma once

#include "engine/scene/Vector4Controller.h"

namespace Engine {
namespace Scene {

class CRGBAController : public CVector4Controller
{
public:
    explicit CRGBAController(IAnimatableTarget* target = nullptr);
    CString GetSubAnimName(int i) const override;
};

} // namespace Scene
} // namespace Engine
