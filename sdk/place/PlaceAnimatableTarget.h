// The place-object side of the link to an animated counterpart: every place
// object (and every mesh modifier) holds at most one animated object, with
// the one strong reference to it.
//
// The animated classes live above this library; they are created by their
// registered class name through the reflection registry, with the target as
// their one "pTarget" argument.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/Animatable.h"
#include "engine/scene/AnimatableTarget.h"

namespace PlaceSDK {

class IPlaceAnimatableTarget : public Engine::Scene::IAnimatableTarget
{};

class CPlaceAnimatableTarget : public IPlaceAnimatableTarget
{
public:
    using AnimatablePtr = Engine::ref_ptr<Engine::Scene::CAnimatable>;

    CPlaceAnimatableTarget() = default;
    ~CPlaceAnimatableTarget() override;
    CPlaceAnimatableTarget(const CPlaceAnimatableTarget&) = delete;
    CPlaceAnimatableTarget& operator=(const CPlaceAnimatableTarget&) = delete;

    // Holds a new object from CreateAnimatable in place of the old one.
    virtual void RebuildAnimatable();
    virtual AnimatablePtr GetAnimatable() const { return m_animatable; }
    // A new animated object of the class that fits the target.
    virtual AnimatablePtr CreateAnimatable() = 0;
    // Lets the held object drop its controllers, then releases it; nothing
    // when there is none.
    virtual void ReleaseAnimatable();

    // The animated object calls this when it is made on the target and when
    // the scene part binds it.
    void SetAnimatable(AnimatablePtr animatable) { m_animatable = animatable; }
    bool HasAnimatable() const { return m_animatable.Get() != nullptr; }

    // A new object of the registered class name with this target; throws
    // CPlaceException "Can't find animated class '%s'" when no such class is
    // registered (the module that holds the animated classes is not loaded).
    AnimatablePtr CreateAnimatableByName(const char* className);

protected:
    AnimatablePtr m_animatable;
};

class CPlaceObjectAnimatableTarget : public CPlaceAnimatableTarget
{
public:
    void RebuildAnimatable() override { CPlaceAnimatableTarget::RebuildAnimatable(); }
};

} // namespace PlaceSDK
