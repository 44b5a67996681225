// Float rectangle; all four edges are inclusive.
#pragma once

#include "engine/reflection/Vector2.h"

namespace Engine {
namespace Geometry {

class CFloatRect
{
public:
    CFloatRect() = default;
    CFloatRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    void Set(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    // With centred set the position is the middle of the rectangle, else its
    // top-left corner.
    void SetFromPositionSize(const CVector2& position, float width, float height, bool centred);

    // False for NaN coordinates.
    bool Contains(const CVector2& v) const { return left <= v.x && v.x <= right && top <= v.y && v.y <= bottom; }
    float GetWidth() const { return right - left; }
    float GetHeight() const { return bottom - top; }

    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

} // namespace Geometry
} // namespace Engine
