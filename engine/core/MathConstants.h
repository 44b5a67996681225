// The mathematical constants the engine, the game and the tools share, so
// that each is written once, to the precision of a double.
#pragma once

namespace Engine {

constexpr double kPi = 3.14159265358979323846;
constexpr float kPiFloat = float(kPi);

} // namespace Engine
