#include "game/app/LoadingScreen.h"

#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Graphics.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

using Engine::Graphics::CAnimSprite;

// An untextured rectangle; colours are 0xAABBGGRR.
void FillRect(float x, float y, float width, float height, uint32_t color)
{
    const CAnimSprite& empty = CAnimSprite::GetEmpty();
    Engine::Graphics::CSpriteDrawState r = empty.drawState;
    r.x = x, r.y = y;
    r.sourceX = r.sourceY = 0;
    r.sourceWidth = width, r.sourceHeight = height;
    r.SetColor(color);
    empty.DrawRecord(r);
}

constexpr float kBarX = 200, kBarY = 540, kBarWidth = 400, kBarHeight = 14;

} // namespace

void CLoadingScreen::Clear() const
{
    m_pGraphics->SetClearColor(0.0f, 0.0f, 0.0f);
    m_pGraphics->gClear(Engine::Graphics::Clear_Color);
}

void CLoadingScreen::DrawProgress(float fraction) const
{
    if (!m_pGraphics)
        return;
    Clear();
    m_pGraphics->Enable(Engine::Graphics::Switch_AlphaBlend);
    FillRect(kBarX - 2, kBarY - 2, kBarWidth + 4, kBarHeight + 4, 0xFF2A3A4Au);
    FillRect(kBarX, kBarY, kBarWidth * std::clamp(fraction, 0.0f, 1.0f), kBarHeight, 0xFF4AB8E8u);
}

void CLoadingScreen::DrawWaiting(double seconds) const
{
    if (!m_pGraphics)
        return;
    Clear();
    // A small square walking round a circle, 1.5 turns a second.
    const double angle = seconds * 1.5 * 2.0 * 3.14159265358979;
    const float x = 760.0f + 16.0f * float(std::cos(angle));
    const float y = 560.0f + 16.0f * float(std::sin(angle));
    FillRect(x - 4, y - 4, 8, 8, 0xFF4AB8E8u);
}

} // namespace Game
