// One-dimensional gradient noise and its exact integral, used to animate
// particles. The tables come from a fixed seed, so the noise is the same on
// every run and every machine.
#pragma once

namespace Engine {
namespace Geometry {

// A value in about [-1, 1]; 0 at every whole number (after the shift by
// 10000 in float precision, so x resolves to about 1/1024).
float Noise1D(float x);
// The integral of Noise1D from min(a, b) to max(a, b).
float NoiseIntegral(float a, float b);

// The gradient of lattice cell k of the table (for tests and tools).
float GetNoiseGradient(int index);

} // namespace Geometry
} // namespace Engine
