/*
 * Solves a segment's time curve for its parameter and converts between a handle's stored form and
 * its value. HandleValue and TangentFromHandle must stay exact inverses, since handle edits go
 * through both.
 */
#include "engine/scene/BezierMath.h"

#include <cmath>

namespace Engine {
namespace Scene {

namespace {

double TimeCurve(double a, double b, double s)
{
    const double r = 1.0 - s;
    return 3.0 * r * r * s * a + 3.0 * r * s * s * b + s * s * s;
}

} // namespace

double SolveBezierParameter(float a, float b, double u)
{
    if (std::fabs(u) < 1e-6)
        return 0.0;
    if (std::fabs(u - 1.0) < 1e-6)
        return 1.0;
    double s = 0.0;
    float step = 0.25f;
    double error = -u;
    for (;;) {
        const double previous = s;
        s += step;
        if (s > 1.0 || s < 0.0)
            return previous;
        const double next = TimeCurve(a, b, s) - u;
        if (error * next > 0.0) {
            error = next;
            continue;
        }
        step *= -0.2f;
        if (std::fabs(step) <= 1e-6f)
            return s;
        error = next;
    }
}

double HandleValue(float value, float tangent, float length, double dt)
{
    return double(value) + 160.0 * double(tangent) * (double(length) * dt) / std::cos(std::atan(double(tangent)));
}

// Solves HandleValue for the tangent in closed form. With value 10, length 0.5 and dt 2, a tangent
// of 0.75 gives the handle 160; back again, d = 150 and g = 1 give 11.86 / 15.81 = 0.75. The sign
// comes from d, as g is a square.
float TangentFromHandle(float value, float length, double dt, double handle)
{
    const double d = handle - double(value);
    const double g = (double(length) * dt) * (double(length) * dt);
    const double denominator = std::sqrt(std::sqrt(g * (d * d + 6400.0 * g)) + 80.0 * g);
    if (!(denominator > 0.0))
        return 0.0f;
    return float(d * std::sqrt(10.0) * 0.025 / denominator);
}

} // namespace Scene
} // namespace Engine
