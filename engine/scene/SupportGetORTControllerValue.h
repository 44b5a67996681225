// ISupportGetORTControllerValue: the tag of controllers that apply the
// out-of-range rules themselves (the key tables); the standard controller
// then hands them the eased time as it is.
#pragma once

namespace Engine {
namespace Scene {

class ISupportGetORTControllerValue
{};

} // namespace Scene
} // namespace Engine
