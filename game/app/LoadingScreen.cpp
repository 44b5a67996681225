/*
 * Draws the two loading pictures from pieces that the constructor looks up once in the loading
 * document. DrawProgress and DrawWaiting then work only from those stored pointers and keep no
 * progress of their own, so the caller passes the fraction or the time on each call. The pointers
 * are raw and nothing here holds the document, so its owner has to keep it alive as long as this
 * object.
 */
#include "game/app/LoadingScreen.h"

#include "engine/core/Exception.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Graphics.h"
#include "engine/resources/PlaceFile.h"

#include <algorithm>

namespace Game {

using namespace Engine::Graphics::PlaceFile;

CLoadingScreen::CLoadingScreen(Engine::Graphics::CGraphics* graphics, CPlaceFile& document)
    : m_pGraphics(graphics), m_pBackground(document.GetLayer("bg"))
{
    CPlaceLayer* bar = document.GetLayer("line_bg");
    // The bar is the layer's first object: a layer without one has no bar.
    if (bar->GetObjectCount() == 0)
        throw Engine::CException(
            Engine::FormatString("Can't find object '%s' in place layer '%s'", "#0", bar->GetName().c_str()));
    m_pBar = bar->GetObjectAt(0)->GetSpriteObject();
    m_pLine = document.GetLayer("line");
    m_pWaiting = document.GetLayer("line2")->GetObject("line2")->GetSpriteObject();
}

void CLoadingScreen::DrawProgress(float fraction) const
{
    m_pBackground->Draw(0.0f, 0.0f, 1.0f);
    if (m_pGraphics)
        m_pGraphics->Enable(Engine::Graphics::Switch_AlphaBlend);
    if (const Engine::Graphics::CAnimSprite* sprite = m_pBar->GetAnimSprite()) {
        // A frame 200 wide at fraction 0.25 is drawn 50 wide; a fraction of 1.3 is clamped and
        // gives the full 200.
        const float width = float(sprite->GetFrameWidth()) * std::clamp(fraction, 0.0f, 1.0f);
        sprite->Draw(m_pBar->GetPixelLeft(), m_pBar->GetPixelTop(), 0, 0, width, float(sprite->GetFrameHeight()));
    }
    m_pLine->Draw(0.0f, 0.0f, 1.0f);
}

void CLoadingScreen::DrawWaiting(double seconds) const
{
    if (m_pGraphics) {
        m_pGraphics->SetClearColor(0.0f, 0.0f, 0.0f);
        m_pGraphics->gClear(Engine::Graphics::Clear_Color);
    }
    // The frame comes from the total time, not from a step per call, so skipped draws don't slow
    // the turning.
    if (Engine::Graphics::CAnimSprite* sprite = m_pWaiting->GetAnimSprite())
        sprite->SetFrameByTime(float(seconds * 1.5), true);
    m_pWaiting->Draw(0.0f, 0.0f, true, 1.0f);
}

} // namespace Game
