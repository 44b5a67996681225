// The board's side of its tutorial hint bubble: the level screen's hint
// dialog implements it (built from the place layer "hint_dlg" through the
// controls builder); tests and tools use a recording one.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/reflection/Vector2.h"

#include <vector>

namespace Engine::Graphics {
class CFont;
}

namespace Game {

class IFieldSprites;

class IFieldHintDialog : public Engine::CReferenced
{
public:
    // The result the dialog takes when the player closes it with its button.
    static constexpr int kResultClosed = 1001;

    // The nine bubble tiles from the game sprite file.
    virtual void LoadTipSprites(IFieldSprites* gameSprites) = 0;
    // The font of its text child (may be null without graphics).
    virtual void SetTextFont(Engine::Graphics::CFont* font) = 0;
    virtual void SetHintText(const Engine::CString& text) = 0;
    virtual void FitToText() = 0;
    virtual void StartFadeIn() = 0;
    // Puts the bubble next to the screen points it refers to: the centre
    // of its cell or panel item, both cells of a swap. It leaves each of
    // them in sight.
    virtual void PlaceAt(const std::vector<Engine::Geometry::CVector2>& targets) = 0;
    virtual int GetResult() const = 0;
    virtual void Close() = 0;
};

// One hint record; copying copies the reference to its dialog.
struct CHintState
{
    Engine::ref_ptr<IFieldHintDialog> dialog;
    bool shown = false;
    bool repeated = false;
    double time = 0.0;

    // After a won sub-level: a repeating hint counts as shown, and a hint
    // that was seen starts its wait again.
    void Commit()
    {
        if (repeated || shown)
            time = 0.0;
        if (repeated)
            shown = repeated;
    }
};

// A hint's number names its text (HINT<n> in the locale) and its record in
// the player's profile; these two the board's turn opens with dialogs of
// its own (m_matchHintDialog, m_removalHintDialog).
constexpr int kMatchHint = 1; // at the first rest: a swap that makes a row
constexpr int kRemovalHint = 2; // after the first wave that emptied a cell
constexpr int kHintCount = 32;

} // namespace Game
