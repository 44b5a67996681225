// The push button, check box and radio button in one class: clicked with
// the left mouse button, Enter or Space, optionally repeating while held;
// every click goes to the parent as a command and to the click event list.
#pragma once

#include "engine/controls/BaseControl.h"
#include "engine/controls/Timer.h"

namespace Engine::Controls {

// Button style bits, in the low bits of the style word.
constexpr uint32_t BS_AUTOREPEAT = 0x1;
constexpr uint32_t BS_RADIO = 0x2;
constexpr uint32_t BS_CHECK = 0x4;
constexpr uint32_t BS_FOCUSONHOVER = 0x8;
constexpr uint32_t BS_DEFAULT = 0x10;

class CButton : public CBaseControl
{
public:
    CButton();
    ~CButton() override;

    void ReadPlaceProperties() override;
    bool OnMouseEnter() override;
    bool OnMouseLeave() override;
    bool OnSetCursor() override;
    bool OnLButtonDown(CPoint point, int32_t flags, int32_t hit) override;
    bool OnLButtonUp(CPoint point, int32_t flags, int32_t hit) override;
    bool OnMouseMove(CPoint point, int32_t flags, int32_t hit) override;
    bool OnKeyDown(int32_t key, int32_t flags) override;
    bool OnKeyUp(int32_t key, int32_t flags) override;
    bool OnChar(int32_t character, int32_t flags) override;
    bool OnCaptureReleased() override;
    bool OnCaptureCancelled() override;
    int32_t GetDialogCode() override;
    void Update(double time, double step) override;
    void Draw(CDrawContext& context) override;
    bool OnMessage(CControlMessage& message) override;

    // What a completed click does: the radio or check state, then the
    // command to the parent and the click event.
    void Click();

    bool IsPressedLook() const { return m_pressedLook; }
    bool IsKeyboardActive() const { return m_keyboardActive; }
    // A kind of DrawFrameControl (0: the standard look) and its state.
    void SetFrameControl(int32_t kind, int32_t state)
    {
        m_frameKind = kind;
        m_frameState = state;
    }
    CControlEvent& GetClickEvent() { return m_clickEvent; }
    CTimer* GetRepeatTimer() const { return m_repeatTimer.get_raw(); }

private:
    bool IgnoresInput() const { return IsDisabled() || IsInputLocked(); }
    bool HoldsCapture() const;
    void StopRepeat();
    void PressByKey();
    // The press ends without a click: no repeat, no pressed look; the
    // capture too when asked (not while it is being taken away).
    void EndPress(bool releaseCapture);

    ref_ptr<CTimer> m_repeatTimer;
    bool m_keyPress = false;
    bool m_keyCapture = false; // the capture was taken by a key press
    bool m_keyboardActive = true;
    bool m_pressedLook = false;
    int32_t m_frameKind = 0;
    int32_t m_frameState = 0;
    CControlEvent m_clickEvent;
};

} // namespace Engine::Controls
