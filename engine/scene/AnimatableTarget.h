// IAnimatableTarget: the object an animated counterpart drives (a place
// object, a mesh modifier). Every class the scene reader creates by name
// takes one as its "pTarget" constructor argument, null where there is none.
#pragma once

namespace Engine {
namespace Scene {

class IAnimatableTarget
{
public:
    virtual ~IAnimatableTarget() = default;
};

} // namespace Scene
} // namespace Engine
