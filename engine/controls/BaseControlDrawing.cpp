// The control tree drawing and the frame the style bits describe: its
// geometry, its hit codes and its look.
#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/graphics/GraphicsTypes.h"

namespace Engine::Controls {

using Geometry::CPoint;
using Geometry::CRect;

namespace {

// The six frame bits together, from CS_BORDER down to CS_THICKFRAME. CS_INPUTLOCKED and
// CS_MOUSETRANSPARENT lie just below the mask and draw nothing. A new frame style needs its bit in
// here, or DrawNonClient returns early for a window that has only that style.
constexpr uint32_t kFrameBits = 0x00FC0000;
// Stands in for the manager's metric while a control has no manager, so frame geometry can be
// computed before then.
constexpr int32_t kDefaultCaptionHeight = 18;
constexpr uint32_t kBorderColor = 0xFF000000;
constexpr uint32_t kThickFrameColor = 0xFFC8D0D4;

// Right and bottom are exclusive, so a zero-width rectangle and the inverted one that shrinking
// can leave both count as empty.
bool IsEmpty(const CRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// A negative amount grows the rectangle, which is how AdjustClientRect uses it.
void Shrink(CRect& r, int32_t by)
{
    r.left += by, r.top += by, r.right -= by, r.bottom -= by;
}

// Four one-pixel lines along the inside of the rectangle.
void Outline(CDrawContext& context, const CRect& r, uint32_t color)
{
    const CAnimSprite& empty = CAnimSprite::GetEmpty();
    const float w = float(r.GetWidth()), h = float(r.GetHeight());
    DrawSpriteScaledTinted(context, empty, float(r.left), float(r.top), w, 1, color);
    DrawSpriteScaledTinted(context, empty, float(r.left), float(r.bottom - 1), w, 1, color);
    DrawSpriteScaledTinted(context, empty, float(r.left), float(r.top), 1, h, color);
    DrawSpriteScaledTinted(context, empty, float(r.right - 1), float(r.top), 1, h, color);
}

} // namespace

int32_t CBaseControl::GetCaptionHeight() const
{
    return m_manager ? m_manager->GetMetric(METRIC_CAPTION_HEIGHT) : kDefaultCaptionHeight;
}

// The widths must match those in GetFrameInner and DrawNonClient, or hit codes and drawing drift
// apart from the client area. The caption is added to the top only: with CS_BORDER, CS_DLGFRAME
// and a caption of 18, a client rectangle (0, 0, 100, 50) becomes (-3, -21, 103, 53).
void CBaseControl::AdjustClientRect(CRect& rect)
{
    int32_t by = 0;
    if (m_style & CS_BORDER)
        by += 1;
    if (m_style & CS_CLIENTEDGE)
        by += 2;
    if (m_style & CS_DLGFRAME)
        by += 2;
    if (m_style & CS_THICKFRAME)
        by += 1;
    Shrink(rect, -by);
    if (m_style & CS_CAPTION)
        rect.top -= GetCaptionHeight();
}

CRect CBaseControl::GetFrameInner() const
{
    CRect r(0, 0, m_windowRect.GetWidth(), m_windowRect.GetHeight());
    if (m_style & CS_BORDER)
        Shrink(r, 1);
    if (m_style & CS_CLIENTEDGE)
        Shrink(r, 2);
    if (m_style & CS_THICKFRAME)
        Shrink(r, 1);
    if (m_style & CS_DLGFRAME)
        Shrink(r, 2);
    return r;
}

void CBaseControl::GetCaptionButtonRects(const CRect& inner, CRect rects[3])
{
    CRect size;
    // The drawing code reports the button size through the rectangle passed by reference. It needs
    // a context even here, and a hit test has none to pass, so the manager's own is used.
    if (m_manager && m_manager->GetDrawing())
        m_manager->GetDrawing()->DrawFrameControl(m_manager->GetDrawContext(), size, CControlsDrawing::C_DFC_CAPTION,
                                                  CControlsDrawing::C_DFCS_ADJUSTRECT);
    const int32_t w = size.GetWidth(), h = size.GetHeight();
    // Buttons are laid out from the right edge leftwards. With an inner right edge of 200 and a
    // width of 16 they span 182 to 198, 164 to 180 and 148 to 164: a gap of 2 after the first,
    // none between the other two.
    CRect r(inner.right - w - 2, inner.top + 2, inner.right - 2, inner.top + h + 2);
    rects[0] = r;
    r.Offset(CPoint(-(w + 2), 0));
    rects[1] = r;
    r.Offset(CPoint(-w, 0));
    rects[2] = r;
}

int32_t CBaseControl::HitTestNonClient(int32_t x, int32_t y)
{
    const CRect r = GetFrameInner();
    // Buttons are tested before the caption because they lie over its strip, and the caption would
    // otherwise claim their points. The returned code relies on the three button codes being
    // consecutive.
    if (m_style & CS_CAPTIONBUTTONS) {
        CRect buttons[3];
        GetCaptionButtonRects(r, buttons);
        for (int i = 0; i < 3; ++i) {
            if (buttons[i].Contains(x, y))
                return HT_CAPTIONBUTTON1 + i;
        }
    }
    if ((m_style & CS_CAPTION) && CRect(r.left, r.top, r.right, r.top + GetCaptionHeight()).Contains(x, y))
        return HT_CAPTION;
    // Only a thick frame has sizing codes; without one, a point on a plain border also answers
    // HT_CLIENT.
    if (!(m_style & CS_THICKFRAME))
        return HT_CLIENT;
    // The bottom compares like the right edge: the last row of the window
    // is frame, so a window can be resized from its bottom edge.
    if (y < r.top)
        return x < r.left ? HT_TOPLEFT : x < r.right ? HT_TOP : HT_TOPRIGHT;
    // In a 200 by 100 window with only a thick frame, the inner rectangle is (1, 1, 199, 99), so
    // (0, 99) gives HT_BOTTOMLEFT and (50, 99) gives HT_BOTTOM.
    if (y >= r.bottom)
        return x < r.left ? HT_BOTTOMLEFT : x < r.right ? HT_BOTTOM : HT_BOTTOMRIGHT;
    if (x < r.left)
        return HT_LEFT;
    if (x >= r.right)
        return HT_RIGHT;
    return HT_CLIENT;
}

void CBaseControl::DrawNonClient(CDrawContext& context)
{
    if (!(m_style & kFrameBits) || !m_manager)
        return;
    CControlsDrawing* drawing = m_manager->GetDrawing();
    CRect r(0, 0, m_windowRect.GetWidth(), m_windowRect.GetHeight());
    // Each layer is drawn on what the previous one left, from the outside in, so the rectangle
    // ends up equal to GetFrameInner and the buttons land where HitTestNonClient looks for them.
    if (m_style & CS_BORDER) {
        Outline(context, r, kBorderColor);
        Shrink(r, 1);
    }
    if (m_style & CS_CLIENTEDGE) {
        drawing->DrawFrame3D(context, r, true);
        Shrink(r, 2);
    }
    if (m_style & CS_DLGFRAME) {
        drawing->DrawFrame3D(context, r, false);
        Shrink(r, 2);
    }
    if (m_style & CS_THICKFRAME) {
        Outline(context, r, kThickFrameColor);
        Shrink(r, 1);
    }
    if (m_style & CS_CAPTION) {
        drawing->DrawCaption(context, CRect(r.left, r.top, r.right, r.top + GetCaptionHeight()), 0);
        context.FlushSprites();
    }
    if (m_style & CS_CAPTIONBUTTONS) {
        CRect buttons[3];
        GetCaptionButtonRects(r, buttons);
        const int32_t states[3] = {CControlsDrawing::C_DFCS_CAPTIONCLOSE, 2, 3};
        // Compared for equality, not as a mask, so at most one button is drawn pushed; a value of
        // 4 pushes the third.
        const int32_t pressed[3] = {1, 2, 4};
        for (int i = 0; i < 3; ++i) {
            const int32_t state =
                states[i] | (m_pressedCaptionButton == pressed[i] ? CControlsDrawing::C_DFCS_PUSHED : 0);
            drawing->DrawFrameControl(context, buttons[i], CControlsDrawing::C_DFC_CAPTION, state);
        }
    }
    context.FlushSprites();
}

void CBaseControl::MarkForRedraw(bool redraw)
{
    m_redraw = redraw;
    m_hiddenFromDrawing = false;
    // The flags of the control itself are already set here, but the subtree of an invisible
    // control keeps its old ones, so it needs marking again after the control is shown.
    if (!(m_style & CS_VISIBLE))
        return;
    for (const auto& child : m_children)
        child->MarkForRedraw(redraw);
}

void CBaseControl::Draw(CDrawContext& context)
{
    if (m_style & CS_VISIBLE)
        DrawChildren(context);
}

void CBaseControl::DrawChildren(CDrawContext& context)
{
    const CPoint origin = context.GetOrigin();
    const CPoint parentOrigin = context.GetParentOrigin();
    // The context holds the clip relative to its origin. Adding the origin gives screen
    // coordinates, in which it can be intersected with any child's rectangle; the end of the loop
    // subtracts it again.
    CRect clip = context.GetClipRect(); // in force when this drawing began, in screen coordinates
    clip.Offset(origin);
    const bool clipEnabled = context.IsClipEnabled();
    const CRect desktopRect = m_manager && m_manager->GetDesktop() ? m_manager->GetDesktop()->GetWindowRect() : clip;

    // A child may close siblings while it draws: walk a copy.
    const std::vector<ref_ptr<CBaseControl>> children = m_children;
    for (const ref_ptr<CBaseControl>& child : children) {
        if (child->m_hiddenFromDrawing || !(child->m_style & CS_VISIBLE))
            continue;
        const bool isChild = (child->m_style & CS_CHILD) != 0;
        // A CS_CHILD window is placed from this control's client area: parent origin (0, 0),
        // window at (100, 50) and client origin (3, 21) give (103, 71). One without the bit is
        // placed in screen coordinates and clipped to the desktop instead of to this control.
        const CPoint childParent = isChild ? parentOrigin + m_windowRect.GetTopLeft() + m_clientOrigin : CPoint();
        const CRect childClip = isChild ? clip : desktopRect;
        // A nested DrawChildren reads this value back as its own parent origin, so it must be set
        // before the child draws.
        context.SetParentOrigin(childParent);
        const CPoint windowOrigin = childParent + child->m_windowRect.GetTopLeft();
        CRect screenWindow = child->m_windowRect;
        screenWindow.Offset(childParent);
        const CRect windowPart = CRect::Intersect(screenWindow, childClip);
        const bool noClip = child->m_noClip;
        // A child wholly outside the clip is skipped with its entire subtree, unless it is marked
        // as unclipped.
        if (noClip || !IsEmpty(windowPart)) {
            if (child->m_redraw) {
                CRect local = windowPart;
                local.Offset(CPoint() - windowOrigin);
                context.SetState(windowOrigin, local, !noClip);
                context.DisableFeature(Graphics::Switch_AlphaBlend);
                child->DrawNonClient(context);
            }
            const CPoint clientOrigin = windowOrigin + child->m_clientOrigin;
            CRect screenClient = child->m_clientRect;
            screenClient.Offset(clientOrigin);
            const CRect clientPart = CRect::Intersect(screenClient, childClip);
            if (noClip || !IsEmpty(clientPart)) {
                CRect local = clientPart;
                local.Offset(CPoint() - clientOrigin);
                if (child->m_redraw) {
                    context.SetState(clientOrigin, local, !noClip);
                    context.DisableFeature(Graphics::Switch_AlphaBlend);
                    child->Draw(context);
                } else {
                    // The children keep the clip in force here.
                    context.SetState(clientOrigin, local, clipEnabled);
                    // Bypasses the child's virtual Draw, so its own content is left alone while
                    // descendants that do need a redraw are still reached.
                    child->DrawChildren(context);
                }
                CControlsManager* manager = m_manager;
                const CRect& caret = child->m_caretRect;
                if (manager && manager->GetCaretOwner() == child.get_raw() && manager->IsCaretVisible() &&
                    !IsEmpty(caret)) {
                    // The caret comes after the child's own drawing so that it lies on top, and
                    // the state is set again because that drawing may have changed it.
                    context.SetState(clientOrigin, local, !noClip);
                    DrawSpriteScaledTinted(context, CAnimSprite::GetEmpty(), float(caret.left), float(caret.top),
                                           float(caret.GetWidth()), float(caret.GetHeight()),
                                           uint32_t(manager->GetMetric(METRIC_CARET_COLOR)));
                    context.FlushSprites();
                }
            }
        }
        context.SetParentOrigin(parentOrigin);
        CRect restored = clip;
        restored.Offset(CPoint() - origin);
        // Puts back the origin and clip found on entry, so an overriding Draw can go on painting
        // in its own client coordinates after its children.
        context.SetState(origin, restored, clipEnabled);
    }
}

} // namespace Engine::Controls
