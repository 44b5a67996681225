#include "game/dialogs/PuzzleDlg.h"

#include "engine/controls/DrawContext.h"
#include "engine/controls/PlaceObjectSeam.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/reflection/Color.h"
#include "engine/resources/PlaceObject.h"

namespace Game {

using FadeCurve = Engine::KeyFramer::COneTimeEasyCurve<float>;

CPuzzleDlg::~CPuzzleDlg()
{
    m_pFadeCurve = nullptr;
}

void CPuzzleDlg::StartFadeIn()
{
    m_bFadedOut = false;
    m_fAlpha = 0.0f;
    LockInput();
    m_bFadeInRequested = true;
}

void CPuzzleDlg::StartFadeOut()
{
    m_bFadedIn = false;
    LockInput();
    m_bFadeOutRequested = true;
}

void CPuzzleDlg::Update(double time, double step)
{
    if (!m_pFadeCurve && m_bFadeInRequested)
        m_pFadeCurve = new FadeCurve(nullptr, time, kFadeSeconds, 0.0f, 1.0f, 0.0, 1.0);
    if (!m_pFadeCurve && m_bFadeOutRequested)
        m_pFadeCurve = new FadeCurve(nullptr, time, kFadeSeconds, m_fAlpha, 0.0f, 1.0, 0.0);
    // The finished test reads the time the previous update set, so a fade
    // ends one step after its curve passed the end, at its exact end value.
    if (m_pFadeCurve && m_pFadeCurve->IsFinished()) {
        if (m_bFadeOutRequested)
            m_bFadedOut = true;
        if (m_bFadeInRequested)
            m_bFadedIn = true;
        m_bFadeInRequested = m_bFadeOutRequested = false;
        m_pFadeCurve = nullptr;
        UnlockInput();
    }
    if (m_pFadeCurve) {
        m_pFadeCurve->SetTime(time, step);
        m_fAlpha = m_pFadeCurve->GetValue();
    }
}

void CPuzzleDlg::Draw(Engine::Controls::CDrawContext& context)
{
    Engine::Graphics::PlaceFile::CPlaceObject* place = GetPlaceObject();
    if (place && Engine::Controls::Detail::GetPlaceSprite(*place)) {
        context.EnableFeature(Engine::Graphics::Switch_AlphaBlend);
        place->SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, m_fAlpha).GetPacked());
        // Drawn where the engine dialog draws its picture (the context's
        // origin is the client area), also while the object is hidden.
        Engine::Controls::DrawPlaceObjectAt(place, context, float(-GetClientOrigin().x), float(-GetClientOrigin().y),
                                            true, 1.0f);
        context.FlushSprites();
    }
    Engine::Controls::CBaseControl::Draw(context);
}

} // namespace Game
