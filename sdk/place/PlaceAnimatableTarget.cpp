/*
 * Makes, holds and lets go of the one animated object of a target, which subclasses create by
 * class name through the reflection registry.
 */
#include "sdk/place/PlaceAnimatableTarget.h"

#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
#include "engine/scene/CreateInstanceAs.h"
#include "sdk/place/PlaceException.h"

namespace PlaceSDK {

CPlaceAnimatableTarget::~CPlaceAnimatableTarget()
{
    m_animatable.Reset();
}

void CPlaceAnimatableTarget::RebuildAnimatable()
{
    AnimatablePtr created = CreateAnimatable();
    m_animatable = created;
}

void CPlaceAnimatableTarget::ReleaseAnimatable()
{
    if (!m_animatable.get_raw())
        return;
    // A second reference keeps the object alive while it drops its controllers.
    AnimatablePtr held = m_animatable;
    if (held.IsValid())
        held->ReleaseControllers();
    m_animatable.Reset();
}

CPlaceAnimatableTarget::AnimatablePtr CPlaceAnimatableTarget::CreateAnimatableByName(const char* className)
{
    Engine::Reflection::CTypeInfo* type = Engine::Reflection::GetTypeRegistry().FindType(className);
    if (!type)
        throw CPlaceException("Can't find animated class '%s'", className);
    // Converted first, so that the value holds an IAnimatableTarget pointer and not one to this
    // class.
    Engine::Scene::IAnimatableTarget* target = this;
    return Engine::Scene::CreateInstanceAs<Engine::Scene::CAnimatable>(type, {Engine::Reflection::CValue(target)});
}

} // namespace PlaceSDK
