/*
 * Draws a place object's sprite and then the control's text over it, either of which may be
 * absent. Style bits, which place properties can set, are turned into text layout flags at each
 * draw, so a style change shows without further calls. Messages pass to the base control except
 * the focus request, which is refused.
 */
#include "engine/controls/Static.h"

#include "engine/controls/DrawContext.h"
#include "engine/controls/PlaceObjectSeam.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GraphicsTypes.h"

namespace Engine::Controls {

CStatic::~CStatic() = default;

void CStatic::ReadPlaceProperties()
{
    // The base control reads its own properties before the static's style bits are handled.
    CBaseControl::ReadPlaceProperties();
    static const SPlaceStyleBit kProperties[] = {{"top", SS_TOP},     {"bottom", SS_BOTTOM},     {"left", SS_LEFT},
                                                 {"right", SS_RIGHT}, {"wordwrap", SS_WORDWRAP}, {"middle", SS_MIDDLE}};
    ReadPlaceStyleBits(kProperties);
}

// Centring is the default on both axes, so a style of 0 gives vertical and horizontal centring.
// SS_RIGHT with SS_BOTTOM gives the right and bottom flags.
int CStatic::GetLayoutFlags() const
{
    const uint32_t style = GetStyle();
    int flags = 0;
    const uint32_t vertical = style & (SS_TOP | SS_BOTTOM);
    // The top bit adds no flag, and top and bottom together count as top.
    if (vertical == 0)
        flags |= Graphics::TextLayout_VCenter;
    else if (vertical == SS_BOTTOM)
        flags |= Graphics::TextLayout_Bottom;
    if (style & SS_WORDWRAP)
        flags |= Graphics::TextLayout_WordWrap;
    // The masked value is matched whole, so a case applies only when its bit is the single one set
    // among the three.
    switch (style & (SS_LEFT | SS_RIGHT | SS_MIDDLE)) {
    case 0:
        flags |= Graphics::TextLayout_Center;
        break;
    case SS_RIGHT:
        flags |= Graphics::TextLayout_Right;
        break;
    case SS_MIDDLE:
        flags |= Graphics::TextLayout_Justify;
        break;
    default: // "left" alone, or any two or more together
        break;
    }
    return flags;
}

void CStatic::Draw(CDrawContext& context)
{
    Graphics::PlaceFile::CPlaceObject* place = GetPlaceObject();
    // A missing place object and one without a sprite both skip the picture, and the text is still
    // drawn.
    if (Graphics::CAnimSprite* sprite = place ? Detail::GetPlaceSprite(*place) : nullptr) {
        context.EnableFeature(Graphics::Switch_AlphaBlend);
        // Frame 0 is a valid choice, so only a negative number means that none was chosen.
        if (m_spriteFrame >= 0)
            sprite->SetFrameClamped(m_spriteFrame);
        DrawPlaceObjectAt(place, context, 0, 0, true, 1.0f);
        context.FlushSprites();
    }
    if (Graphics::CFont* font = GetFont()) {
        Graphics::CTextRenderer* text = context.GetTextRenderer();
        text->SetFont(font);
        text->SetCollect(false);
        context.EnableFeature(Graphics::Switch_AlphaBlend);
        text->SetColor(m_textColor);
        const CRect& client = GetClientRect();
        // The client size is the layout box, so alignment and word wrap work against the control's
        // own edges.
        text->DrawText(0, 0, GetTextUTF8().c_str(), float(client.GetWidth()), float(client.GetHeight()),
                       GetLayoutFlags(), 0);
        context.FlushSprites();
    }
}

bool CStatic::OnMessage(CControlMessage& message)
{
    // Refusing the focus makes the manager give it back to the previous holder.
    if (message.code == CM_SETFOCUS)
        return false;
    return CBaseControl::OnMessage(message);
}

} // namespace Engine::Controls
