// The game's button: its place object's sprite alone, with four frames for
// normal, hover, pressed and disabled (a check box shows frame 0 only while
// checked), and the interface sounds on hover and press.
#pragma once

#include "engine/controls/Button.h"

namespace Game {

class CPuzzleButton : public Engine::Controls::CButton
{
public:
    bool OnMouseEnter() override;
    // Keeps the pressed look while a held button is left: the game's
    // buttons stay pressed until released.
    bool OnMouseLeave() override { return false; }
    bool OnLButtonDown(CPoint point, int32_t flags, int32_t hit) override;
    void Draw(Engine::Controls::CDrawContext& context) override;

    // The frame Draw shows for the current state and a sprite of that many
    // frames; -1 when nothing is drawn.
    int GetFrameToDraw(int frameCount) const;

private:
    bool IgnoresGameInput() const { return IsInputLocked() || !IsVisible(false); }
};

} // namespace Game
