// The base of the game's dialogs: a dialog whose background sprite fades in
// and out over half a second, with the dialog's input locked meanwhile. The
// owning screen starts the fades, watches them end and closes the dialog;
// the base never hides or closes it.
#pragma once

#include "engine/controls/Dialog.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/OneTimeEasyCurve.h"

namespace Game {

class CPuzzleDlg : public Engine::Controls::CDialog
{
public:
    static constexpr double kFadeSeconds = 0.5;

    ~CPuzzleDlg() override;

    void Update(double time, double step) override;
    void Draw(Engine::Controls::CDrawContext& context) override;

    // The background vanishes at once; the fade itself starts at the next
    // update.
    void StartFadeIn();
    // From the current opacity to 0, starting at the next update; a fade
    // that is running carries on and ends both requests.
    void StartFadeOut();
    bool IsFadedIn() const { return m_bFadedIn; }
    bool IsFadedOut() const { return m_bFadedOut; }
    bool IsFadingOut() const { return m_bFadeOutRequested; }
    float GetAlpha() const { return m_fAlpha; }

private:
    float m_fAlpha = 1.0f;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>> m_pFadeCurve;
    bool m_bFadeInRequested = false;
    bool m_bFadeOutRequested = false;
    bool m_bFadedOut = false;
    bool m_bFadedIn = false;
};

// The command handling most game dialogs share: the id of the control that
// sent the command becomes the dialog's command id, which the owning screen
// polls and sets back to 0.
template <class Base> class CPuzzleCommandDlg : public Base
{
public:
    bool OnCommand(int32_t id, int32_t /*notification*/) override
    {
        m_nCommand = id;
        return true;
    }
    int32_t GetCommand() const { return m_nCommand; }
    void SetCommand(int32_t id) { m_nCommand = id; }
    void ClearCommand() { m_nCommand = 0; }

private:
    int32_t m_nCommand = 0;
};

} // namespace Game
