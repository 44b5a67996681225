// The mathematical constants the engine, the game and the tools share, so
// that each is written once, to the precision of a double.
#pragma once

namespace Engine {

constexpr double kPi = 3.14159265358979323846;
constexpr float kPiFloat = float(kPi);

// Angle factors, named for the way they turn. The float ones are, bit for
// bit, those that stored scene documents, the wheel's sectors, scene
// rotations and particle effects have always been turned with: a factor one
// bit off turns a stored angle into another float. Neither degrees-to-radians
// factor is float(kPi / 180).
constexpr float kRadiansToDegrees = 57.29578f;
static_assert(kRadiansToDegrees == float(180 / kPi));
constexpr float kDegreesToRadians = 0.01745329f; // one bit below float(kPi / 180)
// π/180 to six figures, four bits above float(kPi / 180): the factor of the
// scene's Euler rotations and of the particles' initial rotation.
constexpr float kDegreesToRadiansSixFigures = 0.0174533f;

// Degrees to radians in double precision, multiplied before the division.
constexpr double DegreesToRadians(double degrees)
{
    return degrees * kPi / 180;
}

} // namespace Engine
