// IBezFloatKeyController: marks a controller class whose keys are Bezier
// keys. Nothing reads it; files and tools may.
#pragma once

#include "engine/reflection/CustomAttribute.h"

namespace Engine {
namespace Scene {

class IBezFloatKeyController : public Reflection::CCustomAttribute
{};

} // namespace Scene
} // namespace Engine
