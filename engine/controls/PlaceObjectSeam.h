// The two things the controls need of an engine place object: its rectangle
// in whole pixels and its draw operation.
#pragma once

#include "engine/reflection/Rect.h"

namespace Engine::Graphics::PlaceFile {
class CPlaceObject;
}

namespace Engine::Controls {

class CDrawContext;

namespace Detail {

Geometry::CRect GetPlacePixelRect(const Graphics::PlaceFile::CPlaceObject& place);
// Draws the object at its own position moved by (x, y), at scale 1.
void DrawPlaceObject(Graphics::PlaceFile::CPlaceObject& place, CDrawContext& context, float x, float y, bool force,
                     float alpha);

} // namespace Detail
} // namespace Engine::Controls
