#include "engine/scene/SceneRegistration.h"

#include "engine/reflection/AXYZ.h"
#include "engine/reflection/Reflector.h"
#include "engine/reflection/Vector2.h"
#include "engine/reflection/Vector3.h"
#include "engine/reflection/Vector4.h"
#include "engine/scene/AnimatableTarget.h"
#include "engine/scene/ControllerTags.h"
#include "engine/scene/EaseCurveList.h"
#include "engine/scene/KeyControl.h"
#include "engine/scene/MultCurveList.h"
#include "engine/scene/StdController.h"
#include "engine/scene/SubScene.h"
#include "engine/scene/SupportGetORTControllerValue.h"
#include "engine/scene/TimeValue.h"
#include "engine/scene/ValueTypeAttribute.h"

namespace Engine {
namespace Scene {

using Geometry::CAXYZ;
using Geometry::CVector2;
using Geometry::CVector3;
using Geometry::CVector4;
using Reflection::GetType;
using Reflection::Reflect;

namespace {

template <class Tag, class V> void RegisterValueTag(const char* name)
{
    Reflect<Tag>(name, false).Attribute(new IValueTypeAttribute(GetType<V>()));
}

} // namespace

void RegisterSceneTypes()
{
    static bool s_done = false;
    if (s_done)
        return;
    s_done = true;
    // Only the standard controller is abstract by registration; the other
    // classes that C++ calls abstract are merely not creatable (no constructor).
    Reflect<IReflectionAnimObject>("Engine::Scene::IReflectionAnimObject", false).Base<CReferenceTarget>();
    Reflect<IKeyControl>("Engine::Scene::IKeyControl", false);
    Reflect<CStdController>("Engine::Scene::CStdController", true).Base<CController>();
    Reflect<CEaseCurveList>("Engine::Scene::CEaseCurveList", false)
        .WithRefPtr()
        .Base<CAnimatable>()
        .Ctor<IAnimatableTarget*>("pTarget");
    Reflect<CTimeValue>("Engine::Scene::CTimeValue", false);
    Reflect<CMultCurveList>("Engine::Scene::CMultCurveList", false)
        .WithRefPtr()
        .Base<CAnimatable>()
        .Ctor<IAnimatableTarget*>("pTarget");
    RegisterValueTag<IFloatController, float>("Engine::Scene::IFloatController");
    RegisterValueTag<IBoolController, bool>("Engine::Scene::IBoolController");
    RegisterValueTag<IVector2Controller, CVector2>("Engine::Scene::IVector2Controller");
    RegisterValueTag<IVector3Controller, CVector3>("Engine::Scene::IVector3Controller");
    RegisterValueTag<IVector4Controller, CVector4>("Engine::Scene::IVector4Controller");
    RegisterValueTag<IAXYZController, CAXYZ>("Engine::Scene::IAXYZController");
    Reflect<ISupportGetORTControllerValue>("Engine::Scene::ISupportGetORTControllerValue", false);
    Reflect<CReferenceTarget>("Engine::Scene::CReferenceTarget", false).WithRefPtr();
    Reflect<CAnimatable>("Engine::Scene::CAnimatable", false).WithRefPtr().Base<IReflectionAnimObject>();
    Reflect<CController>("Engine::Scene::CController", false).Base<CAnimatable>();
    Reflect<CSubScene>("Engine::Scene::CSubScene", false)
        .WithRefPtr()
        .Base<CAnimatable>()
        .Ctor<IAnimatableTarget*>("pTarget");
}

namespace {

const bool s_registered = (RegisterSceneTypes(), true);

} // namespace

} // namespace Scene
} // namespace Engine
