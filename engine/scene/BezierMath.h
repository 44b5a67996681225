// The arithmetic of Bezier keys: the time parameter at which a segment
// reaches a fraction of its interval, and the handle value that a tangent
// and a handle length give (and back).
#pragma once

namespace Engine {
namespace Scene {

// The parameter s in [0, 1] at which the time curve with control points
// 0, a, b, 1 reaches u, by a sign-change search whose step shrinks to 1e-6.
double SolveBezierParameter(float a, float b, double u);
// The value of a handle: value + 160 × tangent × length × dt / cos(atan(tangent)).
double HandleValue(float value, float tangent, float length, double dt);
// The tangent whose handle reaches h (the inverse of HandleValue); 0 where
// the handle has no extent (length × dt = 0).
float TangentFromHandle(float value, float length, double dt, double handle);

} // namespace Scene
} // namespace Engine
