/*
 * Draws a button as one frame of its place object's sprite and adds sounds to hover and press.
 * Mouse events reach the engine's button only while this one is visible and its input unlocked;
 * the state kept there then picks the frame at each draw.
 */
#include "game/dialogs/PuzzleButton.h"

#include "engine/controls/DrawContext.h"
#include "engine/controls/PlaceObjectSeam.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/resources/PlaceObject.h"
#include "game/dialogs/InterfaceSounds.h"

namespace Game {

using Engine::Controls::BS_CHECK;
using Engine::Controls::BS_RADIO;

bool CPuzzleButton::OnMouseEnter()
{
    if (IgnoresGameInput())
        return false;
    PlayInterfaceSound(*this, &CGameApplication::CSounds::m_pButtonOver);
    return CButton::OnMouseEnter();
}

bool CPuzzleButton::OnLButtonDown(CPoint point, int32_t flags, int32_t hit)
{
    if (IgnoresGameInput())
        return false;
    PlayInterfaceSound(*this, &CGameApplication::CSounds::m_pButtonPress);
    return CButton::OnLButtonDown(point, flags, hit);
}

int CPuzzleButton::GetFrameToDraw(int frameCount) const
{
    int frame;
    if (GetStyle() & (BS_RADIO | BS_CHECK)) {
        if (!IsChecked())
            return -1;
        frame = 0;
    } else {
        // The order is the priority: a disabled button shows frame 3 even under the mouse, and a
        // pressed one shows 2 although it is also hovered.
        frame = IsDisabled() ? 3 : IsPressedLook() ? 2 : IsHovered() ? 1 : 0;
    }
    // A sprite with too few frames falls back to its first: a disabled button with three frames
    // shows frame 0, as 3 is past the end.
    return frame < frameCount ? frame : 0;
}

void CPuzzleButton::Draw(Engine::Controls::CDrawContext& context)
{
    Engine::Graphics::PlaceFile::CPlaceObject* place = GetPlaceObject();
    Engine::Graphics::CAnimSprite* sprite = place ? Engine::Controls::Detail::GetPlaceSprite(*place) : nullptr;
    if (!sprite)
        return;
    const int frame = GetFrameToDraw(sprite->GetFrameCount());
    if (frame < 0)
        return;
    sprite->SetFrame(frame);
    context.EnableFeature(Engine::Graphics::Switch_AlphaBlend);
    Engine::Controls::DrawPlaceObjectAt(place, context, 0.0f, 0.0f, true, 1.0f);
    context.FlushSprites();
}

} // namespace Game
