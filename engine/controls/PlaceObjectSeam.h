// What the controls need of an engine place object: its rectangle in whole
// pixels, its draw operation, its sprite, and its custom properties.
#pragma once

#include "engine/core/String.h"
#include "engine/reflection/Rect.h"

#include <cstdint>

namespace Engine::Graphics {
class CAnimSprite;
namespace PlaceFile {
class CPlaceLayer;
class CPlaceObject;
} // namespace PlaceFile
} // namespace Engine::Graphics

namespace Engine::Controls {

class CDrawContext;

namespace Detail {

Geometry::CRect GetPlacePixelRect(const Graphics::PlaceFile::CPlaceObject& place);
const CString& GetPlaceName(const Graphics::PlaceFile::CPlaceObject& place);
// Draws the object at its own position moved by (x, y), at scale 1, into the
// context's sprites.
void DrawPlaceObject(Graphics::PlaceFile::CPlaceObject& place, CDrawContext& context, float x, float y, bool force,
                     float alpha);
// The sprite instance of a sprite object; null for other kinds or without one.
Graphics::CAnimSprite* GetPlaceSprite(Graphics::PlaceFile::CPlaceObject& place);
// False, leaving the value, when the object has no such property.
bool FindPlaceBool(const Graphics::PlaceFile::CPlaceObject& place, const char* name, bool& value);
bool FindPlaceInt(const Graphics::PlaceFile::CPlaceObject& place, const char* name, int32_t& value);
bool FindPlaceFloat(const Graphics::PlaceFile::CPlaceObject& place, const char* name, float& value);
bool FindPlaceString(const Graphics::PlaceFile::CPlaceObject& place, const char* name, CString& value);
// The objects of a layer, in layer order.
int GetLayerObjectCount(const Graphics::PlaceFile::CPlaceLayer& layer);
Graphics::PlaceFile::CPlaceObject* GetLayerObject(const Graphics::PlaceFile::CPlaceLayer& layer, int index);

} // namespace Detail
} // namespace Engine::Controls
