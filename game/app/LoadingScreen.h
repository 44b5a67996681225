// What the loading passes draw: on the first pass after the splash a
// progress bar, on every later pass a waiting sign on black. Until the
// loading document can be read it draws both with plain rectangles.
#pragma once

namespace Engine::Graphics {
class CGraphics;
}

namespace Game {

class CLoadingScreen
{
public:
    explicit CLoadingScreen(Engine::Graphics::CGraphics* graphics) : m_pGraphics(graphics) {}

    // fraction: items done / items in total, 0..1.
    void DrawProgress(float fraction) const;
    // seconds: the application stopwatch, which turns the sign.
    void DrawWaiting(double seconds) const;

private:
    void Clear() const;

    Engine::Graphics::CGraphics* m_pGraphics;
};

} // namespace Game
