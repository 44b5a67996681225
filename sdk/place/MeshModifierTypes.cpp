// The registrations of the mesh modifier types, so that a mesh object can
// store its modifiers by type name and make them again from it.
#include "engine/core/MathConstants.h"
#include "engine/reflection/Reflector.h"
#include "sdk/place/MeshModifiers.h"
#include "sdk/spr/SprSpriteLib.h"

namespace PlaceSDK {

namespace {

// Needs a T with GetSprite and SetSprite and a constructor taking the mesh object. The template
// keyword is required in the chain because the type of Reflect<T> depends on T.
template <class T> void RegisterModifier(const char* name)
{
    using namespace Engine::Reflection;
    Reflect<T>(name, false)
        .template Base<CPlaceBaseMeshModifier>()
        .template Ctor<CPlaceMeshObject*>("pMeshObject")
        .Property("Sprite", &T::GetSprite, &T::SetSprite)
        .MemberAttribute(new CPlacePropGridEditable);
}

} // namespace

void RegisterMeshModifierTypes()
{
    // A plain bool set to false holds that value before any dynamic initialiser runs, so a static
    // initialiser in another file can call this function first.
    static bool s_done = false;
    if (s_done)
        return;
    // Set before the registrations start, so a call made while they run returns at once too.
    s_done = true;
    using namespace Engine::Reflection;
    // The two base types get no constructor here: both still have pure virtual methods and cannot
    // be made.
    CReflector<CPlaceBaseModifier>("PlaceSDK::CPlaceBaseModifier", true);
    CReflector<CPlaceBaseMeshModifier>("PlaceSDK::CPlaceBaseMeshModifier", true).Base<CPlaceBaseModifier>();
    RegisterModifier<CPlaceMeshMorphModifier>("PlaceSDK::CPlaceMeshMorphModifier");
    using H = CPlaceMeshHotelFlagModifier;
    // Each attribute is chained right after the property it belongs to, so keep the pairs together
    // when adding one. The angles are stored in radians and scaled for the grid: the default
    // XAngle of -1.5707964 shows as about -90.
    Reflect<H>("PlaceSDK::CPlaceMeshHotelFlagModifier", false)
        .Base<CPlaceBaseMeshModifier>()
        .Ctor<CPlaceMeshObject*>("pMeshObject")
        .Property("Sprite", &H::GetSprite, &H::SetSprite)
        .MemberAttribute(new CPlacePropGridEditable)
        .Property("FixTop", &H::GetFixTop, &H::SetFixTop)
        .MemberAttribute(new CPlacePropGridEditable)
        .Property("FixLeft", &H::GetFixLeft, &H::SetFixLeft)
        .MemberAttribute(new CPlacePropGridEditable)
        .Property("FixRight", &H::GetFixRight, &H::SetFixRight)
        .MemberAttribute(new CPlacePropGridEditable)
        .Property("FixBottom", &H::GetFixBottom, &H::SetFixBottom)
        .MemberAttribute(new CPlacePropGridEditable)
        .Property("Speed", &H::GetSpeed, &H::SetSpeed)
        .MemberAttribute(new CPlacePropGridEditable)
        .Property("WaveAmp", &H::GetWaveAmp, &H::SetWaveAmp)
        .MemberAttribute(new CPlacePropGridEditable)
        .Property("XAngle", &H::GetXAngle, &H::SetXAngle)
        .MemberAttribute(new CPlacePropGridEditable)
        .MemberAttribute(new CPlacePropGridScale(Engine::kRadiansToDegrees))
        .Property("YAngle", &H::GetYAngle, &H::SetYAngle)
        .MemberAttribute(new CPlacePropGridEditable)
        .MemberAttribute(new CPlacePropGridScale(Engine::kRadiansToDegrees))
        .Property("WaveDir", &H::GetWaveDir, &H::SetWaveDir)
        .MemberAttribute(new CPlacePropGridEditable)
        .Property("Segments", &H::GetSegments, &H::SetSegments)
        .MemberAttribute(new CPlacePropGridEditable)
        .Property("Size", &H::GetSize, &H::SetSize)
        .MemberAttribute(new CPlacePropGridEditable)
        .Property("Start", &H::GetStart, &H::SetStart)
        .MemberAttribute(new CPlacePropGridEditable);
    RegisterModifier<CPlaceEditableMeshModifier>("PlaceSDK::CPlaceEditableMeshModifier");
}

namespace {
// The comma operator runs the registration and then yields true, which gives the call a place in
// static initialisation.
const bool s_registered = (RegisterMeshModifierTypes(), true);
} // namespace

} // namespace PlaceSDK
