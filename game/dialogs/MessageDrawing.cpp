/*
 * Places sprites given in screen coordinates into a control's own drawing space. Both public draw
 * functions share one helper, which opens a sprite record and fills it in; they differ in whether
 * they set a colour before finishing it. The language test reaches the locale through the
 * control's application.
 */
#include "game/dialogs/MessageDrawing.h"

#include "engine/controls/BaseControl.h"
#include "engine/controls/DrawContext.h"
#include "engine/core/Locale.h"
#include "engine/graphics/AnimSprite.h"
#include "game/dialogs/InterfaceSounds.h"

#include <cstring>

namespace Game {

Engine::Geometry::CPoint GetClientScreenOrigin(const Engine::Controls::CBaseControl& control)
{
    return control.GetScreenRect().GetTopLeft() + control.GetClientOrigin();
}

namespace {

// Returns a record that is still open: the caller may change it and must then call
// FinishSpriteRecord.
Engine::Graphics::CSpriteDrawState& StartMessageSprite(Engine::Controls::CDrawContext& context,
                                                       const Engine::Controls::CBaseControl& control,
                                                       const Engine::Graphics::CAnimSprite& sprite, float screenX,
                                                       float screenY, float scale)
{
    const Engine::Geometry::CPoint origin = GetClientScreenOrigin(control);
    Engine::Graphics::CSpriteDrawState& r = context.AllocSpriteRecord();
    // Comes first, because the fields set below replace what the sprite's state brought in.
    r.Assign(sprite.drawState);
    // With the client origin at (100, 50), the screen point (140, 80) becomes (40, 30).
    r.x = screenX - float(origin.x);
    r.y = screenY - float(origin.y);
    r.scaleX = r.scaleY = scale;
    r.flags = Engine::Graphics::SPRITE_FILTER_LINEAR;
    r.centered = true;
    return r;
}

} // namespace

void DrawMessageSprite(Engine::Controls::CDrawContext& context, const Engine::Controls::CBaseControl& control,
                       const Engine::Graphics::CAnimSprite& sprite, float screenX, float screenY, float scale,
                       uint32_t color)
{
    StartMessageSprite(context, control, sprite, screenX, screenY, scale).SetColor(color);
    context.FinishSpriteRecord();
}

void DrawMessageSprite(Engine::Controls::CDrawContext& context, const Engine::Controls::CBaseControl& control,
                       const Engine::Graphics::CAnimSprite& sprite, float screenX, float screenY, float scale)
{
    StartMessageSprite(context, control, sprite, screenX, screenY, scale);
    context.FinishSpriteRecord();
}

bool IsRussianLocale(const Engine::Controls::CBaseControl& control)
{
    CGameApplication* application = FindGameApplication(control);
    const Engine::CLocale* locale = application ? application->GetLocaleManager().GetActiveLocale() : nullptr;
    // No application or no active locale counts as not Russian, and the comparison is
    // case-sensitive.
    return locale && std::strcmp(locale->GetLang().c_str(), "RU") == 0;
}

} // namespace Game
