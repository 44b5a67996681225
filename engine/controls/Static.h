// A label or picture: the place object's sprite (optionally at a chosen
// frame) with the control's text laid out over it. It takes no input and
// refuses the keyboard focus.
#pragma once

#include "engine/controls/BaseControl.h"

namespace Engine::Controls {

// Static style bits, in the low bits of the style word.
constexpr uint32_t SS_TOP = 0x1;
constexpr uint32_t SS_BOTTOM = 0x2;
constexpr uint32_t SS_LEFT = 0x4;
constexpr uint32_t SS_RIGHT = 0x8;
constexpr uint32_t SS_WORDWRAP = 0x10;
constexpr uint32_t SS_MIDDLE = 0x20;

class CStatic : public CBaseControl
{
public:
    ~CStatic() override;

    void ReadPlaceProperties() override;
    // Children are not drawn: a static is a leaf.
    void Draw(CDrawContext& context) override;
    bool OnMessage(CControlMessage& message) override;

    // The text renderer's layout flags for the style bits.
    int GetLayoutFlags() const;

    uint32_t GetTextColor() const { return m_textColor; }
    void SetTextColor(uint32_t color) { m_textColor = color; }
    // Negative: the sprite keeps the frame its animation gives it.
    int32_t GetSpriteFrame() const { return m_spriteFrame; }
    void SetSpriteFrame(int32_t frame) { m_spriteFrame = frame; }

private:
    uint32_t m_textColor = 0xff000000;
    int32_t m_spriteFrame = -1;
};

} // namespace Engine::Controls
