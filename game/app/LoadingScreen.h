// What the loading passes draw, from the loading document
// ("place/loading.place"): on the first pass after the splash the layer
// "bg", the bar "line_bg" cut to the fraction done and the layer "line"
// over it; on every later pass the turning "line2" on black.
#pragma once

#include "engine/core/RefPtr.h"

namespace Engine::Graphics {
class CGraphics;
namespace PlaceFile {
class CPlaceFile;
class CPlaceLayer;
class CPlaceSpriteObject;
} // namespace PlaceFile
} // namespace Engine::Graphics

namespace Game {

class CLoadingScreen
{
public:
    // Finds what it draws at once: throws the place file's CException for a
    // missing layer or object, or an object that is no sprite object.
    CLoadingScreen(Engine::Graphics::CGraphics* graphics, Engine::Graphics::PlaceFile::CPlaceFile& document);

    // fraction: items done / items in total, 0..1.
    void DrawProgress(float fraction) const;
    // seconds: the application stopwatch, which turns the sign.
    void DrawWaiting(double seconds) const;

private:
    Engine::Graphics::CGraphics* m_pGraphics;
    Engine::Graphics::PlaceFile::CPlaceLayer* m_pBackground;
    Engine::Graphics::PlaceFile::CPlaceSpriteObject* m_pBar;
    Engine::Graphics::PlaceFile::CPlaceLayer* m_pLine;
    Engine::Graphics::PlaceFile::CPlaceSpriteObject* m_pWaiting;
};

} // namespace Game
