/*
 * Enters the scene module's classes, interfaces and controllers in the reflection registry, with
 * their names, bases, constructors, properties and attributes. A constant at the end of the file
 * is initialised by calling RegisterSceneTypes, which runs three helpers in turn: scene classes
 * and value interfaces, then compound controllers, then key tables and the noise controller. Two
 * templates hold the patterns that repeat, one for value interfaces and one for key tables.
 */
#include "engine/scene/SceneRegistration.h"

#include "engine/reflection/AXYZ.h"
#include "engine/reflection/Reflector.h"
#include "engine/reflection/Vector2.h"
#include "engine/reflection/Vector3.h"
#include "engine/reflection/Vector4.h"
#include "engine/scene/AnimatableTarget.h"
#include "engine/scene/BezFloatKeyController.h"
#include "engine/scene/BezierFloatCtrl.h"
#include "engine/scene/ConstFloatController.h"
#include "engine/scene/DefaultController.h"
#include "engine/scene/Euler3Controller.h"
#include "engine/scene/NoiseFloatControl.h"
#include "engine/scene/RGBAController.h"
#include "engine/scene/StepBoolCtrl.h"
#include "engine/scene/StepFloatCtrl.h"
#include "engine/scene/Vector2Controller.h"
#include "engine/scene/Vector3Controller.h"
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

// Ties a controller interface to the type of its value: for IFloatController and float, the
// attribute is built from the type of float. The interface gets neither a base nor a constructor
// here.
template <class Tag, class V> void RegisterValueTag(const char* name)
{
    Reflect<Tag>(name, false).Attribute(new IValueTypeAttribute(GetType<V>()));
}

// The key tables name the key interface first and the controller base
// second, whatever their C++ base chain.
template <class T, class Tag> void RegisterKeyTable(const char* name, bool withTag, Reflection::CCustomAttribute* mark)
{
    // Kept in a variable because the optional base and attribute below depend on run-time
    // arguments and cannot sit in one chain.
    auto reflector = Reflect<T>(name, false);
    // The reflector's type depends on T, so the calls with explicit template arguments need the
    // template keyword to parse.
    reflector.WithRefPtr().template Base<IKeyControl>().template Base<CController>().template Base<Tag>();
    // Changes the reflected base list and nothing else. CStdController::GetValue looks for this
    // interface with a dynamic_cast on the C++ class, so the flag does not decide how a controller
    // evaluates.
    if (withTag)
        reflector.template Base<ISupportGetORTControllerValue>();
    reflector.template Ctor<IAnimatableTarget*>("pTarget");
    if (mark)
        reflector.Attribute(mark);
}

// The scene types and the compound controllers, in their fixed order.
void RegisterSceneClasses();
// The helpers are declared ahead because RegisterSceneTypes calls them before their definitions
// further down.
void RegisterCompoundControllers();
void RegisterKeyFrameControllers();

} // namespace

void RegisterSceneTypes()
{
    // Initialised with a constant, so the flag is already false if another static initialiser
    // calls in first.
    static bool s_done = false;
    if (s_done)
        return;
    // Set before the work, so that a nested call during registration returns at once instead of
    // entering the types twice.
    s_done = true;
    RegisterSceneClasses();
    RegisterCompoundControllers();
    RegisterKeyFrameControllers();
}

namespace {

// Bases may be named before their own entries are made: IReflectionAnimObject refers to
// CReferenceTarget, and CStdController to CController, both registered further down.
void RegisterSceneClasses()
{
    // Only the standard controller is abstract by registration; the other
    // classes that C++ calls abstract are merely not creatable (no constructor).
    Reflect<IReflectionAnimObject>("Engine::Scene::IReflectionAnimObject", false).Base<CReferenceTarget>();
    Reflect<IKeyControl>("Engine::Scene::IKeyControl", false);
    Reflect<CStdController>("Engine::Scene::CStdController", true).Base<CController>();
    // The two curve lists and CSubScene are the creatable types of this helper, as they alone
    // register a constructor.
    Reflect<CEaseCurveList>("Engine::Scene::CEaseCurveList", false)
        .WithRefPtr()
        .Base<CAnimatable>()
        .Ctor<IAnimatableTarget*>("pTarget");
    Reflect<CTimeValue>("Engine::Scene::CTimeValue", false);
    Reflect<CMultCurveList>("Engine::Scene::CMultCurveList", false)
        .WithRefPtr()
        .Base<CAnimatable>()
        .Ctor<IAnimatableTarget*>("pTarget");
    // The other two helpers name these interfaces as bases, so a registered controller leads
    // through its bases to a value type.
    RegisterValueTag<IFloatController, float>("Engine::Scene::IFloatController");
    RegisterValueTag<IBoolController, bool>("Engine::Scene::IBoolController");
    RegisterValueTag<IVector2Controller, CVector2>("Engine::Scene::IVector2Controller");
    RegisterValueTag<IVector3Controller, CVector3>("Engine::Scene::IVector3Controller");
    RegisterValueTag<IVector4Controller, CVector4>("Engine::Scene::IVector4Controller");
    RegisterValueTag<IAXYZController, CAXYZ>("Engine::Scene::IAXYZController");
    Reflect<ISupportGetORTControllerValue>("Engine::Scene::ISupportGetORTControllerValue", false);
    // The root of the chain CReferenceTarget, IReflectionAnimObject, CAnimatable, CController, in
    // which each later class names the one before it as its base.
    Reflect<CReferenceTarget>("Engine::Scene::CReferenceTarget", false).WithRefPtr();
    Reflect<CAnimatable>("Engine::Scene::CAnimatable", false).WithRefPtr().Base<IReflectionAnimObject>();
    Reflect<CController>("Engine::Scene::CController", false).Base<CAnimatable>();
    Reflect<CSubScene>("Engine::Scene::CSubScene", false)
        .WithRefPtr()
        .Base<CAnimatable>()
        .Ctor<IAnimatableTarget*>("pTarget");
}

void RegisterCompoundControllers()
{
    Reflect<CVector2Controller>("Engine::Scene::CVector2Controller", false)
        .WithRefPtr()
        .Base<CController>()
        .Base<IVector2Controller>()
        .Ctor<IAnimatableTarget*>("pTarget")
        .Attribute(new IDefaultController)
        .Property("X", &CVector2Controller::GetX, &CVector2Controller::SetX)
        .Property("Y", &CVector2Controller::GetY, &CVector2Controller::SetY);
    Reflect<CVector3Controller>("Engine::Scene::CVector3Controller", false)
        .WithRefPtr()
        .Base<CController>()
        .Base<IVector3Controller>()
        .Ctor<IAnimatableTarget*>("pTarget")
        .Attribute(new IDefaultController)
        .Property("X", &CVector3Controller::GetX, &CVector3Controller::SetX)
        .Property("Y", &CVector3Controller::GetY, &CVector3Controller::SetY)
        .Property("Z", &CVector3Controller::GetZ, &CVector3Controller::SetZ);
    // Has the same three properties as CVector3Controller, but its interface is IAXYZController,
    // so its value type is CAXYZ and not CVector3.
    Reflect<CEuler3Controller>("Engine::Scene::CEuler3Controller", false)
        .WithRefPtr()
        .Base<CController>()
        .Base<IAXYZController>()
        .Ctor<IAnimatableTarget*>("pTarget")
        .Attribute(new IDefaultController)
        .Property("X", &CEuler3Controller::GetX, &CEuler3Controller::SetX)
        .Property("Y", &CEuler3Controller::GetY, &CEuler3Controller::SetY)
        .Property("Z", &CEuler3Controller::GetZ, &CEuler3Controller::SetZ);
    // Carries no IDefaultController, unlike the three controllers above; CRGBAController below has
    // the mark instead.
    Reflect<CVector4Controller>("Engine::Scene::CVector4Controller", false)
        .WithRefPtr()
        .Base<CController>()
        .Base<IVector4Controller>()
        .Ctor<IAnimatableTarget*>("pTarget")
        .Property("X", &CVector4Controller::GetX, &CVector4Controller::SetX)
        .Property("Y", &CVector4Controller::GetY, &CVector4Controller::SetY)
        .Property("Z", &CVector4Controller::GetZ, &CVector4Controller::SetZ)
        .Property("W", &CVector4Controller::GetW, &CVector4Controller::SetW);
    // Adds no property of its own: X to W and the IVector4Controller interface are reached through
    // its one base.
    Reflect<CRGBAController>("Engine::Scene::CRGBAController", false)
        .WithRefPtr()
        .Base<CVector4Controller>()
        .Ctor<IAnimatableTarget*>("pTarget")
        .Attribute(new IDefaultController);
}

// Four of these tables share IFloatController, and among them CLinearFloatCtrl alone is marked
// IDefaultController; CStepBoolCtrl has the mark for bool. Marking another float table would give
// one value type two marked classes.
void RegisterKeyFrameControllers()
{
    RegisterKeyTable<CStepFloatCtrl, IFloatController>("Engine::Scene::CStepFloatCtrl", true, nullptr);
    RegisterKeyTable<CStepBoolCtrl, IBoolController>("Engine::Scene::CStepBoolCtrl", true, new IDefaultController);
    RegisterKeyTable<CConstFloatController, IFloatController>("Engine::Scene::CConstFloatController", false, nullptr);
    RegisterKeyTable<CLinearFloatCtrl, IFloatController>("Engine::Scene::CLinearFloatCtrl", true,
                                                         new IDefaultController);
    RegisterKeyTable<CBezierFloatCtrl, IFloatController>("Engine::Scene::CBezierFloatCtrl", true,
                                                         new IBezFloatKeyController);
    // Written out because it registers no IKeyControl base and has a property of its own. Lookups
    // by name must use the property's registered spelling.
    Reflect<CNoiseFloatControl>("Engine::Scene::CNoiseFloatControl", false)
        .WithRefPtr()
        .Base<CController>()
        .Base<IFloatController>()
        .Ctor<IAnimatableTarget*>("pTarget")
        .Property("Strenght", &CNoiseFloatControl::GetStrenght, &CNoiseFloatControl::SetStrenght);
}

// The comma expression runs the registration during static initialisation and then yields true as
// the constant's value.
const bool s_registered = (RegisterSceneTypes(), true);

} // namespace

} // namespace Scene
} // namespace Engine
