// The registrations of the animated place objects and mesh modifiers, in
// their fixed order. Scene files name these classes without a namespace.
#include "engine/placeobjects/AniPlaceObjects.h"
#include "engine/reflection/AXYZ.h"
#include "engine/reflection/Reflector.h"
#include "engine/reflection/Vector2.h"
#include "engine/reflection/Vector3.h"
#include "engine/reflection/Vector4.h"
#include "engine/scene/AnimatableTarget.h"

using Engine::Reflection::Reflect;
using Engine::Scene::CAnimatable;
using Engine::Scene::IAnimatableTarget;

namespace {

// Registers a class whose one constructor takes the target pointer, naming the base before the
// constructor. The place objects below state the two in the opposite order, so they do not go
// through this template.
template <class T, class B> void RegisterCreatable(const char* name)
{
    Reflect<T>(name, false).WithRefPtr().template Base<B>().template Ctor<IAnimatableTarget*>("pTarget");
}

} // namespace

void RegisterAnimatedPlaceObjects()
{
    // Constant-initialised, so it is false before any dynamic initialiser runs. A call from
    // another file's initialiser therefore works as well as the one at the end here, and whichever
    // comes first does the work.
    static bool s_done = false;
    if (s_done)
        return;
    // Set before the work starts, so a call that arrives while the registration is running returns
    // at once.
    s_done = true;
    // No constructor is registered, so CreateInstance finds no match and throws; the class can
    // only serve as a base.
    Reflect<CAniMeshBaseModifier>("CAniMeshBaseModifier", false).WithRefPtr().Base<CAnimatable>();
    // Creatable like the modifiers below, but written out because it also has a property. Weight
    // passes through reflection in percent: a stored 0.25 reads as 25.
    Reflect<CAniMeshMorphModifierTarget>("CAniMeshMorphModifierTarget", false)
        .WithRefPtr()
        .Base<CAniMeshBaseModifier>()
        .Ctor<IAnimatableTarget*>("pTarget")
        .Property("Weight", &CAniMeshMorphModifierTarget::GetWeight, &CAniMeshMorphModifierTarget::SetWeight);
    RegisterCreatable<CAniMeshMorphModifier, CAniMeshBaseModifier>("CAniMeshMorphModifier");
    RegisterCreatable<CAniMeshEditableMeshModifier, CAniMeshBaseModifier>("CAniMeshEditableMeshModifier");
    RegisterCreatable<CAniMeshHotelFlagModifier, CAniMeshBaseModifier>("CAniMeshHotelFlagModifier");
    // Has no constructor either, so it cannot be created by name through reflection.
    Reflect<CAniMeshModifierList>("CAniMeshModifierList", false).WithRefPtr().Base<CAnimatable>();

    using P = CAniPlaceBaseObject;
    // Derived classes inherit these nine properties, and GetAllProperties lists them ahead of a
    // class's own, in the order of these calls. Moving one changes that listing.
    Reflect<P>("CAniPlaceBaseObject", false)
        .WithRefPtr()
        .Base<CAnimatable>()
        .Property("Angle", &P::GetAngle, &P::SetAngle)
        .Property("Position", &P::GetPosition, &P::SetPosition)
        .Property("Position3D", &P::GetPosition3D, &P::SetPosition3D)
        .Property("Rotation3D", &P::GetRotation3D, &P::SetRotation3D)
        .Property("Zoom", &P::GetZoom, &P::SetZoom)
        .Property("Zoom3D", &P::GetZoom3D, &P::SetZoom3D)
        .Property("Size", &P::GetSize, &P::SetSize)
        .Property("Color", &P::GetColor, &P::SetColor)
        .Property("Hide", &P::GetHide, &P::SetHide);
    // The creatable place objects name their constructor before their base.
    Reflect<CAniPlaceObject>("CAniPlaceObject", false).WithRefPtr().Ctor<IAnimatableTarget*>("pTarget").Base<P>();
    Reflect<CAniGroupObject>("CAniGroupObject", false).WithRefPtr().Ctor<IAnimatableTarget*>("pTarget").Base<P>();
    Reflect<CAniSplineObject>("CAniSplineObject", false).WithRefPtr().Ctor<IAnimatableTarget*>("pTarget").Base<P>();
    Reflect<CAniPointObject>("CAniPointObject", false).WithRefPtr().Ctor<IAnimatableTarget*>("pTarget").Base<P>();
    Reflect<CAniMeshObject>("CAniMeshObject", false).WithRefPtr().Ctor<IAnimatableTarget*>("pTarget").Base<P>();
    Reflect<CAniCameraObject>("CAniCameraObject", false)
        .WithRefPtr()
        .Ctor<IAnimatableTarget*>("pTarget")
        .Base<P>()
        .Property("FOV", &CAniCameraObject::GetFOV, &CAniCameraObject::SetFOV);
    using S = CAniSpriteObject;
    // The Frame getter needs a modifiable object: reading it through a const pointer throws, while
    // the inherited Angle can still be read.
    Reflect<S>("CAniSpriteObject", false)
        .WithRefPtr()
        .Ctor<IAnimatableTarget*>("pTarget")
        .Base<P>()
        .Property("Frame", &S::GetFrame, &S::SetFrame)
        .Property("SpriteOffset", &S::GetSpriteOffset, &S::SetSpriteOffset)
        .Property("SpriteTile", &S::GetSpriteTile, &S::SetSpriteTile)
        .Property("Opacity", &S::GetOpacity, &S::SetOpacity)
        .Property("FlipX", &S::GetFlipX, &S::SetFlipX)
        .Property("FlipY", &S::GetFlipY, &S::SetFlipY);
    using L = CAniLumoObject;
    Reflect<L>("CAniLumoObject", false)
        .WithRefPtr()
        .Ctor<IAnimatableTarget*>("pTarget")
        .Base<P>()
        .Property("Time", &L::GetTime, &L::SetTime)
        .Property("IsEmitting", &L::GetIsEmitting, &L::SetIsEmitting)
        .Property("TintColor", &L::GetTintColor, &L::SetTintColor);
}

namespace {
// The comma expression runs the registration during static initialisation and then yields true, so
// the constant exists only for that side effect.
const bool s_registered = (RegisterAnimatedPlaceObjects(), true);
} // namespace
