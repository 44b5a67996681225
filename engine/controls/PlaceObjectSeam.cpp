// The controls reach the engine's place objects only through these calls,
// so that the toolkit's headers stay free of the place-file classes.
#include "engine/controls/PlaceObjectSeam.h"

#include "engine/controls/DrawContext.h"
#include "engine/resources/PlaceObject.h"

namespace Engine::Controls::Detail {

// Returned by value, so a caller may shift its copy without moving the place object.
Geometry::CRect GetPlacePixelRect(const Graphics::PlaceFile::CPlaceObject& place)
{
    return place.GetPixelRect();
}

const CString& GetPlaceName(const Graphics::PlaceFile::CPlaceObject& place)
{
    return place.GetName();
}

void DrawPlaceObject(Graphics::PlaceFile::CPlaceObject& place, CDrawContext& context, float x, float y, bool force,
                     float alpha)
{
    // The object draws into the context's own sprite batch, so callers pass only a CDrawContext
    // and need no knowledge of the batch.
    place.DrawToBatch(context.GetSpriteBatch(), x, y, force, alpha);
}

Graphics::CAnimSprite* GetPlaceSprite(Graphics::PlaceFile::CPlaceObject& place)
{
    // AsSpriteObject yields null for other kinds, so it is tested before GetAnimSprite; callers
    // then need one null test for both cases.
    Graphics::PlaceFile::CPlaceSpriteObject* sprite = place.AsSpriteObject();
    return sprite ? sprite->GetAnimSprite() : nullptr;
}

bool FindPlaceBool(const Graphics::PlaceFile::CPlaceObject& place, const char* name, bool& value)
{
    // The presence test tells a missing property from a stored false, so a caller's default
    // survives only when the name is absent.
    if (!place.HasProperty(name))
        return false;
    value = place.GetBoolProperty(name);
    return true;
}

bool FindPlaceInt(const Graphics::PlaceFile::CPlaceObject& place, const char* name, int32_t& value)
{
    // Only presence is checked here; reading a property of another type as an integer is left to
    // GetIntProperty.
    if (!place.HasProperty(name))
        return false;
    value = place.GetIntProperty(name);
    return true;
}

bool FindPlaceFloat(const Graphics::PlaceFile::CPlaceObject& place, const char* name, float& value)
{
    if (!place.HasProperty(name))
        return false;
    value = place.GetFloatProperty(name);
    return true;
}

bool FindPlaceString(const Graphics::PlaceFile::CPlaceObject& place, const char* name, CString& value)
{
    if (!place.HasProperty(name))
        return false;
    value = place.GetStringProperty(name);
    return true;
}

int GetLayerObjectCount(const Graphics::PlaceFile::CPlaceLayer& layer)
{
    return layer.GetObjectCount();
}

Graphics::PlaceFile::CPlaceObject* GetLayerObject(const Graphics::PlaceFile::CPlaceLayer& layer, int index)
{
    // The bounds test comes first, so GetObjectAt sees valid indices only: with 3 objects, 0 to 2
    // pass, while -1 and 3 give null.
    return index >= 0 && index < layer.GetObjectCount() ? layer.GetObjectAt(index) : nullptr;
}

} // namespace Engine::Controls::Detail
