// The slider and scroll bar: an integer position in a range, a thumb that
// is dragged or jumps to the mouse, optional arrow buttons at both ends
// that step the position while held, and four keys. Its sizes are the
// manager's metrics: the thumb length, the arrow length and thickness.
#pragma once

#include "engine/controls/BaseControl.h"
#include "engine/controls/Button.h"

namespace Engine::Controls {

// Slider style bit: vertical, else horizontal.
constexpr uint32_t SBS_VERT = 0x1;

// Non-client hit codes of the slider.
constexpr int32_t HT_SLIDER_THUMB = 11;
constexpr int32_t HT_SLIDER_TRACK = 12;

class CSlider : public CBaseControl
{
public:
    ~CSlider() override;

    // Creates the arrow buttons as children.
    void OnPreCreate() override;
    void Draw(CDrawContext& context) override;
    int32_t HitTestNonClient(int32_t x, int32_t y) override;
    void OnSize(int32_t width, int32_t height) override;
    bool OnMessage(CControlMessage& message) override;
    // Makes the two arrow buttons; they become windows only when the slider
    // is created afterwards.
    virtual void CreateButtons();
    // The pixels the thumb offset runs over; never below 0.
    virtual int32_t GetTrackLength();

    // Stores the range only: the position and thumb stay as they are.
    void SetRange(int32_t minimum, int32_t maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    int32_t GetMin() const { return m_minimum; }
    int32_t GetMax() const { return m_maximum; }
    int32_t GetPos() const { return m_position; }
    int32_t GetThumbOffset() const { return m_thumbOffset; }
    void SetLineStep(int32_t step) { m_lineStep = step; }
    int32_t GetLineStep() const { return m_lineStep; }
    // Kept for owners and derived classes; the slider itself never pages.
    void SetPageStep(int32_t step) { m_pageStep = step; }
    int32_t GetPageStep() const { return m_pageStep; }
    // True when the value changed; no notification.
    bool ApplyPos(int32_t position);
    bool ApplyThumbOffset(int32_t offset);
    // The same, then the parent hears notify code 0 and the change event
    // fires, when the value changed and the slider has a parent.
    void SetPos(int32_t position);
    void SetThumbOffset(int32_t offset);

    bool IsVertical() const { return (GetStyle() & SBS_VERT) != 0; }
    bool IsDragging() const { return m_dragging; }
    CButton* GetButton(int index) const { return m_buttons[index].get_raw(); }
    CControlEvent& GetChangeEvent() { return m_changeEvent; }

private:
    CRect ButtonRect(int index, int32_t width, int32_t height) const;
    void Notify();
    int32_t Metric(int index) const;

    int32_t m_minimum = 0;
    int32_t m_maximum = 100;
    int32_t m_position = 0;
    int32_t m_thumbOffset = 0;
    bool m_dragging = false;
    int32_t m_grabOffset = 0;
    int32_t m_lineStep = 1;
    int32_t m_pageStep = 10;
    int32_t m_arrowLength = 0;
    int32_t m_arrowThickness = 0;
    ref_ptr<CButton> m_buttons[2];
    CControlEvent m_changeEvent;
};

} // namespace Engine::Controls
