// The board's tutorial hint: a speech bubble drawn from nine tiles that
// grows to fit its text and opens towards the larger part of the screen
// from the point it refers to. Child 1002 holds the text; child 1001 keeps
// its distance from the bubble's right and bottom edges.
#pragma once

#include "engine/reflection/Rect.h"
#include "game/dialogs/PuzzleDlg.h"

#include <vector>

namespace Engine {
class CLocaleManager;
namespace Graphics {
class CAnimSprite;
class CFont;
class CSprFile;
} // namespace Graphics
} // namespace Engine

namespace Game {

class CGameHintDlg : public CPuzzleCommandDlg<CPuzzleDlg>
{
public:
    static constexpr int32_t kTextId = 1002;
    static constexpr int32_t kCornerId = 1001;

    void OnInitDialog() override;
    void Draw(Engine::Controls::CDrawContext& context) override;

    // The nine tiles by name; a missing one throws the sprite file's error.
    void LoadTipSprites(Engine::Graphics::CSprFile* sprites);
    void SetTextFont(Engine::Graphics::CFont* font);
    // The locale string "HINT<number>"; a missing one throws the locale's
    // error.
    void SetHintText(const Engine::CLocaleManager& locale, int number);
    // Sizes the text control, the bubble and the corner control to the
    // text with its margins.
    void FitToText();
    // Next to the screen point, flipped to the left on the right half of
    // the screen and downwards on its upper half. Meant to run once.
    void PlaceAt(int32_t x, int32_t y);
    // Next to the points the hint refers to (the centres of its cells).
    void PlaceAt(const std::vector<Engine::Geometry::CPoint>& targets);

    bool IsFlippedX() const { return m_bFlipX; }
    bool IsFlippedY() const { return m_bFlipY; }

private:
    Engine::Graphics::CAnimSprite* m_pTipLeft = nullptr;
    Engine::Graphics::CAnimSprite* m_pTipRight = nullptr;
    Engine::Graphics::CAnimSprite* m_pTipLeftTop = nullptr;
    Engine::Graphics::CAnimSprite* m_pTipTop = nullptr;
    Engine::Graphics::CAnimSprite* m_pTipRightTop = nullptr;
    Engine::Graphics::CAnimSprite* m_pTipLeftBottom = nullptr;
    Engine::Graphics::CAnimSprite* m_pTipBottom = nullptr;
    Engine::Graphics::CAnimSprite* m_pTipRightBottom = nullptr;
    Engine::Graphics::CAnimSprite* m_pTipCenter = nullptr;
    Engine::Geometry::CRect m_rcOriginal;
    bool m_bFlipX = false;
    bool m_bFlipY = false;
};

} // namespace Game
