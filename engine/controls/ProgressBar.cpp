/*
 * Draws a bar split at a filled width, and a black quad whose opacity moves over time. The bar
 * turns its value into a pixel width, limits it to the client area and cuts the sprite there, with
 * the base control drawn last. The fade works in two stages: request methods only store a number,
 * and the next Update consumes it and moves the amount. Draw then turns the amount into an alpha
 * and covers the desktop. The two controls share no state.
 */
#include "engine/controls/ProgressBar.h"

#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/controls/PlaceObjectSeam.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/reflection/Color.h"

namespace Engine::Controls {

namespace {

constexpr int kSectionFlags = Graphics::SPRITE_WRAP_X | Graphics::SPRITE_WRAP_Y;
// Below this alpha the fade quad is skipped altogether.
constexpr float kVisibleAlpha = 0.001f;

} // namespace

// --- progress bar ----------------------------------------------------------------------------

CProgressBar::~CProgressBar() = default;

// Scales the value linearly and truncates: 50 in 0..100 at width 200 gives 100. The result is not
// limited to the width, so callers that need a pixel count inside the bar must clamp it as Draw
// does.
int32_t CProgressBar::GetFilledWidth(int32_t width) const
{
    if (m_maximum == m_minimum || width == 0)
        return width;
    // The 64-bit terms keep both the range and the product from overflowing when the limits lie
    // far apart.
    return int32_t((int64_t(m_value) - m_minimum) * width / (int64_t(m_maximum) - m_minimum));
}

void CProgressBar::Draw(CDrawContext& context)
{
    const CRect& client = GetClientRect();
    const int32_t W = client.GetWidth(), H = client.GetHeight();
    // A value outside the range must not ask for a negative section.
    int32_t filled = GetFilledWidth(W);
    // With a range of 0..100 and a width of 200, a value of 150 asks for 300 pixels and is cut to
    // 200.
    filled = filled < 0 ? 0 : filled > W ? W : filled;
    Graphics::PlaceFile::CPlaceObject* place = GetPlaceObject();
    if (Graphics::CAnimSprite* sprite = place ? Detail::GetPlaceSprite(*place) : nullptr) {
        // Only one or two frames are handled; with another count the sprite is not drawn, and the
        // base draw still runs.
        const int frames = sprite->GetFrameCount();
        if (frames == 2) {
            sprite->SetFrame(0);
            DrawSpriteSection(context, *sprite, filled, H, kSectionFlags);
            context.FlushSprites();
            // Both parts use the same sprite instance, so the frame is switched between the draws.
            // The second part starts at the filled width and takes the remaining W - filled
            // pixels, so the parts meet without overlap.
            sprite->SetFrame(1);
            DrawSpriteSection(context, *sprite, float(filled), 0, W - filled, H, kSectionFlags);
            context.FlushSprites();
        } else if (frames == 1) {
            sprite->SetFrame(0);
            DrawSpriteSection(context, *sprite, filled, H, Graphics::SPRITE_BLEND_ALPHA);
            context.FlushSprites();
        }
    }
    CBaseControl::Draw(context);
}

// --- screen fade -----------------------------------------------------------------------------

CScreenFadeControl::~CScreenFadeControl() = default;

void CScreenFadeControl::ReadPlaceProperties()
{
    Graphics::PlaceFile::CPlaceObject* place = GetPlaceObject();
    if (!place)
        return;
    // One local serves all four reads, and it is copied only after a successful find, so an absent
    // property keeps the member's current value.
    float value = 0;
    if (Detail::FindPlaceFloat(*place, "fade_amount", value))
        m_amount = value;
    if (Detail::FindPlaceFloat(*place, "fade_duration", value))
        m_duration = value;
    if (Detail::FindPlaceFloat(*place, "fade_in_alpha", value))
        m_inAlpha = value;
    if (Detail::FindPlaceFloat(*place, "fade_out_alpha", value))
        m_outAlpha = value;
}

void CScreenFadeControl::Update(double, double step)
{
    // Request 1 (fade in) lowers the amount towards 0 and request 2 (fade out) raises it towards
    // 1. With the default alphas, amount 0 is clear and 1 is black. A stop leaves the amount where
    // it is and fires no event.
    switch (m_request) {
    case 1:
        m_running = true;
        m_rising = false;
        break;
    case 2:
        m_running = true;
        m_rising = true;
        break;
    case 3:
        m_running = false;
        break;
    default:
        break;
    }
    // Cleared before the finished event can fire, so a request made by a handler survives until
    // the next update.
    m_request = 0;
    if (!m_running)
        return;
    const double change = step / double(m_duration);
    bool finished = false;
    if (m_rising) {
        m_amount += change;
        // The test is strict: with a step of 0.125 and a duration of 0.5 the amount grows by 0.25,
        // reaches exactly 1.0 on the fourth update from 0 and finishes on the fifth.
        if (m_amount > 1.0) {
            m_amount = 1.0;
            finished = true;
        }
    } else {
        m_amount -= change;
        if (m_amount < 0.0) {
            m_amount = 0.0;
            finished = true;
        }
    }
    if (finished) {
        // The running flag drops before the event, so handlers already see the fade as ended. The
        // local reference keeps the control alive if a handler releases the last other one.
        m_running = false;
        const ref_ptr<CBaseControl> self(this);
        CEventControlParams params;
        m_finished.Fire(self, params);
    }
}

void CScreenFadeControl::Draw(CDrawContext& context)
{
    const float t = GetFadeAlpha(float(m_amount));
    // Amount 0 gives the fade-in alpha and 1 the fade-out alpha; with alphas 0.2 and 0.8, a factor
    // of 0.5 gives 0.5.
    const float alpha = m_inAlpha + t * (m_outAlpha - m_inAlpha);
    CControlsManager* manager = GetManager();
    if (alpha >= kVisibleAlpha && manager && manager->GetDesktop()) {
        // The desktop's screen rectangle, in this control's client
        // coordinates, where the context's origin stands.
        CRect screen = manager->GetDesktop()->GetScreenRect();
        const CPoint origin = GetScreenRect().GetTopLeft() + GetClientOrigin();
        // If the client area starts at (100, 50) on screen and the desktop at (0, 0), the quad
        // starts at (-100, -50), which puts it back on the desktop's corner.
        screen.Offset(CPoint(-origin.x, -origin.y));
        context.EnableFeature(Graphics::Switch_AlphaBlend);
        context.SetBlendFunc(Graphics::Blend_SrcAlpha, Graphics::Blend_InvSrcAlpha);
        DrawSpriteScaledTinted(context, CAnimSprite::GetEmpty(), float(screen.left), float(screen.top),
                               float(screen.GetWidth()), float(screen.GetHeight()), CColor(0, 0, 0, alpha).GetPacked());
        context.FlushSprites();
    }
    CBaseControl::Draw(context);
}

} // namespace Engine::Controls
