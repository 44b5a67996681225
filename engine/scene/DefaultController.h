// IDefaultController: marks a controller class as the one that animates its
// value type unless a file says otherwise.
#pragma once

#include "engine/reflection/CustomAttribute.h"

namespace Engine {
namespace Scene {

class IDefaultController : public Reflection::CCustomAttribute
{};

} // namespace Scene
} // namespace Engine
