/*
 * Maps t to an eased fraction: quadratic up to b, linear up to 1 - c, quadratic again to the end.
 */
#include "engine/scene/OneTimeEasyCurve.h"

namespace Engine {
namespace KeyFramer {

float EaseInOut(double b, double c, double t)
{
    if (b + c == 0.0)
        return float(t);
    // Overlapping ramps are scaled to meet: b = c = 1 becomes 0.5 each, g is 1, and t = 0.5 gives
    // 0.5.
    if (b + c > 1.0) {
        const double sum = b + c;
        b /= sum;
        c /= sum;
    }
    const double g = 1.0 / (2.0 - b - c);
    if (t < b)
        return float(t * t * g / b);
    if (t < 1.0 - c)
        return float(g * (2.0 * t - b));
    if (c == 0.0)
        return 1.0f;
    return float(1.0 - (1.0 - t) * (1.0 - t) * g / c);
}

} // namespace KeyFramer
} // namespace Engine
