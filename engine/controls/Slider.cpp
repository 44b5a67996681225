/*
 * Keeps one slider value in two forms, a position in the range and a thumb offset in pixels along
 * the track. ApplyPos derives the offset from the position and ApplyThumbOffset the position from
 * the offset; SetPos and SetThumbOffset add the notification when something changed. Keys and
 * arrow buttons enter through SetPos, mouse presses and drags through SetThumbOffset. Hit testing
 * and drawing place the thumb from the same offset and metrics, so they must change together.
 * CreateButtons has to run before the control is created, because OnPreCreate turns the button
 * objects into child windows.
 */
#include "engine/controls/Slider.h"

#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/platform/Keys.h"

namespace Engine::Controls {

namespace {

namespace Key = Platform::Key;
constexpr uint32_t kTrackColor = 0xffe3e8e9;
// The auto-repeat bit is what lets a held arrow keep stepping the position.
constexpr uint32_t kArrowButtonStyle = CS_VISIBLE | CS_CHILD | BS_AUTOREPEAT;

} // namespace

CSlider::~CSlider() = default;

int32_t CSlider::Metric(int index) const
{
    // Without a manager every metric reads as 0, so the layout sums still work.
    return GetManager() ? GetManager()->GetMetric(index) : 0;
}

int32_t CSlider::GetTrackLength()
{
    const CRect& client = GetClientRect();
    const int32_t extent = IsVertical() ? client.GetHeight() : client.GetWidth();
    // The thumb's own length comes off because the offset measures its leading edge. An extent of
    // 200 with arrows of 16 and a thumb of 20 leaves 148. The arrow space is taken off even when
    // no buttons were made.
    const int32_t length = extent - 2 * Metric(METRIC_SLIDER_ARROW) - Metric(METRIC_SLIDER_THUMB);
    return length > 0 ? length : 0;
}

// An empty range or an empty track has nowhere to move the thumb: the
// thumb rests at 0 and the position at the minimum instead of dividing by 0.
bool CSlider::ApplyPos(int32_t position)
{
    if (position < m_minimum)
        position = m_minimum;
    else if (position > m_maximum)
        position = m_maximum;
    // An unchanged position returns here, before the thumb offset is recomputed.
    if (position == m_position)
        return false;
    m_position = position;
    const int64_t range = int64_t(m_maximum) - m_minimum;
    const int64_t track = GetTrackLength();
    // With a track of 148 and a range of 0..100, position 25 puts the thumb at 37. The product is
    // formed in 64 bits, so wide ranges do not overflow it.
    m_thumbOffset = range > 0 ? int32_t(track * (int64_t(position) - m_minimum) / range) : 0;
    return true;
}

bool CSlider::ApplyThumbOffset(int32_t offset)
{
    const int32_t track = GetTrackLength();
    if (offset < 0)
        offset = 0;
    else if (offset > track)
        offset = track;
    // The offset is compared, not the position, so a true result can come with the same position
    // when the range is coarser than the track.
    if (offset == m_thumbOffset)
        return false;
    m_thumbOffset = offset;
    const int64_t range = int64_t(m_maximum) - m_minimum;
    // The division truncates: on a track of 148 over 0..100, offsets 37 and 38 both give position
    // 25.
    m_position = track > 0 ? int32_t(m_minimum + range * offset / track) : m_minimum;
    return true;
}

void CSlider::Notify()
{
    const ref_ptr<CBaseControl> parent = GetParent();
    // Without a parent neither the message nor the change event goes out.
    if (!parent)
        return;
    // The references to the parent and to the slider hold both alive while handlers run, even if
    // one of them removes the slider. The parent's message goes before the event.
    const ref_ptr<CBaseControl> self(this);
    SendNotifyMessage(parent.get_raw(), this, 0);
    CEventControlParams params;
    m_changeEvent.Fire(self, params);
}

void CSlider::SetPos(int32_t position)
{
    if (ApplyPos(position))
        Notify();
}

void CSlider::SetThumbOffset(int32_t offset)
{
    if (ApplyThumbOffset(offset))
        Notify();
}

void CSlider::CreateButtons()
{
    m_buttons[0] = new CButton;
    m_buttons[1] = new CButton;
}

// Button 0 sits at the start and button 1 at the end, each centred across the slider. For a
// horizontal 200 by 20 slider with arrow length 16 and thickness 12, they are (0, 4, 16, 16) and
// (184, 4, 200, 16).
CSlider::CRect CSlider::ButtonRect(int index, int32_t width, int32_t height) const
{
    const int32_t a = m_arrowLength, t = m_arrowThickness;
    if (IsVertical()) {
        const int32_t x = (width - t) / 2, y = index == 0 ? 0 : height - a;
        return CRect(x, y, x + t, y + a);
    }
    const int32_t x = index == 0 ? 0 : width - a, y = (height - t) / 2;
    return CRect(x, y, x + a, y + t);
}

void CSlider::OnPreCreate()
{
    // ButtonRect reads these stored sizes, so they must be set before the loop; OnSize later
    // reuses them.
    m_arrowLength = Metric(METRIC_SLIDER_ARROW);
    m_arrowThickness = Metric(METRIC_SLIDER_ARROW_THICKNESS);
    static const char* const kTexts[2][2] = {{"<", ">"}, {"^", "u"}};
    const CRect& client = GetClientRect();
    for (int i = 0; i < 2; ++i) {
        // The slots stay null unless CreateButtons ran, and the slider then works without arrows.
        if (!m_buttons[i])
            continue;
        const CRect r = ButtonRect(i, client.GetWidth(), client.GetHeight());
        m_buttons[i]->Create(GetManager(), this, r.left, r.top, r.GetWidth(), r.GetHeight(),
                             kTexts[IsVertical() ? 1 : 0][i], kArrowButtonStyle, -1);
        // The second argument is 0 or 1 for the vertical pair and 2 or 3 for the horizontal pair.
        m_buttons[i]->SetFrameControl(CControlsDrawing::C_DFC_SCROLL, (IsVertical() ? 0 : 2) + i);
        // A click on an arrow focuses the slider, whose keys they are.
        m_buttons[i]->SetFocusToParent(true);
    }
}

void CSlider::OnSize(int32_t width, int32_t height)
{
    for (int i = 0; i < 2; ++i) {
        if (m_buttons[i])
            m_buttons[i]->MoveWindow(ButtonRect(i, width, height));
    }
}

// The thumb covers a half-open span: with an arrow of 16, an offset of 37 and a thumb of 20, it
// takes 53 to 72. Every other point counts as track.
int32_t CSlider::HitTestNonClient(int32_t x, int32_t y)
{
    const int32_t along = IsVertical() ? y : x;
    const int32_t across = IsVertical() ? x : y;
    const CRect& client = GetClientRect();
    const int32_t breadth = IsVertical() ? client.GetWidth() : client.GetHeight();
    const int32_t start = Metric(METRIC_SLIDER_ARROW) + m_thumbOffset;
    const bool onThumb =
        along >= start && along < start + Metric(METRIC_SLIDER_THUMB) && across >= 0 && across < breadth;
    return onThumb ? HT_SLIDER_THUMB : HT_SLIDER_TRACK;
}

// Arrow commands and the four keys are consumed here; the mouse and capture cases do their work
// and then go on to the base control.
bool CSlider::OnMessage(CControlMessage& message)
{
    CControlsManager* manager = GetManager();
    const int32_t along = IsVertical() ? message.y : message.x;
    switch (message.code) {
    case CM_COMMAND:
        // The null test matters for a slider without buttons, where a command with no control
        // would otherwise match the empty slot.
        if (message.control && message.control == m_buttons[0].get_raw()) {
            SetPos(m_position - m_lineStep);
            return true;
        }
        if (message.control && message.control == m_buttons[1].get_raw()) {
            SetPos(m_position + m_lineStep);
            return true;
        }
        break;
    case CM_LBUTTONDOWN:
        if (manager)
            manager->SetCapture(this, false);
        m_dragging = false;
        if (message.hit == HT_SLIDER_THUMB) {
            m_dragging = true;
            // Remembers where inside the thumb the mouse took hold, so the thumb does not jump. A
            // press at 60 with offset 37 and arrow 16 stores 7; moving to 70 gives 70 - 7 - 16 =
            // 47.
            m_grabOffset = along - m_thumbOffset - Metric(METRIC_SLIDER_ARROW);
        } else if (message.hit == HT_SLIDER_TRACK) {
            // The thumb jumps to centre on the mouse, then follows it.
            SetThumbOffset(along - Metric(METRIC_SLIDER_THUMB) / 2 - Metric(METRIC_SLIDER_ARROW));
            m_dragging = true;
            // Matches the jump above: a press at 100 with a thumb of 20 and an arrow of 16 sets
            // offset 74, and a move event at the same point gives 74 again.
            m_grabOffset = Metric(METRIC_SLIDER_THUMB) / 2;
        }
        break;
    case CM_MOUSEMOVE:
        // Both tests are needed: the capture may belong to another control, and holding it does
        // not by itself mean a drag.
        if (manager && manager->GetCapture() == this && m_dragging)
            SetThumbOffset(along - m_grabOffset - Metric(METRIC_SLIDER_ARROW));
        break;
    case CM_LBUTTONUP:
        // The drag flag is not cleared here but in the capture cases below.
        if (manager && manager->GetCapture() == this)
            manager->ReleaseCapture();
        break;
    case CM_CAPTURERELEASED:
    case CM_CAPTURECANCELLED:
        m_dragging = false; // a drag ends with the capture, however it went
        break;
    case CM_KEYDOWN:
        // While a control holds the capture, keys go to the base, so they cannot move the thumb
        // during a drag.
        if (manager && manager->GetCapture())
            break;
        switch (message.key) {
        case Key::Home:
            SetPos(m_minimum);
            return true;
        case Key::Left:
            SetPos(m_position - m_lineStep);
            return true;
        case Key::Right:
            SetPos(m_position + m_lineStep);
            return true;
        case Key::End:
            SetPos(m_maximum);
            return true;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return CBaseControl::OnMessage(message);
}

void CSlider::Draw(CDrawContext& context)
{
    // A hidden slider returns before the base draw as well.
    if (!(GetStyle() & CS_VISIBLE))
        return;
    CControlsManager* manager = GetManager();
    if (manager) {
        const CRect& client = GetClientRect();
        const int32_t W = client.GetWidth(), H = client.GetHeight();
        const int32_t arrow = Metric(METRIC_SLIDER_ARROW), thumb = Metric(METRIC_SLIDER_THUMB);
        // The same start as in HitTestNonClient, so the drawn thumb is the one the mouse can grab.
        const int32_t start = arrow + m_thumbOffset;
        CRect thumbRect;
        if (IsVertical()) {
            DrawSpriteScaledTinted(context, CAnimSprite::GetEmpty(), 0, float(arrow), float(W), float(H - 2 * arrow),
                                   kTrackColor);
            thumbRect = CRect(0, start, W, start + thumb);
        } else {
            DrawSpriteScaledTinted(context, CAnimSprite::GetEmpty(), float(arrow), 0, float(W - 2 * arrow), float(H),
                                   kTrackColor);
            thumbRect = CRect(start, 0, start + thumb, H);
        }
        // The track is flushed before the button is drawn, which keeps it beneath the thumb.
        context.FlushSprites();
        manager->GetDrawing()->DrawButton(context, thumbRect, false);
        context.FlushSprites();
    }
    CBaseControl::Draw(context);
}

} // namespace Engine::Controls
