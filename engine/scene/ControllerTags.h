// The tag interfaces that say which value type a controller produces. They
// have no operations: the registry attaches each value type to its tag as an
// IValueTypeAttribute, and controller classes inherit it through their bases.
// Kept together because each is one empty line of meaning.
#pragma once

namespace Engine {
namespace Scene {

class IFloatController
{};
class IBoolController
{};
class IVector2Controller
{};
class IVector3Controller
{};
class IVector4Controller
{};
class IAXYZController
{};

} // namespace Scene
} // namespace Engine
