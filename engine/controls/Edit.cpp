/*
 * Edits a single line of text by turning mouse and key messages into caret and selection changes.
 * OnMessage passes key presses and typed characters to HandleKey, and mouse positions to IndexAt,
 * which finds the text index under them. An edit copies the text, changes the copy and stores it
 * back; storing resets caret and selection, so the new caret is worked out before and set after.
 * Caret and selection ends count UTF-16 units, the start is never above the end, and equal ends
 * mean no selection.
 */
#include "engine/controls/Edit.h"

#include "engine/controls/Clipboard.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/platform/Keys.h"

#include <algorithm>

namespace Engine::Controls {

namespace {

namespace Key = Platform::Key;
constexpr int32_t kTextCursor = 2;

} // namespace

CEditBase::~CEditBase() = default;

CEdit::~CEdit() = default;

std::u16string CEdit::Text()
{
    const CWString& text = GetTextW();
    return std::u16string(text.c_str(), size_t(text.GetLength()));
}

void CEdit::StoreText(const std::u16string& text)
{
    // Only a pointer is passed, so the text ends at its first zero unit. A 0 from FilterChar
    // therefore has to be dropped by the callers, not inserted.
    SetTextW(text.c_str());
}

bool CEdit::HoldsCapture() const
{
    return GetManager() && GetManager()->GetCapture() == this;
}

// Typed and pasted characters both pass through here. HandleKey has already turned away codes
// below 32, so the first test matters for a paste, where it drops line breaks and tabs.
char16_t CEdit::FilterChar(char16_t character)
{
    if (!TakesCharacter(character))
        return 0;
    // Without a font there is nothing to look glyphs up in, and the character is kept.
    const Graphics::CFont* font = GetFont();
    if (font && !font->FindGlyph(character))
        return 0;
    return character;
}

void CEdit::UpdateCaretRect(int32_t position)
{
    const Graphics::CFont* font = GetFont();
    if (!font)
        return;
    // The width of the text before position gives x. The small addition keeps a float sum just
    // short of a whole number from losing a unit: 11.99995 becomes 12, not 11.
    const int32_t x = int32_t(font->GetTextWidthW(GetTextW().c_str(), 0, position, 1.0f) + 0.0001f);
    // Centres the line: a client height of 20 and a font height of 14 give top 3 and a caret from
    // 3 to 17.
    const int32_t top = (GetClientRect().GetHeight() - font->GetHeight()) / 2;
    SetCaretRect(CRect(x, top, x + 1, top + font->GetHeight()));
}

void CEdit::Clear()
{
    StoreText(std::u16string());
    m_caret = 0;
    ClearSelection();
}

bool CEdit::OnTextChanged()
{
    // The old indexes may lie beyond the end of the new text, so they must not outlive it.
    ClearSelection();
    m_caret = GetTextW().GetLength();
    UpdateCaretRect(m_caret);
    return true;
}

// The result tells Backspace and Delete whether they still have a single character to remove. With
// 2 to 4 selected in "abcdef" it leaves "abef" and the caret at 2.
bool CEdit::DeleteSelection()
{
    if (!HasSelection())
        return false;
    std::u16string text = Text();
    // Copied first, because StoreText clears the selection through OnTextChanged.
    const int32_t start = m_selectionStart;
    text.erase(size_t(start), size_t(m_selectionEnd - start));
    StoreText(text);
    m_caret = start;
    ClearSelection();
    UpdateCaretRect(m_caret);
    return true;
}

bool CEdit::HandleKey(char16_t character, int32_t key, int32_t flags)
{
    if (GetManager())
        GetManager()->RestartCaret();
    if (character < 32) {
        // CM_CHAR passes -1 as the key, so a control character that arrives as typed text ends
        // here unhandled.
        if (key < Key::Backspace || key > Key::Delete)
            return false;
        const int32_t length = GetTextW().GetLength();
        const bool shift = (flags & MOD_SHIFT) != 0;
        switch (key) {
        case Key::Backspace:
            if (!DeleteSelection() && m_caret > 0) {
                // Kept in a local, since StoreText moves m_caret to the end. With "abc" and the
                // caret at 2, the b goes and the caret lands at 1.
                const int32_t caret = m_caret - 1;
                std::u16string text = Text();
                text.erase(size_t(caret), 1);
                StoreText(text);
                m_caret = caret;
                UpdateCaretRect(m_caret);
            }
            ClearSelection();
            return true;
        case Key::Home:
        case Key::End: {
            const int32_t target = key == Key::Home ? 0 : length;
            if (m_caret != target) {
                m_caret = target;
                UpdateCaretRect(m_caret);
            }
            // Home and End drop the selection with or without Shift.
            ClearSelection();
            return true;
        }
        case Key::Left: {
            if (m_caret <= 0)
                return true;
            const int32_t moved = m_caret - 1;
            // The caret sits at one end of a selection and Shift moves that end. From caret 3,
            // Shift+Left selects 2 to 3, a second one selects 1 to 3, and Shift+Right then shrinks
            // it to 2 to 3.
            if (!shift) {
                ClearSelection();
            } else if (!HasSelection()) {
                m_selectionStart = moved, m_selectionEnd = m_caret;
            } else if (m_caret == m_selectionEnd) {
                --m_selectionEnd;
            } else if (m_caret == m_selectionStart) {
                --m_selectionStart;
            } else {
                m_selectionStart = moved, m_selectionEnd = m_caret;
            }
            m_caret = moved;
            UpdateCaretRect(m_caret);
            return true;
        }
        case Key::Right: {
            if (m_caret >= length)
                return true;
            const int32_t moved = m_caret + 1;
            // The mirror of Left. With 2 to 3 selected and the caret at 2, Shift+Right brings both
            // ends to 3, which leaves no selection.
            if (!shift) {
                ClearSelection();
            } else if (!HasSelection()) {
                m_selectionStart = m_caret, m_selectionEnd = moved;
            } else if (m_caret == m_selectionStart) {
                ++m_selectionStart;
            } else if (m_caret == m_selectionEnd) {
                ++m_selectionEnd;
            } else {
                m_selectionStart = m_caret, m_selectionEnd = moved;
            }
            m_caret = moved;
            UpdateCaretRect(m_caret);
            return true;
        }
        case Key::Delete:
            if (!DeleteSelection() && m_caret < length) {
                const int32_t caret = m_caret;
                std::u16string text = Text();
                text.erase(size_t(caret), 1);
                StoreText(text);
                m_caret = caret;
                UpdateCaretRect(m_caret);
            }
            ClearSelection();
            return true;
        default:
            return false;
        }
    }
    // Goes before the length test, so that typing over part of a full field fits. It also leaves
    // m_caret at the place to insert.
    DeleteSelection();
    const char16_t filtered = FilterChar(character);
    if (filtered == 0)
        return true;
    std::u16string text = Text();
    // A limit of 0 takes no character at all. A refused character still counts as handled, so it
    // does not travel on to the base control.
    if (GetMaxLength() >= 0 && int32_t(text.size()) >= GetMaxLength()) {
        ClearSelection();
        return true;
    }
    const int32_t caret = m_caret + 1;
    text.insert(size_t(m_caret), 1, filtered);
    StoreText(text);
    m_caret = caret;
    UpdateCaretRect(m_caret);
    return true;
}

bool CEdit::OnCopy()
{
    if (GetManager()) {
        const std::u16string selected =
            Text().substr(size_t(m_selectionStart), size_t(m_selectionEnd - m_selectionStart));
        GetManager()->GetClipboard().SetText(CWString(selected.c_str()));
    }
    return true;
}

bool CEdit::OnCut()
{
    // The copy comes first, because DeleteSelection removes both the text and the range that
    // OnCopy reads.
    OnCopy();
    DeleteSelection();
    return true;
}

bool CEdit::OnPaste()
{
    const CWString pasted = GetManager() ? GetManager()->GetClipboard().GetText() : CWString();
    // The limit counts the text without the selection the paste replaces,
    // as typing over a selection does: a full field still takes a paste
    // over selected text.
    const int32_t insertAt = HasSelection() ? m_selectionStart : m_caret;
    DeleteSelection();
    std::u16string text = Text();
    std::u16string kept;
    for (int i = 0; i < pasted.GetLength(); ++i) {
        // Dropped characters do not use up the limit. With a limit of 5, the text "abc" and "xyz"
        // pasted at 1, only xy is kept: the text becomes "axybc" and the caret 3.
        if (GetMaxLength() >= 0 && int32_t(text.size() + kept.size()) >= GetMaxLength())
            break;
        if (const char16_t c = FilterChar(pasted.GetAt(i)))
            kept += c;
    }
    text.insert(size_t(insertAt), kept);
    StoreText(text);
    m_caret = insertAt + int32_t(kept.size());
    ClearSelection();
    UpdateCaretRect(m_caret);
    return true;
}

// Finds the gap between characters nearest to x by comparing with the middle of each one. For two
// characters 10 wide, 4 gives 0, 5 to 14 give 1, and 15 gives 2; a drag to the left of the text
// gives 0. The font is used without a test, so callers check for one first.
int32_t CEdit::IndexAt(int32_t x)
{
    const Graphics::CFont* font = GetFont();
    const CWString& text = GetTextW();
    int32_t width = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const int32_t advance = font->GetCharWidth(text.GetAt(i));
        if (x < width + advance / 2)
            return i;
        width += advance;
    }
    return text.GetLength();
}

bool CEdit::OnMessage(CControlMessage& message)
{
    if (IsDisabled() || IsInputLocked()) {
        // A selection drag still ends with its release.
        if (message.code == CM_LBUTTONUP && HoldsCapture())
            GetManager()->ReleaseCapture();
        return CBaseControl::OnMessage(message);
    }
    CControlsManager* manager = GetManager();
    const bool hasFont = GetFont() != nullptr;
    switch (message.code) {
    case CM_CREATE:
        m_caret = GetTextW().GetLength();
        UpdateCaretRect(m_caret);
        return true;
    case CM_LBUTTONDOWN:
        if (!hasFont)
            return true;
        // With both ends equal a plain click selects nothing. m_anchor stays behind as the fixed
        // end of a drag.
        m_caret = m_anchor = m_selectionStart = m_selectionEnd = IndexAt(message.x);
        UpdateCaretRect(m_caret);
        if (manager) {
            manager->RestartCaret();
            // The capture doubles as the mark of a running drag: CM_MOUSEMOVE extends the
            // selection only while it is held.
            manager->SetCapture(this, false);
        }
        return true;
    case CM_MOUSEMOVE:
        if (!hasFont)
            return true;
        if (HoldsCapture()) {
            const int32_t index = IndexAt(message.x);
            // A drag may run either way. Anchor 5 and index 2 select 2 to 5 with the caret at 2,
            // which is the end a later Shift+arrow moves.
            m_selectionStart = std::min(m_anchor, index);
            m_selectionEnd = std::max(m_anchor, index);
            m_caret = index;
            UpdateCaretRect(m_caret);
            // HoldsCapture is true only when there is a manager, so the pointer needs no test of
            // its own.
            manager->RestartCaret();
        }
        break;
    case CM_LBUTTONUP:
        if (HoldsCapture())
            manager->ReleaseCapture();
        break;
    case CM_KEYDOWN:
        // A character of 0 selects the key branch of HandleKey. Keys do not edit during a drag, so
        // the text under m_anchor does not shift.
        if (!HoldsCapture() && HandleKey(0, message.key, message.flags))
            return true;
        break;
    case CM_CHAR:
        if (!HoldsCapture() && HandleKey(message.character, -1, message.flags))
            return true;
        break;
    case CM_CAPTURERELEASED:
    case CM_CAPTURECANCELLED:
        // The selection outlives the drag. The anchor is read only under capture, and the next
        // press sets it again.
        m_anchor = 0;
        break;
    case CM_SETFOCUS:
        UpdateCaretRect(m_caret);
        break;
    case CM_SETCURSOR:
        if (manager)
            manager->SetCursorShape(kTextCursor);
        return true;
    default:
        break;
    }
    return CBaseControl::OnMessage(message);
}

void CEdit::Draw(CDrawContext& context)
{
    const CRect& client = GetClientRect();
    if (!GetPlaceObject()) {
        // Without a place object the edit paints its own opaque white background.
        DrawSpriteScaledTinted(context, CAnimSprite::GetEmpty(), 0, 0, float(client.GetWidth()),
                               float(client.GetHeight()), 0xffffffff);
        context.FlushSprites();
    }
    Graphics::CFont* font = GetFont();
    if (!font)
        return;
    const int32_t height = font->GetHeight();
    // The same centring as in UpdateCaretRect; change both together, or the caret leaves the text
    // line.
    const float y = float((client.GetHeight() - height) / 2);
    Graphics::CTextRenderer* text = context.GetTextRenderer();
    text->SetFont(font);
    text->SetCollect(false);
    context.EnableFeature(Graphics::Switch_AlphaBlend);
    if (HasSelection()) {
        const char16_t* chars = GetTextW().c_str();
        // Both edges are measured from the start of the text. The highlight is drawn before the
        // text, so the characters lie over it.
        const float x1 = font->GetTextWidthW(chars, 0, m_selectionStart, 1.0f);
        const float x2 = font->GetTextWidthW(chars, 0, m_selectionEnd, 1.0f);
        DrawSpriteScaledTinted(context, CAnimSprite::GetEmpty(), x1, y, x2 - x1, float(height), GetSelectionColor());
    }
    text->SetColor(GetTextColor());
    text->DrawText(0, y, GetTextUTF8().c_str());
    // Flushed before blending is switched off, so that the queued highlight is still drawn with
    // it.
    context.FlushSprites();
    context.DisableFeature(Graphics::Switch_AlphaBlend);
}

} // namespace Engine::Controls
