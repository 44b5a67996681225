// Until the engine's place objects exist nothing can hand one to the
// controls; the calls that would need one say so.
#include "engine/controls/PlaceObjectSeam.h"

#include "engine/core/Exception.h"

namespace Engine::Controls::Detail {

Geometry::CRect GetPlacePixelRect(const Graphics::PlaceFile::CPlaceObject& /*place*/)
{
    throw CException("Controls::GetPlacePixelRect() : FAILED : place objects are not available");
}

void DrawPlaceObject(Graphics::PlaceFile::CPlaceObject& /*place*/, CDrawContext& /*context*/, float /*x*/, float /*y*/,
                     bool /*force*/, float /*alpha*/)
{
    throw CException("Controls::DrawPlaceObject() : FAILED : place objects are not available");
}

} // namespace Engine::Controls::Detail
