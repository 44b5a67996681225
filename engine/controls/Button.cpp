/*
 * Turns mouse and key presses into clicks and draws the button in its current state. A press takes
 * the capture and sets the pressed look; the release gives the capture back and, if the press
 * still counts, calls Click, which updates the check state, sends the command and fires the event.
 * With auto-repeat the clicks come during the press, so the release adds none. Losing the capture
 * ends a press without a click. Disabled or locked buttons ignore input, though a release still
 * lets go of a capture they hold.
 */
#include "engine/controls/Button.h"

#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/controls/PlaceObjectSeam.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/platform/Keys.h"

namespace Engine::Controls {

namespace {

namespace Key = Platform::Key;
constexpr int32_t kHandCursor = 12;

bool IsPressKey(int32_t key)
{
    return key == Key::Enter || key == Key::Space;
}

} // namespace

CButton::CButton() = default;

CButton::~CButton() = default;

// Each row ties a property name of the placed object to a style bit, so a further style needs a
// row here and a bit in the header.
void CButton::ReadPlaceProperties()
{
    CBaseControl::ReadPlaceProperties();
    static const SPlaceStyleBit kProperties[] = {{"auto_repeat", BS_AUTOREPEAT},
                                                 {"radio", BS_RADIO},
                                                 {"check", BS_CHECK},
                                                 {"focus_on_hover", BS_FOCUSONHOVER},
                                                 {"default", BS_DEFAULT}};
    ReadPlaceStyleBits(kProperties);
}

// False without a manager, which is why callers may use GetManager() unchecked once this is true.
bool CButton::HoldsCapture() const
{
    return GetManager() && GetManager()->GetCapture() == this;
}

// Can be called with no timer running. Once the pointer is cleared, a late CM_TIMER no longer
// matches in OnMessage and causes no click.
void CButton::StopRepeat()
{
    if (m_repeatTimer && GetManager())
        GetManager()->KillTimer(m_repeatTimer.get_raw());
    m_repeatTimer = nullptr;
}

// The state changes before the command goes out, so the parent's handler already reads the new
// one. Without a parent a check box still toggles, but no command or event follows. With both the
// radio and check bits set, kind equals neither value and no state changes.
void CButton::Click()
{
    const uint32_t kind = GetStyle() & (BS_RADIO | BS_CHECK);
    const ref_ptr<CBaseControl> parent = GetParent();
    if (kind == BS_RADIO) {
        if (parent)
            parent->CheckRadioButton(this);
    } else if (kind == BS_CHECK) {
        SetCheck(!IsChecked());
    }
    if (!parent)
        return;
    // The command handler may drop the last other reference to this button; this one keeps
    // m_clickEvent alive for the Fire below.
    const ref_ptr<CBaseControl> self(this);
    SendCommandMessage(parent.get_raw(), this, 0);
    CEventControlParams params;
    m_clickEvent.Fire(self, params);
}

bool CButton::OnLButtonDown(CPoint, int32_t, int32_t)
{
    if (IgnoresInput())
        return false;
    CControlsManager* manager = GetManager();
    if (manager)
        manager->SetCapture(this, false);
    // From here the capture belongs to the mouse press, not to a key.
    m_keyCapture = false;
    m_pressedLook = true;
    if ((GetStyle() & BS_AUTOREPEAT) && manager) {
        // Kills a leftover timer so that two never run together. The first click comes at once and
        // the timer then waits for the longer first delay. It is stored before Click, so a handler
        // that ends the press finds it to stop.
        StopRepeat();
        m_repeatTimer = manager->CreateTimer(this, manager->GetMetricDouble(METRIC_REPEAT_DELAY));
        Click();
    }
    return true;
}

// Only the look is dropped; capture and timer stay. A release outside then gives no click, because
// OnLButtonUp tests the look, and coming back restores it.
bool CButton::OnMouseLeave()
{
    if (IgnoresInput())
        return false;
    if (HoldsCapture())
        m_pressedLook = false;
    return true;
}

bool CButton::OnMouseEnter()
{
    if (IgnoresInput())
        return false;
    if (HoldsCapture()) {
        // Coming back during a repeating press clicks at once and goes on at the repeat interval,
        // without the first delay again.
        if (m_repeatTimer && m_repeatTimer->IsAlive()) {
            m_repeatTimer->SetInterval(GetManager()->GetMetricDouble(METRIC_REPEAT_INTERVAL));
            m_repeatTimer->SetLastTick(0);
            Click();
        }
        m_pressedLook = true;
    }
    return true;
}

// The flags and the timer are cleared before the capture is released, because the release can come
// back through OnCaptureReleased, which then finds nothing left to undo. The reference held here
// keeps the button alive until the end.
void CButton::EndPress(bool releaseCapture)
{
    const ref_ptr<CBaseControl> hold(this);
    m_keyPress = false;
    m_keyCapture = false;
    m_pressedLook = false;
    StopRepeat();
    if (releaseCapture && HoldsCapture())
        GetManager()->ReleaseCapture();
}

// A press that lost its capture (the pointer left the window, the window
// lost the focus, the button was hidden, another control took it) is over:
// the release that would end it never comes.
bool CButton::OnCaptureReleased()
{
    EndPress(false);
    return true;
}

bool CButton::OnCaptureCancelled()
{
    EndPress(false);
    return true;
}

bool CButton::OnLButtonUp(CPoint, int32_t, int32_t)
{
    if (IgnoresInput()) {
        // Disabled or locked while held: the release still ends the press.
        if (HoldsCapture())
            EndPress(true);
        return false;
    }
    const ref_ptr<CBaseControl> hold(this);
    // Must be read before the look is cleared and the capture released, since the released message
    // clears the look as well.
    const bool click = m_pressedLook && !(GetStyle() & BS_AUTOREPEAT);
    m_pressedLook = false;
    StopRepeat();
    if (HoldsCapture())
        GetManager()->ReleaseCapture();
    // The click comes last, when the press is fully over, so a handler may take the capture or
    // remove the button.
    if (click)
        Click();
    return true;
}

bool CButton::OnMouseMove(CPoint, int32_t, int32_t)
{
    if (IgnoresInput())
        return false;
    CControlsManager* manager = GetManager();
    // Hover does not move the focus while any control holds the capture, so a running press or
    // drag is left alone.
    if ((GetStyle() & BS_FOCUSONHOVER) && manager && !manager->GetCapture() && manager->GetHover())
        manager->SetFocus(manager->GetHover());
    return true;
}

bool CButton::OnSetCursor()
{
    if (GetManager())
        GetManager()->SetCursorShape(IsDisabled() ? 1 : kHandCursor);
    return true;
}

// Starts no timer: with auto-repeat each call clicks once, so it is repeated key messages that
// repeat the click. m_keyCapture records whether the capture was really obtained, which OnKeyUp
// needs to know.
void CButton::PressByKey()
{
    m_keyPress = true;
    m_pressedLook = true;
    if (GetManager()) {
        GetManager()->SetCapture(this, false);
        m_keyCapture = HoldsCapture();
    }
    if (GetStyle() & BS_AUTOREPEAT)
        Click();
}

bool CButton::OnKeyDown(int32_t key, int32_t flags)
{
    if (IgnoresInput())
        return false;
    if (!IsPressKey(key))
        return CBaseControl::OnKeyDown(key, flags);
    PressByKey();
    return true;
}

bool CButton::OnKeyUp(int32_t key, int32_t flags)
{
    // A key press that lost its way (the button was hidden, disabled or
    // locked while the key was held) still lets go of the capture it took;
    // only the click is withheld.
    if (IsPressKey(key) && m_keyCapture && (IgnoresInput() || !m_keyPress)) {
        EndPress(true);
        // True if the button was only hidden meanwhile, so the key counts as used; false if it is
        // disabled or locked, as for other ignored input.
        return !IgnoresInput();
    }
    if (IgnoresInput())
        return false;
    if (!IsPressKey(key) || !m_keyPress)
        return CBaseControl::OnKeyUp(key, flags);
    const ref_ptr<CBaseControl> hold(this);
    // m_keyboardActive is false while Update finds the button hidden, and then the release does
    // not click.
    const bool click = m_keyboardActive && !(GetStyle() & BS_AUTOREPEAT);
    m_keyPress = false;
    m_keyCapture = false;
    m_pressedLook = false;
    if (HoldsCapture())
        GetManager()->ReleaseCapture();
    if (click)
        Click();
    return true;
}

bool CButton::OnChar(int32_t character, int32_t flags)
{
    if (IgnoresInput())
        return false;
    // 13 and 32 are the characters typed by Enter and Space. They start a press as the key down
    // does; without auto-repeat the click still waits for OnKeyUp.
    if (m_keyboardActive && (character == 13 || character == 32)) {
        PressByKey();
        return true;
    }
    return CBaseControl::OnChar(character, flags);
}

// The choice styles win over the default one: BS_CHECK with BS_DEFAULT, 0x14, still answers as a
// radio button.
int32_t CButton::GetDialogCode()
{
    if (GetStyle() & (BS_RADIO | BS_CHECK))
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (GetStyle() & BS_DEFAULT)
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
}

void CButton::Update(double, double)
{
    // A press begun before the button went away never clicks it. Shown
    // again, it takes its keys again: a page button that comes back with its
    // page must page.
    if (!IsVisible(true)) {
        // m_keyCapture is left set on purpose of the later key up, which sees it without
        // m_keyPress and gives the capture back.
        m_keyPress = false;
        m_keyboardActive = false;
        m_pressedLook = false;
    } else {
        m_keyboardActive = true;
    }
}

bool CButton::OnMessage(CControlMessage& message)
{
    switch (message.code) {
    case CM_TIMER:
        // Timers are matched by identity, so those of other owners go on to the base class.
        if (m_repeatTimer && message.timer == m_repeatTimer.get_raw()) {
            CControlsManager* manager = GetManager();
            // With the pointer elsewhere the tick is consumed without a click.
            if (manager && manager->GetHover() == this) {
                Click();
                m_repeatTimer->SetInterval(manager->GetMetricDouble(METRIC_REPEAT_INTERVAL));
            }
            return true;
        }
        break;
    // Answered here, so the base class neither calls OnCreate or OnDestroy nor passes the message
    // to the parent.
    case CM_CREATE:
    case CM_DESTROY:
        return true;
    default:
        break;
    }
    return CBaseControl::OnMessage(message);
}

// The first look that applies wins: the placed object's sprite, then the frame control set by
// SetFrameControl, then the standard drawing.
void CButton::Draw(CDrawContext& context)
{
    CControlsManager* manager = GetManager();
    if (!manager)
        return;
    const CRect client = GetClientRect();
    const int32_t W = client.GetWidth(), H = client.GetHeight();
    const bool choice = (GetStyle() & (BS_RADIO | BS_CHECK)) != 0;

    Graphics::PlaceFile::CPlaceObject* place = GetPlaceObject();
    if (Graphics::CAnimSprite* sprite = place ? Detail::GetPlaceSprite(*place) : nullptr) {
        int frame;
        if (choice) {
            // For a check box or radio button the sprite is only the mark, so nothing is drawn
            // while it is unchecked.
            if (!IsChecked())
                return;
            frame = 0;
        } else {
            // Disabled outranks pressed, and pressed outranks focused. A sprite with too few
            // frames falls back to frame 0: pressed asks for frame 2, which a two-frame sprite
            // lacks.
            frame = IsDisabled() ? 3 : m_pressedLook ? 2 : HasFocus() ? 1 : 0;
        }
        if (frame >= sprite->GetFrameCount())
            frame = 0;
        sprite->SetFrame(frame);
        context.EnableFeature(Graphics::Switch_AlphaBlend);
        DrawPlaceObjectAt(place, context, 0, 0, true, 1.0f);
        context.FlushSprites();
        return;
    }

    CControlsDrawing* drawing = manager->GetDrawing();
    if (m_frameKind != 0) {
        CRect rect = client;
        drawing->DrawFrameControl(context, rect, m_frameKind,
                                  m_frameState | (m_pressedLook ? CControlsDrawing::C_DFCS_PUSHED : 0));
        return;
    }

    if (choice)
        DrawSpriteScaledTinted(context, CAnimSprite::GetEmpty(), 0, 0, float(W), float(H), kFaceGrey);
    else
        drawing->DrawButton(context, client, m_pressedLook);
    context.EnableFeature(Graphics::Switch_AlphaBlend);
    Graphics::CTextRenderer* text = context.GetTextRenderer();
    text->SetFont(GetFont());
    text->SetCollect(false);
    // A pressed or checked push button moves its text one pixel right and down; choices keep
    // theirs still.
    const int32_t shift = !choice && (IsChecked() || m_pressedLook) ? 1 : 0;
    const int32_t fontHeight = text->GetFontHeight();
    if (choice) {
        int32_t state = (GetStyle() & BS_CHECK) ? 0 : CControlsDrawing::C_DFCS_BUTTONRADIO;
        if (m_pressedLook)
            state |= CControlsDrawing::C_DFCS_INACTIVE;
        if (IsChecked())
            state |= CControlsDrawing::C_DFCS_CHECKED;
        // The first call starts from an empty rectangle and is there to learn the mark's size. The
        // second draws it centred in height: a mark of 13 in a button of 20 starts at y = 3, with
        // the text at x = 13 + 6 = 19.
        CRect mark;
        drawing->DrawFrameControl(context, mark, CControlsDrawing::C_DFC_BUTTON,
                                  state | CControlsDrawing::C_DFCS_ADJUSTRECT);
        const int32_t w = mark.GetWidth(), h = mark.GetHeight();
        if (text->GetFont()) {
            text->SetColor(kBlack);
            text->DrawText(float(w + w / 2), float((H - fontHeight) / 2), GetTextUTF8().c_str());
        }
        const int32_t y = (H - h) / 2;
        mark = CRect(0, y, w, y + h);
        drawing->DrawFrameControl(context, mark, CControlsDrawing::C_DFC_BUTTON, state);
    } else if (text->GetFont()) {
        text->SetColor(kBlack);
        text->DrawText(float(shift), float((H - fontHeight) / 2 + shift), GetTextUTF8().c_str(), float(W), 0,
                       Graphics::TextLayout_Center, 0);
    }
    context.FlushSprites();
}

} // namespace Engine::Controls
