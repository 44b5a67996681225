// A single-line text field: a caret, a selection made with the mouse or
// with Shift and the arrows, typing through a character filter with an
// optional length limit, Backspace and Delete, and copy, cut and paste
// through the manager's clipboard. Its text is the control's UTF-16 text.
#pragma once

#include "engine/controls/BaseControl.h"

#include <string>

namespace Engine::Controls {

// The edit's base: the length limit and the two colours.
class CEditBase : public CBaseControl
{
public:
    ~CEditBase() override;

    virtual uint32_t GetTextColor() { return 0xff000000; }
    virtual uint32_t GetSelectionColor() { return 0xffc56a31; }

    // Negative: unlimited.
    void SetMaxLength(int32_t length) { m_maxLength = length; }
    int32_t GetMaxLength() const { return m_maxLength; }

private:
    int32_t m_maxLength = -1;
};

class CEdit : public CEditBase
{
public:
    ~CEdit() override;

    bool OnCopy() override;
    bool OnPaste() override;
    bool OnCut() override;
    // A text set from outside: no selection, the caret at the end.
    bool OnTextChanged() override;
    void Draw(CDrawContext& context) override;
    bool OnMessage(CControlMessage& message) override;
    // The character to insert, or 0 to drop it: control characters and
    // characters the font has no glyph for are dropped.
    virtual char16_t FilterChar(char16_t character);
    // Whether an edit takes the character with any font: no control
    // character.
    static bool TakesCharacter(char16_t character) { return character >= 32; }

    // A character (c >= 32) or, for c < 32, a key scan code; flags bit 0x1
    // is Shift. True when handled.
    bool HandleKey(char16_t character, int32_t key, int32_t flags);
    bool DeleteSelection();
    void UpdateCaretRect(int32_t position);
    void Clear();

    int32_t GetCaret() const { return m_caret; }
    bool HasSelection() const { return m_selectionStart != m_selectionEnd; }
    int32_t GetSelectionStart() const { return m_selectionStart; }
    int32_t GetSelectionEnd() const { return m_selectionEnd; }

private:
    // Replaces the text; OnTextChanged moves the caret to the end, so the
    // caller sets caret and selection afterwards.
    void StoreText(const std::u16string& text);
    std::u16string Text();
    int32_t IndexAt(int32_t x);
    bool HoldsCapture() const;
    void ClearSelection() { m_selectionStart = m_selectionEnd = 0; }

    int32_t m_caret = 0;
    int32_t m_selectionStart = 0;
    int32_t m_selectionEnd = 0;
    int32_t m_anchor = 0;
};

} // namespace Engine::Controls
