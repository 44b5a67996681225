// Until the engine's place objects exist nothing can hand one to the
// controls; the calls that would need one say so.
#include "engine/controls/PlaceObjectSeam.h"

#include "engine/core/Exception.h"

namespace Engine::Controls::Detail {

namespace {

[[noreturn]] void Unavailable(const char* operation)
{
    throw CException(FormatString("Controls::%s() : FAILED : place objects are not available", operation));
}

} // namespace

Geometry::CRect GetPlacePixelRect(const Graphics::PlaceFile::CPlaceObject& /*place*/)
{
    Unavailable("GetPlacePixelRect");
}

void DrawPlaceObject(Graphics::PlaceFile::CPlaceObject& /*place*/, CDrawContext& /*context*/, float /*x*/, float /*y*/,
                     bool /*force*/, float /*alpha*/)
{
    Unavailable("DrawPlaceObject");
}

Graphics::CAnimSprite* GetPlaceSprite(Graphics::PlaceFile::CPlaceObject& /*place*/)
{
    return nullptr;
}

bool FindPlaceBool(const Graphics::PlaceFile::CPlaceObject&, const char*, bool&)
{
    return false;
}

bool FindPlaceInt(const Graphics::PlaceFile::CPlaceObject&, const char*, int32_t&)
{
    return false;
}

bool FindPlaceString(const Graphics::PlaceFile::CPlaceObject&, const char*, CString&)
{
    return false;
}

int GetLayerObjectCount(const Graphics::PlaceFile::CPlaceLayer&)
{
    return 0;
}

Graphics::PlaceFile::CPlaceObject* GetLayerObject(const Graphics::PlaceFile::CPlaceLayer&, int)
{
    return nullptr;
}

} // namespace Engine::Controls::Detail
