// Drawing shared by the level screen's animated messages: a sprite centred
// on a point given in screen coordinates, scaled equally on both axes, in a
// colour, with linear filtering, through the controls' drawing context
// (whose origin is the drawing control's client area).
#pragma once

#include "engine/reflection/Point.h"

#include <cstdint>

namespace Engine::Graphics {
class CAnimSprite;
}

namespace Engine::Controls {
class CBaseControl;
class CDrawContext;
} // namespace Engine::Controls

namespace Game {

// The screen position of the control's client origin.
Engine::Geometry::CPoint GetClientScreenOrigin(const Engine::Controls::CBaseControl& control);

void DrawMessageSprite(Engine::Controls::CDrawContext& context, const Engine::Controls::CBaseControl& control,
                       const Engine::Graphics::CAnimSprite& sprite, float screenX, float screenY, float scale,
                       uint32_t color);
// The same in the sprite's own colour.
void DrawMessageSprite(Engine::Controls::CDrawContext& context, const Engine::Controls::CBaseControl& control,
                       const Engine::Graphics::CAnimSprite& sprite, float screenX, float screenY, float scale);

// True when the game's active locale is "RU" (some messages run longer in it).
bool IsRussianLocale(const Engine::Controls::CBaseControl& control);

} // namespace Game
