// Two small display controls built from place objects: a progress bar that
// cuts its sprite at the filled width, and the screen fade that lays a
// translucent black quad over the whole desktop.
#pragma once

#include "engine/controls/BaseControl.h"

namespace Engine::Controls {

class CProgressBar : public CBaseControl
{
public:
    ~CProgressBar() override;

    // The first frame up to the filled width; a second frame, when the
    // sprite has one, for the rest.
    void Draw(CDrawContext& context) override;

    // The filled pixels of a bar the width given; the whole width for an
    // empty range.
    int32_t GetFilledWidth(int32_t width) const;

    void SetRange(int32_t minimum, int32_t maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    int32_t GetMin() const { return m_minimum; }
    int32_t GetMax() const { return m_maximum; }
    void SetValue(int32_t value) { m_value = value; }
    int32_t GetValue() const { return m_value; }

private:
    int32_t m_minimum = 0;
    int32_t m_maximum = 100;
    int32_t m_value = 0;
};

class CScreenFadeControl : public CBaseControl
{
public:
    ~CScreenFadeControl() override;

    // "fade_amount", "fade_duration", "fade_in_alpha", "fade_out_alpha",
    // each when present; the base control's properties are not read.
    void ReadPlaceProperties() override;
    // Takes the pending request, then moves the amount by step / duration.
    void Update(double time, double step) override;
    void Draw(CDrawContext& context) override;
    // The interpolation factor of an amount; derived classes may ease it.
    virtual float GetFadeAlpha(float amount) { return amount; }

    // Requests the next update carries out; a later request replaces an
    // earlier one that is still pending.
    void RequestFadeIn() { m_request = 1; }
    void RequestFadeOut() { m_request = 2; }
    void StopFade() { m_request = 3; }
    int32_t GetPendingRequest() const { return m_request; }

    bool IsRunning() const { return m_running; }
    double GetFadeAmount() const { return m_amount; }
    void SetFadeAmount(double amount) { m_amount = amount; }
    float GetFadeDuration() const { return m_duration; }
    void SetFadeDuration(float seconds) { m_duration = seconds; }
    float GetFadeInAlpha() const { return m_inAlpha; }
    float GetFadeOutAlpha() const { return m_outAlpha; }
    void SetFadeAlphas(float fadeIn, float fadeOut)
    {
        m_inAlpha = fadeIn;
        m_outAlpha = fadeOut;
    }
    // Fired with the control when a fade ends.
    CControlEvent& GetFinishedEvent() { return m_finished; }

private:
    double m_amount = 0.0;
    float m_duration = 0.5f;
    float m_outAlpha = 1.0f;
    float m_inAlpha = 0.0f;
    bool m_rising = false;
    int32_t m_request = 0;
    bool m_running = false;
    CControlEvent m_finished;
};

} // namespace Engine::Controls
