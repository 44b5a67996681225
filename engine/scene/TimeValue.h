// CTimeValue: a type the scene files name but that carries nothing; only its
// registration and its pointer forms exist.
#pragma once

namespace Engine {
namespace Scene {

class CTimeValue
{};

} // namespace Scene
} // namespace Engine
