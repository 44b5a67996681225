/*
 * Works out a rectangle's edges from a position and a size.
 */
#include "engine/reflection/FloatRect.h"

namespace Engine {
namespace Geometry {

void CFloatRect::SetFromPositionSize(const CVector2& position, float width, float height, bool centred)
{
    // Position (10, 10), width 4, height 2: centred gives edges 8, 9, 12, 11; otherwise 10, 10,
    // 14, 11.
    if (centred)
        Set(position.x - width / 2, position.y - height / 2, position.x + width / 2, position.y + height / 2);
    else
        Set(position.x, position.y, position.x + width, position.y + height);
}

} // namespace Geometry
} // namespace Engine
