// The level screen's short message: the dialog's own picture pops in
// (0.5 s), holds and pops out (by 1.9 s) on a clock that starts at the
// dialog's first update. No fade and no commands: the level screen closes it.
#pragma once

#include "engine/controls/Dialog.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/EndlessTimeSpan.h"
#include "engine/scene/OneTimeCurveList.h"
#include "engine/scene/OneTimeEasyCurve.h"

namespace Game {

class CPuzzleMessageDlg : public Engine::Controls::CDialog
{
public:
    using Curve = Engine::KeyFramer::COneTimeEasyCurve<float>;
    using CurveList = Engine::KeyFramer::COneTimeCurveList<float>;
    using Clock = Engine::KeyFramer::CEndlessTimeSpan;

    ~CPuzzleMessageDlg() override;

    void Update(double time, double step) override;
    void Draw(Engine::Controls::CDrawContext& context) override;

    float GetAlpha() const { return m_fAlpha; }
    float GetScale() const { return m_fScale; }

private:
    Engine::ref_ptr<Curve> m_pAlphaInCurve;
    Engine::ref_ptr<Curve> m_pScaleInCurve;
    Engine::ref_ptr<Curve> m_pAlphaOutCurve;
    Engine::ref_ptr<Curve> m_pScaleOutCurve;
    Engine::ref_ptr<CurveList> m_pAlphaList;
    Engine::ref_ptr<CurveList> m_pScaleList;
    Engine::ref_ptr<Clock> m_pMessageTime;
    float m_fAlpha = 0.0f;
    float m_fScale = 0.0f;
};

} // namespace Game
