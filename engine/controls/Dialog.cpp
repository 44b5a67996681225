#include "engine/controls/Dialog.h"

#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/controls/PlaceObjectSeam.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/platform/Keys.h"

#include <cstdlib>

namespace Engine::Controls {

namespace {

namespace Key = Platform::Key;

} // namespace

void CDialog::Draw(CDrawContext& context)
{
    Graphics::PlaceFile::CPlaceObject* place = GetPlaceObject();
    if (place && Detail::GetPlaceSprite(*place)) {
        context.EnableFeature(Graphics::Switch_AlphaBlend);
        // The context's origin is the client area: the picture covers the
        // window, wherever the dialog has been moved.
        DrawPlaceObjectAt(place, context, float(-GetClientOrigin().x), float(-GetClientOrigin().y), false, 1.0f);
        context.FlushSprites();
    }
    CBaseControl::Draw(context);
}

bool CDialog::OnMessage(CControlMessage& message)
{
    CControlsManager* manager = GetManager();
    switch (message.code) {
    case CM_CHILDCREATED: {
        CBaseControl* focus = manager ? manager->GetFocus() : nullptr;
        CBaseControl* child = message.control;
        // A hidden tab stop would hold the keys where the player cannot see
        // them: the first shown one takes them.
        if ((!focus || focus->GetParent().get_raw() != this) && child && (child->GetStyle() & CS_TABSTOP) &&
            child->IsVisible(false)) {
            // Taken from a control outside: it has the focus back when the
            // dialog closes (a message box over a field).
            if (focus && !focus->IsInside(this) && !GetFocusReturn())
                SetFocusReturn(focus);
            return child->SetFocus();
        }
        return true;
    }
    case CM_KEYDOWN:
        if (message.key == Key::Tab)
            return OnTab((message.flags & MOD_SHIFT) != 0);
        if (message.key == Key::Enter)
            return OnEnter(message);
        if (message.key == Key::Up || message.key == Key::Left || message.key == Key::Right || message.key == Key::Down)
            return OnArrow(message.key);
        break;
    case CM_KILLFOCUS:
        return true;
    case CM_SETFOCUS: {
        // A click on the dialog's background leaves the keys with its
        // control that has them: the arrows and Enter act from there.
        CBaseControl* focus = manager ? manager->GetFocus() : nullptr;
        return !(focus && focus != this && focus->IsInside(this) && manager->IsShown(focus));
    }
    default:
        break;
    }
    return CBaseControl::OnMessage(message);
}

bool CDialog::OnTab(bool backwards)
{
    CControlsManager* manager = GetManager();
    if (!manager)
        return true;
    CBaseControl* focus = manager->GetFocus();
    CBaseControl* next;
    if (focus && focus->GetParent().get_raw() == this)
        next = backwards ? GetPrevTabItem(focus, true) : GetNextTabItem(focus, true);
    else
        next = backwards ? GetPrevTabItem(nullptr, false) : GetNextTabItem(nullptr, false);
    // A hidden tab item is passed over: the focus would not stay on it.
    for (CBaseControl* first = next; next && !next->IsVisible(false);) {
        next = backwards ? GetPrevTabItem(next, true) : GetNextTabItem(next, true);
        if (next == first)
            next = nullptr;
    }
    manager->SetFocus(next);
    return true;
}

bool CDialog::OnEnter(CControlMessage& message)
{
    CBaseControl* button = GetDefaultButton();
    if (button && button->IsVisible(false) && !button->IsDisabled() && !button->IsInputLocked())
        SendMessage(button, message);
    return true;
}

bool CDialog::OnArrow(int32_t key)
{
    CControlsManager* manager = GetManager();
    CBaseControl* focus = manager ? manager->GetFocus() : nullptr;
    if (!focus || focus->GetParent().get_raw() != this)
        return true;
    const Geometry::CPoint from = focus->GetWindowRect().GetCenter();
    const bool horizontal = key == Key::Left || key == Key::Right;
    CBaseControl* best = nullptr;
    int64_t bestScore = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        CBaseControl* candidate = GetChild(i).get_raw();
        if (!(candidate->GetStyle() & CS_TABSTOP) || !candidate->IsVisible(false))
            continue;
        const Geometry::CPoint to = candidate->GetWindowRect().GetCenter();
        int64_t distance = 0;
        if (key == Key::Left)
            distance = int64_t(from.x) - to.x;
        else if (key == Key::Right)
            distance = int64_t(to.x) - from.x;
        else if (key == Key::Up)
            distance = int64_t(from.y) - to.y;
        else
            distance = int64_t(to.y) - from.y;
        if (distance <= 0)
            continue;
        const int64_t other = horizontal ? to.y : to.x, focusOther = horizontal ? from.y : from.x;
        const int64_t across = 2 * std::llabs(other - focusOther) + (other >= focusOther ? 1 : 0);
        const int64_t score = distance + (across << 16);
        if (!best || score < bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    if (best)
        manager->SetFocus(best);
    return true;
}

} // namespace Engine::Controls
