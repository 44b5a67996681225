/*
 * Runs the main menu screen: an intro of timed curves, a main dialog with the dialogs opened from
 * it, and an exit that ends in a play or quit result. Load has to come before the first full
 * Update, which sees to the music, builds the effects and the main dialog and starts the intro.
 * Later updates set the root clock, wait for an open dialog to fade out and then act on the main
 * dialog's command. m_nPending carries the choice between updates: an open dialog, or an exit that
 * plays on a new m_pAnimClock and then becomes m_nResult. Draw reads the curves and never advances
 * the clocks, and DescribeState reports the same state as text for the autotest.
 */
#include "game/screens/PartMainMenu.h"

#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/StdGamePlayerProfiles.h"
#include "engine/core/Stopwatch.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/FillCounter.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/particles/LumoFileManager.h"
#include "engine/reflection/Color.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/SprFile.h"
#include "engine/resources/SprFileLocalManager.h"
#include "engine/sound/Buffer.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SampleLocalManager.h"
#include "engine/sound/SoundManager.h"
#include "game/app/AutotestPlayer.h"
#include "game/app/GameApplication.h"
#include "game/app/LumoEffects.h"
#include "game/app/PlayerProfile.h"
#include "game/dialogs/MainMenuDialogs.h"
#include "game/dialogs/PlayersDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Game {

namespace {

using Engine::ref_ptr;
using Engine::Controls::CBaseControl;
using Engine::Graphics::CAnimSprite;
using Engine::Graphics::PlaceFile::CPlaceLayer;
using Engine::Graphics::PlaceFile::CPlaceObject;
using Engine::Graphics::PlaceFile::CPlaceSpriteObject;

constexpr const char* kMusic = "ogg/music/menu.ogg";
// Nominal times of the intro are played at this pace.
constexpr double kTimeScale = 0.8;
// bg2 is drawn for 1024x768 and shown at 800x600.
constexpr float kScreenScale = 0.78125f;
// The scale of bg2 at which its temple region fills the screen.
constexpr float kValleyScale = 3.379538f;
// The zoom curve runs from this value down to 1, and GetSceneScale takes the inverse, so the scene
// grows from about 0.348 to full size.
constexpr float kZoomStart = 2.8726072f;

// Stretches the shared empty sprite into a coloured rectangle. The draw state is copied first, so
// the shared sprite keeps its own position, size and colour.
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

// The statics and edits: the controls whose text the player reads.
bool IsTextControl(CBaseControl& control)
{
    // Judged by the text alone: any control with a non-empty text passes, whatever its type, and
    // an edit that is still empty does not.
    return control.GetTextUTF8().GetLength() > 0;
}

} // namespace

CPartMainMenu::CPartMainMenu(bool returning, bool fromSplash) : m_bReturning(returning), m_bFromSplash(fromSplash) {}

// Dialogs go first, while the fonts, sprites and effects of the screen still exist. Each one needs
// Close as well as the release of the reference.
CPartMainMenu::~CPartMainMenu()
{
    auto close = [](auto& dialog) {
        if (dialog) {
            dialog->Close();
            dialog = nullptr;
        }
    };
    close(m_pContinueDlg);
    close(m_pMainDlg);
    close(m_pRulesDlg);
    close(m_pPlayersDlg);
    close(m_pOptionsDlg);
    close(m_pNameDlg);
    // Only a second reference to one of the dialogs closed above, so it is released without
    // another Close.
    m_pActiveDlg = nullptr;
    m_pSprFile = nullptr;
    m_pPlaceFile = nullptr;
    m_pSprManager = nullptr;
    m_pPlaceManager = nullptr;
    m_pMainFont = nullptr;
    m_pPlayerFont = nullptr;
    m_pRulesFont = nullptr;
    m_pTitleFont = nullptr;
    // The curves hold their clocks: they go first.
    m_pBackgroundAlphaCurve = nullptr;
    m_pZoomCurve = nullptr;
    m_pHoleZoomCurve = nullptr;
    m_pHoleLiftCurve = nullptr;
    m_pDoorCurve = nullptr;
    m_pTextAlphaCurve = nullptr;
    m_pLogoDropCurve = nullptr;
    m_pAnimClock = nullptr;
    m_pRootClock = nullptr;
    m_pFireEffects = nullptr;
    m_pHoleEffects = nullptr;
    m_pBackEffects = nullptr;
    m_pFrontEffects = nullptr;
    m_pMusic = nullptr;
    m_pSampleManager = nullptr;
}

// --- loading -------------------------------------------------------------------------------------

void CPartMainMenu::Load(CGameApplication& application)
{
    application.ReportResources();
    m_pApplication = &application;
    m_pSettings = &application.GetSettings();
    Engine::Graphics::CGraphics* graphics = application.GetGraphics();
    m_pPlaceManager = new Engine::Graphics::CPlaceFileLocalManager(graphics);
    m_pPlaceFile = m_pPlaceManager->LoadPlaceFile("place/mainmenu.place");
    m_pSprManager = new Engine::Graphics::CSprFileLocalManager(graphics);
    m_pSprFile = m_pSprManager->LoadSprFileDelayed("spr/mainmenu.spr");
    Engine::CLocaleManager& locale = application.GetLocaleManager();
    // Font ids pass through the locale manager, which picks the font to create for each. The fonts
    // are created from m_pSprFile, so the sprite file has to be loaded before this runs.
    auto font = [&](const char* id) { return graphics->CreateFont(m_pSprFile.get_raw(), locale.FindFont(id)); };
    m_pMainFont = font("menu_main_font");
    m_pPlayerFont = font("menu_player_font");
    m_pRulesFont = font("menu_rules_font");
    m_pTitleFont = font("menu_title_font");
    m_pSampleManager = new Engine::Sound::CSampleLocalManager(&Engine::Sound::CSoundManager::GetInstance());
}

// --- the intro timeline --------------------------------------------------------------------------

CPartMainMenu::CCurve* CPartMainMenu::NewCurve(const ref_ptr<CClock>& clock, double offset, double duration, float from,
                                               float to, double easeIn, double easeOut) const
{
    // The clock chosen here decides who waits for the curve. Curves on m_pAnimClock hold back the
    // end of the intro or the exit, while the dimming curves around dialogs go on m_pRootClock and
    // hold back neither.
    return new CCurve(CCurve::Ptr(clock.get_raw()), offset, duration, from, to, easeIn, easeOut);
}

float CPartMainMenu::Setting(const char* name) const
{
    return m_pSettings->GetFloatSetting(name);
}

// Builds the whole intro at once, as curves with fixed offsets on one clock. Settings are passed
// in rather than taken from the application, so the timeline can also run with AdvanceIntro alone,
// without Load.
void CPartMainMenu::StartIntro(double time, double step, const CGameSettings& settings)
{
    m_pSettings = &settings;
    m_pRootClock = new CClock(nullptr, time);
    m_pRootClock->SetTime(time, step);
    m_pAnimClock = new CClock(CClock::Ptr(m_pRootClock.get_raw()), 0.0);
    // All offsets hang on t. On a first visit t is 0.7 * 0.8 = 0.56: the hole opens from 0.56 to
    // 4.56, the zoom runs from 1.36 to 8.56 and the logo drops from 8.56. On a return t is -8.8,
    // so the hole ends at -4.8 and the zoom at -0.8, both already over when the clock starts, and
    // the door offset comes to 0 plus its setting.
    const double t = (m_bReturning ? -11.0 : 0.7) * kTimeScale;
    m_pHoleZoomCurve = NewCurve(m_pAnimClock, t, 5.0 * kTimeScale, 1.0f, 0.05f, 1.0, 1.0);
    m_pHoleLiftCurve = NewCurve(m_pAnimClock, t, 2.5 * kTimeScale, 0.0f, -100.0f, 1.0, 1.0);
    m_pZoomCurve = NewCurve(m_pAnimClock, t + 1.0 * kTimeScale, 9.0 * kTimeScale, kZoomStart, 1.0f, 1.0, 1.0);
    const double logoStart = t + 10.0 * kTimeScale;
    if (m_bReturning) {
        // Both ends are equal, so on a return the logo stands in place and the texts are fully
        // visible from the first frame. The curves still exist because Draw reads a missing text
        // curve as alpha 0.
        m_pLogoDropCurve = NewCurve(m_pAnimClock, logoStart, 1.0, 0.0f, 0.0f, 0.0, 1.0);
        m_pTextAlphaCurve = NewCurve(m_pAnimClock, logoStart, 1.0, 1.0f, 1.0f, 0.0, 1.0);
    } else {
        m_pLogoDropCurve = NewCurve(m_pAnimClock, logoStart, 0.8, -170.0f, 0.0f, 0.0, 1.0);
        m_pTextAlphaCurve = NewCurve(m_pAnimClock, logoStart, 0.8, 0.0f, 1.0f, 0.0, 1.0);
    }
    // Runs from 0 to 0, so it darkens nothing. It only adds its duration to the time that the
    // intro clock has to wait for.
    m_pBackgroundAlphaCurve = NewCurve(m_pAnimClock, t, Setting("mainmenu_appear_duration"), 0.0f, 0.0f, 0.0, 1.0);
    // The door starts closed at shift 0 and moves to m_fDoorOpenShift, the shift it keeps
    // afterwards when there is no door curve.
    m_pDoorCurve = NewCurve(m_pAnimClock, t + 11.0 * kTimeScale + Setting("mainmenu_door_appear_start_time"),
                            Setting("mainmenu_door_appear_duration"), 0.0f, m_fDoorOpenShift,
                            Setting("mainmenu_door_shift_ease"), 0.0);
    m_bDoorSoundPlayed = false;
    SetCursorVisible(false);
}

// The intro without dialogs, sound or scene, used by Update when no application is loaded. The end
// is tested before the clock moves, so the call that passes the last curve's end still shows its
// final values and the next call finishes the intro.
void CPartMainMenu::AdvanceIntro(double time, double step)
{
    if (m_pAnimClock && m_pAnimClock->AreChildrenFinished()) {
        SetCursorVisible(true);
        m_pBackgroundAlphaCurve = nullptr;
        m_pDoorCurve = nullptr;
        m_pAnimClock->RemoveAllChildren();
        m_pAnimClock = nullptr;
        m_nResult = IsExitPending() ? m_nPending : kResultRunning;
    }
    if (m_pRootClock)
        m_pRootClock->SetTime(time, step);
    // Without curves the values fall back to the resting scene: door open, no darkening.
    m_fDoorShift = m_pDoorCurve ? m_pDoorCurve->GetValue() : m_fDoorOpenShift;
    m_fBackgroundAlpha = m_pBackgroundAlphaCurve ? m_pBackgroundAlphaCurve->GetValue() : 0.0f;
}

float CPartMainMenu::GetSceneScale() const
{
    // Before the intro starts there is no curve, and the start value of the zoom stands in for it,
    // so the scale never divides by a missing value.
    const float zoom = m_pZoomCurve ? m_pZoomCurve->GetValue() : kZoomStart;
    return 1.0f / zoom;
}

bool CPartMainMenu::IsZoomFinished() const
{
    return m_pZoomCurve && m_pZoomCurve->IsFinished();
}

bool CPartMainMenu::IsHoleFinished() const
{
    return m_pHoleZoomCurve && m_pHoleZoomCurve->IsFinished();
}

float CPartMainMenu::GetLogoDrop() const
{
    return m_pLogoDropCurve ? m_pLogoDropCurve->GetValue() : 0.0f;
}

float CPartMainMenu::GetTextAlpha() const
{
    // Texts stay invisible until StartIntro has made the curve, whereas a missing logo curve means
    // a logo at rest.
    return m_pTextAlphaCurve ? m_pTextAlphaCurve->GetValue() : 0.0f;
}

CPuzzleDlg* CPartMainMenu::GetActiveDialog() const
{
    return m_pActiveDlg.get_raw();
}

int CPartMainMenu::ReturnMusicFrame(int length)
{
    // Wraps the fixed start frame into the track: with a length of 1000 frames the result lies
    // between 0 and 999. A length of 0 or less, as for a sample without an implementation, gives 0
    // and avoids a modulo by zero.
    return length > 0 ? kReturnMusicFrame % length : 0;
}

// --- the update ----------------------------------------------------------------------------------

void CPartMainMenu::StartMusic()
{
    // Music that is already the menu track, compared without regard to case, plays on untouched
    // and m_pMusic stays null. Any other track is released and replaced.
    CGameApplication& app = *m_pApplication;
    const ref_ptr<Engine::Sound::CSample>& current = app.GetMusic();
    if (current && current->GetName().CompareNoCase(kMusic) == 0)
        return;
    Engine::Sound::CSampleLocalManager* samples = app.GetSampleManager();
    if (current) {
        samples->ReleaseSample(current.get_raw());
        app.SetMusic(nullptr);
    }
    m_pMusic = samples->GetMusic(kMusic);
    app.SetMusic(m_pMusic);
    if (m_bFromSplash) {
        m_pMusic->PlayLooped();
        return;
    }
    if (Engine::Sound::CBuffer* voice = m_pMusic->GetBuffer(0)) {
        // The level is set to 0 before playback starts, so the music rises from silence instead of
        // beginning at full volume in the middle of the track.
        voice->SetFadeLevel(0.0f);
        voice->FadeIn(1.0f);
    }
    const int length = m_pMusic->GetImpl() ? m_pMusic->GetImpl()->GetLength() : 0;
    m_pMusic->PlayLoopedFrom(ReturnMusicFrame(length));
}

void CPartMainMenu::CreateSceneObjects(double time, double step)
{
    CGameApplication& app = *m_pApplication;
    Engine::Particles::CParticleSystem* particles = app.GetParticleSystem();
    // The layer names are fixed and their results are dereferenced, so the place file has to
    // contain all three effect layers.
    m_pHoleEffects = CreateLumoEffects(*m_pPlaceFile->GetLayer("hole_particles"), particles, time);
    m_pBackEffects = CreateLumoEffects(*m_pPlaceFile->GetLayer("lumo_back"), particles, time);
    m_pFrontEffects = CreateLumoEffects(*m_pPlaceFile->GetLayer("lumo_front"), particles, time);
    ref_ptr<CBaseControl> main = CreateDialog("mainmenu_dlg");
    m_pMainDlg = dynamic_cast<CMainMenuDlg*>(main.get_raw());
    // The layer may have produced a control of another class. It has been built under the desktop
    // by then, so it is closed before the exception leaves.
    if (!m_pMainDlg) {
        if (main)
            main->Close();
        throw Engine::CException("The layer 'mainmenu_dlg' of 'place/mainmenu.place' is not a CMainMenuDlg");
    }
    StartIntro(time, step, app.GetSettings());
    // Stays locked for the whole intro. Update unlocks it when the children of m_pAnimClock have
    // finished.
    m_pMainDlg->LockInput();
}

ref_ptr<CBaseControl> CPartMainMenu::CreateDialog(const char* layer) const
{
    Engine::Controls::CControlsManager* controls = m_pApplication->GetControlsManager();
    return m_pApplication->GetControlsBuilder()->CreateControlsFromLayer(m_pPlaceFile->GetLayer(layer),
                                                                         controls->GetDesktop().get_raw());
}

void CPartMainMenu::PlaySound(Engine::Sound::CSample* sample) const
{
    if (sample)
        sample->PlayOnce();
}

// Makes one step of the screen and returns the result so far. Once a quit or play result is
// reached it is returned unchanged by every later call, and nothing moves any more.
int CPartMainMenu::Update(double time, double step)
{
    if (m_nResult == kResultQuit || m_nResult == kResultPlay)
        return m_nResult;
    if (!m_pApplication) {
        AdvanceIntro(time, step);
        return m_nResult;
    }
    // The missing fire effects mark the first update, so StartMusic runs only once for this
    // screen.
    if (!m_pFireEffects) {
        m_pFireEffects = CreateLumoEffects(*m_pPlaceFile->GetLayer("fire"), m_pApplication->GetParticleSystem(), time);
        StartMusic();
    }
    if (!m_pMainDlg)
        CreateSceneObjects(time, step);
    for (const auto& effects : {m_pHoleEffects, m_pBackEffects, m_pFrontEffects, m_pFireEffects})
        if (effects)
            effects->Update(float(time), float(step));
    // The end of the intro and the end of the exit both pass here, told apart by m_nPending. The
    // test uses the clock as the previous update left it, so the last curve values are drawn once
    // before the change.
    if (m_pAnimClock && m_pAnimClock->AreChildrenFinished()) {
        SetCursorVisible(true);
        m_pMainDlg->UnlockInput();
        m_pBackgroundAlphaCurve = nullptr;
        m_pDoorCurve = nullptr;
        m_pAnimClock->RemoveAllChildren();
        m_pAnimClock = nullptr;
        // The pending codes for play and quit are handed out directly as result codes, so the two
        // sets of constants have to keep equal values.
        m_nResult = IsExitPending() ? m_nPending : kResultRunning;
        // Going on would let UpdateDialogs find an exit pending with no clock and start the exit
        // again. The early return also leaves m_fBackgroundAlpha at its last value, so a further
        // Draw keeps the screen dark.
        if (m_nResult != kResultRunning)
            return m_nResult;
    }
    // A second pass follows only when the continue dialog has closed with a choice to play, so the
    // exit starts within the same update.
    while (UpdateDialogs(time, step)) {}
    return m_nResult;
}

// Plays the way out on a fresh m_pAnimClock: the door returns to shift 0 and the screen darkens to
// black. Having that clock is what keeps UpdateDialogs from calling this again.
void CPartMainMenu::StartExit()
{
    m_bDoorSoundPlayed = false;
    m_pMainDlg->LockInput();
    m_pAnimClock = new CClock(CClock::Ptr(m_pRootClock.get_raw()), 0.0);
    m_pDoorCurve = NewCurve(m_pAnimClock, 0.0, Setting("mainmenu_door_shift_duration"), m_fDoorOpenShift, 0.0f,
                            Setting("mainmenu_door_shift_ease"), 0.0);
    m_pBackgroundAlphaCurve = NewCurve(m_pAnimClock, Setting("mainmenu_disappear_start_time"),
                                       Setting("mainmenu_disappear_duration"), 0.0f, 1.0f, 1.0, 0.0);
    // Only a quit fades the music here. When play was chosen it is left as it is.
    if (m_nPending == kPendingQuit)
        if (const ref_ptr<Engine::Sound::CSample>& music = m_pApplication->GetMusic())
            if (Engine::Sound::CBuffer* voice = music->GetBuffer(0))
                voice->FadeOut(0.5f, true);
}

// Meant to be called on every update while the dialog's closing command stands. The first call
// starts the fade and asks for the sound, the following ones return false, and true comes once the
// dialog has faded out. The sound is therefore requested once per closing.
bool CPartMainMenu::CloseDialog(CPuzzleDlg* dialog, bool& closeSound) const
{
    if (dialog->IsFadedOut())
        return true;
    if (!dialog->IsFadingOut()) {
        closeSound = true;
        dialog->StartFadeOut();
    }
    return false;
}

// One pass over clock, open dialog and main dialog command, in that order. It returns true when
// the caller has to run another pass at once.
bool CPartMainMenu::UpdateDialogs(double time, double step)
{
    if (!m_pAnimClock && IsExitPending())
        StartExit();
    m_pRootClock->SetTime(time, step);
    m_fDoorShift = m_pDoorCurve ? m_pDoorCurve->GetValue() : m_fDoorOpenShift;
    m_fBackgroundAlpha = m_pBackgroundAlphaCurve ? m_pBackgroundAlphaCurve->GetValue() : 0.0f;
    CGameApplication::CSounds* sounds = m_pApplication->GetSounds();
    // Waits for the door curve to be running, not just created, because its offset may lie well
    // after the start of the intro. The flag limits the sound to one per door movement.
    if (m_pDoorCurve && m_pDoorCurve->IsRunning() && !m_bDoorSoundPlayed) {
        if (sounds)
            PlaySound(m_nPending == kPendingQuit ? sounds->m_pCloseDoor.get_raw() : sounds->m_pOpenDoor.get_raw());
        m_bDoorSoundPlayed = true;
    }
    // Remembered before the dialogs are handled, since drop may clear m_pActiveDlg below. The
    // difference between the two shows that a dialog closed in this pass.
    const bool wasActive = m_pActiveDlg.get_raw() != nullptr;
    // With the dimming curve gone, an open dialog keeps the menu behind it at the level where that
    // curve ended.
    if (wasActive && !m_pBackgroundAlphaCurve)
        m_fBackgroundAlpha = Setting("mainmenu_dialog_appear_bg_alpha");

    bool closeSound = false;
    bool justClosed = true;
    bool again = false;
    // The comparison with m_pActiveDlg has to come before the member is cleared. Dropping the
    // hidden name dialog of the players dialog thus leaves the active one alone.
    auto drop = [this](auto& dialog) {
        dialog->Close();
        if (m_pActiveDlg.get_raw() == dialog.get_raw())
            m_pActiveDlg = nullptr;
        dialog = nullptr;
    };
    // At most one branch runs per pass. The players dialog is tested before the name dialog
    // because it owns one too, so the last branch sees only a name dialog opened on its own.
    if (m_pContinueDlg) {
        const int command = m_pContinueDlg->GetCommand();
        if (command == CContinueMenuDlg::kRestartId || command == CContinueMenuDlg::kContinueId) {
            if (CloseDialog(m_pContinueDlg.get_raw(), closeSound)) {
                // Progress is reset after the fade has ended, immediately before play is set
                // pending. A choice to continue skips this and keeps the profile as it is.
                if (command == CContinueMenuDlg::kRestartId)
                    if (CPlayerProfile* profile = m_pApplication->GetPlayerProfile())
                        profile->ResetProgress();
                drop(m_pContinueDlg);
                m_nPending = kPendingPlay;
                // A play command left standing would make ActOnCommand open the continue dialog
                // again in the next pass.
                m_pMainDlg->ClearCommand();
                again = true;
            }
        } else if (command == CContinueMenuDlg::kBackId && CloseDialog(m_pContinueDlg.get_raw(), closeSound)) {
            drop(m_pContinueDlg);
        }
    } else if (m_pRulesDlg) {
        if (m_pRulesDlg->GetCommand() == CRulesDlg::kCloseId && CloseDialog(m_pRulesDlg.get_raw(), closeSound))
            drop(m_pRulesDlg);
    } else if (m_pOptionsDlg) {
        const int command = m_pOptionsDlg->GetCommand();
        if ((command == COptionsDlg::kCancelId || command == COptionsDlg::kOkId) &&
            CloseDialog(m_pOptionsDlg.get_raw(), closeSound)) {
            // Both cancel and ok save the configuration, and only once the dialog has faded out.
            m_pApplication->SaveConfig();
            drop(m_pOptionsDlg);
        }
    } else if (m_pPlayersDlg) {
        if (m_pPlayersDlg->GetLastCommand() == CPlayersDlg::kCloseId &&
            CloseDialog(m_pPlayersDlg.get_raw(), closeSound)) {
            if (m_pNameDlg)
                drop(m_pNameDlg);
            drop(m_pPlayersDlg);
        }
    } else if (m_pNameDlg) {
        // No fade is started here, unlike in the other branches: this one waits until the accepted
        // dialog reports that it has faded out.
        if (m_pNameDlg->GetLastCommand() == CEditNameDlg::kAcceptId && m_pNameDlg->IsFadedOut()) {
            const Engine::CStdGamePlayerProfiles* profiles = m_pApplication->GetPlayerProfiles();
            if (m_pNameDlg->GetPlayAfterCreate() && profiles && profiles->GetCount() > 0) {
                // Puts the play command back so that ActOnCommand starts the game with the new
                // player in this same pass. With justClosed false the block below does not clear
                // the command.
                m_pMainDlg->SetCommand(CMainMenuDlg::kPlayId);
                justClosed = false;
            }
            drop(m_pNameDlg);
        }
    }
    if (closeSound && sounds)
        PlaySound(sounds->m_pWindowClose.get_raw());
    // Leaving now protects the pending play: further down, a dialog that closed in this pass
    // resets m_nPending to none. In the next pass wasActive is false and that reset is skipped.
    if (again)
        return true;

    if (!m_pActiveDlg) {
        // A dialog has just gone: its command is cleared so that it does not open again, and the
        // dimming runs back to 0.
        if (wasActive && justClosed && m_nPending != kPendingNone) {
            m_pMainDlg->ClearCommand();
            m_pBackgroundAlphaCurve = NewCurve(m_pRootClock, 0.0, Setting("mainmenu_dialog_appear_bg_alpha_duration"),
                                               Setting("mainmenu_dialog_appear_bg_alpha"), 0.0f, 1.0, 1.0);
            m_nPending = kPendingNone;
        }
        // Input returns only after the menu is bright again. The test for m_pAnimClock keeps this
        // from dropping the background curve of a running intro or exit and unlocking the menu too
        // early.
        if (m_pBackgroundAlphaCurve && m_pBackgroundAlphaCurve->IsFinished() && !m_pAnimClock) {
            m_pBackgroundAlphaCurve = nullptr;
            m_pMainDlg->UnlockInput();
        }
        ActOnCommand();
        // True in the pass in which ActOnCommand opened a dialog. Setting m_nPending to
        // kPendingDialog keeps the sound and the fade from starting again on later updates.
        if (m_pActiveDlg && m_nPending == kPendingNone) {
            if (sounds)
                PlaySound(sounds->m_pWindowOpen.get_raw());
            m_pBackgroundAlphaCurve = NewCurve(m_pRootClock, 0.0, Setting("mainmenu_dialog_appear_bg_alpha_duration"),
                                               0.0f, Setting("mainmenu_dialog_appear_bg_alpha"), 1.0, 1.0);
            m_nPending = kPendingDialog;
            m_pActiveDlg->StartFadeIn();
        }
    }
    // The curve is dropped only when both the dimming and the dialog's own fade are complete. From
    // then on the fixed setting gives the level, equal to the curve's end value, so nothing jumps.
    if (m_pActiveDlg && m_nPending == kPendingDialog && m_pBackgroundAlphaCurve &&
        m_pBackgroundAlphaCurve->IsFinished() && m_pActiveDlg->IsFadedIn())
        m_pBackgroundAlphaCurve = nullptr;
    return false;
}

// --- the main dialog's commands ------------------------------------------------------------------

void CPartMainMenu::ActOnCommand()
{
    // The command may stand for several updates, so a case can run again. Play and quit then set
    // the same pending value once more, while an open dialog keeps this method from being called.
    switch (m_pMainDlg->GetCommand()) {
    case CMainMenuDlg::kPlayId: {
        Engine::CStdGamePlayerProfiles* profiles = m_pApplication->GetPlayerProfiles();
        if (!profiles || profiles->GetCount() == 0) {
            OpenNameDialog();
            break;
        }
        // Deleting the current player in the players dialog can leave
        // players but none current: the first one plays.
        if (!m_pApplication->GetPlayerProfile())
            profiles->SetCurrentProfileIndex(0);
        CPlayerProfile& profile = m_pApplication->GetPlayerProfileSafe();
        // A player without progress has nothing to continue, so the question is skipped and the
        // exit begins on the next update.
        if (profile.HasNoProgress())
            m_nPending = kPendingPlay;
        else
            OpenContinueDialog();
        break;
    }
    case CMainMenuDlg::kOptionsId:
        OpenOptionsDialog();
        break;
    case CMainMenuDlg::kRulesId:
        OpenRulesDialog();
        break;
    case CMainMenuDlg::kPlayersId:
        OpenPlayersDialog();
        break;
    case CMainMenuDlg::kQuitId:
        m_nPending = kPendingQuit;
        break;
    default:
        break;
    }
}

namespace {

// Casts the control built from a layer to the dialog class its caller needs. A control of another
// class is closed before the throw, and a null control throws as well.
template <class T> ref_ptr<T> DialogOfLayer(const ref_ptr<CBaseControl>& control, const char* layer)
{
    ref_ptr<T> dialog(dynamic_cast<T*>(control.get_raw()));
    if (!dialog) {
        if (control)
            control->Close();
        throw Engine::CException(
            Engine::FormatString("The layer '%s' of 'place/mainmenu.place' does not make the dialog it should", layer));
    }
    return dialog;
}

void SetChildFont(CBaseControl& dialog, int id, Engine::Graphics::CFont* font)
{
    // The dialog has to contain this id, since the child is used without a test.
    dialog.GetChildByID(id)->SetFont(font, false);
}

} // namespace

// Opened by the play command when there are no players. The main dialog is its partner here,
// whereas in OpenPlayersDialog it is the players dialog.
void CPartMainMenu::OpenNameDialog()
{
    m_pNameDlg = DialogOfLayer<CEditNameDlg>(CreateDialog("editname_dlg"), "editname_dlg");
    m_pActiveDlg = m_pNameDlg.get_raw();
    m_pApplication->GetControlsManager()->SetModalWindow(m_pNameDlg.get_raw());
    SetChildFont(*m_pNameDlg, CEditNameDlg::kTitleId, m_pRulesFont.get_raw());
    m_pNameDlg->SetFont(m_pRulesFont.get_raw(), true);
    m_pNameDlg->SetPartnerDialog(m_pMainDlg.get_raw());
    m_pMainDlg->SetEditNameDlg(m_pNameDlg.get_raw());
    m_pNameDlg->PrepareNameEdit();
    // Makes the accepted name lead straight on to play, through the name dialog branch of
    // UpdateDialogs.
    m_pNameDlg->SetPlayAfterCreate(true);
    // Play goes on only with a name: a cancel button here would do nothing.
    // The accept button, left alone, moves under the middle of the name edit.
    if (CBaseControl* cancel = m_pNameDlg->FindChildByID(CEditNameDlg::kCancelId)) {
        cancel->Hide();
        CBaseControl* accept = m_pNameDlg->FindChildByID(CEditNameDlg::kAcceptId);
        CBaseControl* edit = m_pNameDlg->FindChildByID(CEditNameDlg::kNameId);
        if (accept && edit) {
            const Engine::Geometry::CRect r = accept->GetWindowRect(), e = edit->GetWindowRect();
            // With an edit at left 100 and 300 wide and a button 120 wide, left becomes 100 + (300
            // - 120) / 2 = 190. The top and the size of the button do not change.
            const int32_t left = e.left + (e.GetWidth() - r.GetWidth()) / 2;
            accept->MoveWindow(Engine::Geometry::CRect(left, r.top, left + r.GetWidth(), r.bottom));
        }
    }
}

void CPartMainMenu::OpenContinueDialog()
{
    m_pContinueDlg = DialogOfLayer<CContinueMenuDlg>(CreateDialog("continue_dlg"), "continue_dlg");
    m_pActiveDlg = m_pContinueDlg.get_raw();
    m_pContinueDlg->SetFont(m_pRulesFont.get_raw(), true);
    // The title gets its own font after the font of the whole dialog, so that the general setting
    // cannot replace it. The other dialogs with a title font keep the same order.
    SetChildFont(*m_pContinueDlg, CContinueMenuDlg::kTitleId, m_pTitleFont.get_raw());
    const CPlayerProfile& profile = m_pApplication->GetPlayerProfileSafe();
    char text[64];
    std::snprintf(text, sizeof(text), "%d", profile.GetScore());
    m_pContinueDlg->GetChildByID(CContinueMenuDlg::kScoreId)->SetText(text);
    // Level and sublevel count from 0 in the profile and from 1 on screen: level 0 with sublevel 2
    // reads "1-3".
    std::snprintf(text, sizeof(text), "%d-%d", profile.GetLevel() + 1, profile.GetSubLevel() + 1);
    m_pContinueDlg->GetChildByID(CContinueMenuDlg::kLevelId)->SetText(text);
    m_pApplication->GetControlsManager()->SetModalWindow(m_pContinueDlg.get_raw());
}

void CPartMainMenu::OpenOptionsDialog()
{
    m_pOptionsDlg = DialogOfLayer<COptionsDlg>(CreateDialog("options_dlg"), "options_dlg");
    m_pActiveDlg = m_pOptionsDlg.get_raw();
    m_pOptionsDlg->SetFont(m_pRulesFont.get_raw(), true);
    m_pOptionsDlg->SetConfigFile(m_pApplication->GetConfigFile());
    m_pOptionsDlg->SetSpriteFile(m_pSprFile.get_raw());
    SetChildFont(*m_pOptionsDlg, COptionsDlg::kTitleId, m_pTitleFont.get_raw());
    m_pApplication->GetControlsManager()->SetModalWindow(m_pOptionsDlg.get_raw());
}

void CPartMainMenu::OpenRulesDialog()
{
    m_pRulesDlg = DialogOfLayer<CRulesDlg>(CreateDialog("rules_dlg"), "rules_dlg");
    m_pActiveDlg = m_pRulesDlg.get_raw();
    m_pRulesDlg->SetLocaleManager(&m_pApplication->GetLocaleManager());
    m_pRulesDlg->SetFont(m_pRulesFont.get_raw(), true);
    SetChildFont(*m_pRulesDlg, CRulesDlg::kRulesTitleId, m_pTitleFont.get_raw());
    SetChildFont(*m_pRulesDlg, CRulesDlg::kCreditsTitleId, m_pTitleFont.get_raw());
    m_pApplication->GetControlsManager()->SetModalWindow(m_pRulesDlg.get_raw());
}

// Creates two dialogs that know each other as partners. Only the players dialog becomes active and
// modal. The name dialog starts hidden and is dropped together with it.
void CPartMainMenu::OpenPlayersDialog()
{
    m_pPlayersDlg = DialogOfLayer<CPlayersDlg>(CreateDialog("players_dlg"), "players_dlg");
    m_pActiveDlg = m_pPlayersDlg.get_raw();
    m_pNameDlg = DialogOfLayer<CEditNameDlg>(CreateDialog("editname_dlg"), "editname_dlg");
    m_pPlayersDlg->SetFont(m_pRulesFont.get_raw(), true);
    m_pNameDlg->SetFont(m_pRulesFont.get_raw(), true);
    SetChildFont(*m_pPlayersDlg, CPlayersDlg::kTitleId, m_pTitleFont.get_raw());
    m_pPlayersDlg->SetPartnerDialog(m_pNameDlg.get_raw());
    m_pNameDlg->SetPartnerDialog(m_pPlayersDlg.get_raw());
    SetChildFont(*m_pNameDlg, CEditNameDlg::kTitleId, m_pRulesFont.get_raw());
    m_pApplication->GetControlsManager()->SetModalWindow(m_pPlayersDlg.get_raw());
    m_pNameDlg->Hide();
}

// --- drawing -------------------------------------------------------------------------------------

void CPartMainMenu::DrawObjectZoomed(CPlaceObject& object, float scale, float dx, int flags, float alpha) const
{
    CPlaceSpriteObject* sprite = object.AsSpriteObject();
    if (!sprite || !sprite->GetAnimSprite())
        return;
    // Scales the position about the screen centre (400, 300). An object at left 100 with scale 0.5
    // and dx 0 lands at 400 + 0.5 * (100 - 400) = 250, and at scale 1 it stands at its own place.
    // As dx is added before scaling, the door shift shrinks with the scene.
    const float x = 400.0f + scale * (object.GetLeft() + dx - 400.0f);
    const float y = 300.0f + scale * (object.GetTop() - 300.0f);
    sprite->GetAnimSprite()->Draw(x, y, Engine::WhiteWithAlpha(alpha), scale, scale, flags);
}

void CPartMainMenu::DrawLayerZoomed(const CPlaceLayer& layer, float scale, float dx, int flags, float alpha) const
{
    const Engine::Graphics::FillCounter::CFillLayerScope fill(layer.GetName().c_str());
    for (int i = 0; i < layer.GetObjectCount(); ++i)
        DrawObjectZoomed(*layer.GetObjectAt(i), scale, dx, flags | Engine::Graphics::SPRITE_FILTER_LINEAR, alpha);
}

// Tells whether one opaque sprite of the layer covers the whole screen by itself. Sprites that
// cover it only together do not count, so the answer can be false although nothing shows through.
bool CPartMainMenu::HidesScreen(const CPlaceLayer& layer, float scale) const
{
    const Engine::Graphics::CGraphics* graphics = m_pApplication->GetGraphics();
    const float width = float(graphics->GetScreenWidth()), height = float(graphics->GetScreenHeight());
    for (int i = 0; i < layer.GetObjectCount(); ++i) {
        CPlaceObject& object = *layer.GetObjectAt(i);
        CPlaceSpriteObject* sprite = object.AsSpriteObject();
        if (!sprite || !sprite->GetAnimSprite())
            continue;
        // Position, white colour and filter have to match what DrawLayerZoomed uses for this
        // layer, or the test would speak of another picture than the one drawn.
        const float x = 400.0f + scale * (object.GetLeft() - 400.0f);
        const float y = 300.0f + scale * (object.GetTop() - 300.0f);
        if (sprite->GetAnimSprite()->CoversOpaque(x, y, Engine::WhiteWithAlpha(1.0f), scale, scale,
                                                  Engine::Graphics::SPRITE_FILTER_LINEAR, 0.0f, 0.0f, width, height))
            return true;
    }
    return false;
}

void CPartMainMenu::DrawTexts(float alpha) const
{
    using namespace Engine::Graphics;
    CGameApplication& app = *m_pApplication;
    Engine::CLocaleManager& locale = app.GetLocaleManager();
    {
        CTextRenderer text;
        text.SetFont(m_pPlayerFont.get_raw());
        text.SetColor(Engine::WhiteWithAlpha(alpha));
        Engine::CWString line;
        if (const CPlayerProfile* profile = app.GetPlayerProfile()) {
            line = locale.FindString("MENU_WELCOME");
            // The name is stored as UTF-8 and decoded to the wide string of the renderer before it
            // is joined to the localized greeting.
            line += Engine::DecodeUTF8(profile->GetName());
            line += u"!";
        } else {
            line = locale.FindString("MENU_WELCOME_NO_NAME");
        }
        const CPlaceObject* box = m_pPlaceFile->GetLayer("front")->GetObject("player_name");
        text.DrawTextW(box->GetLeft(), box->GetTop(), line.c_str(), box->GetScaledWidth(), box->GetScaledHeight(), 1, 1,
                       TextLayout_Center, 0);
        text.GetBatch()->Flush();
    }
}

void CPartMainMenu::DrawHole() const
{
    using namespace Engine::Graphics;
    // The curve falls from 1 to 0.05, so the hole picture grows from 1 to 20 times its size and
    // its opening spreads over the screen. The lift is multiplied by the same factor: at h = 2 a
    // lift of -100 moves the picture by -156.25 pixels.
    const float h = 1.0f / m_pHoleZoomCurve->GetValue();
    CSpriteBatch batch;
    batch.SetClipEnabled(true);
    batch.SetClipRect(0, 0, 800, 600);
    const float lift = m_pHoleLiftCurve ? m_pHoleLiftCurve->GetValue() : 0.0f;
    batch.Draw(*m_pSprFile->GetAnimSprite("bg1_hole"), 400.0f, 300.0f + lift * h * kScreenScale, 0.0f, h * kScreenScale,
               h * kScreenScale, SPRITE_FILTER_LINEAR);
    batch.Flush();
    if (m_pHoleEffects)
        m_pHoleEffects->Render();
}

// Paints from back to front: valley, wall, main dialog, door and front layers, logo, texts,
// darkening, open dialog and last the hole. The order matters because later parts have to cover or
// darken the earlier ones.
void CPartMainMenu::Draw()
{
    using namespace Engine::Graphics;
    CGraphics* graphics = m_pApplication ? m_pApplication->GetGraphics() : nullptr;
    if (!graphics)
        return;
    graphics->SetClearColor(0.0f, 0.0f, 0.0f);
    graphics->gClear(Clear_Color);
    if (!m_pMainDlg || !m_pRootClock)
        return;
    const float s = GetSceneScale();
    // Opacity of the door and the front layers. It reaches 0 at s = 2/3 and 1 at s = 1, so they
    // appear during the last part of the zoom.
    const float a = 3.0f * s - 2.0f;
    const bool zoomed = IsZoomFinished();
    Engine::Controls::CControlsManager* controls = m_pApplication->GetControlsManager();

    // Once the scene stands, the wall usually hides the valley and the
    // effects behind it: they are not drawn at all then.
    const CPlaceLayer& back = *m_pPlaceFile->GetLayer("back");
    // Asked only after the zoom, because until then the back layer is not drawn and can hide
    // nothing.
    const bool hidden = zoomed && HidesScreen(back, s);
    graphics->Disable(Switch_AlphaBlend);
    // Grows from about 0.92 at the start of the zoom to 2.64 at s = 1. The offsets below are in
    // pixels of bg2 and scale along, which keeps the same point of the picture at the screen
    // centre.
    const float s2 = s * kValleyScale * kScreenScale;
    if (!hidden) {
        const FillCounter::CFillLayerScope fill("bg2");
        m_pSprFile->GetAnimSprite("bg2")->Draw(400.0f - 46.5f * s2, 300.0f - 51.0f * s2, 0.0f, s2, s2,
                                               SPRITE_FILTER_LINEAR);
    }
    if (zoomed && m_pBackEffects && !hidden) {
        const FillCounter::CFillLayerScope fill("effects");
        m_pBackEffects->Render();
    }
    graphics->Enable(Switch_AlphaBlend);
    graphics->SetBlendFunc(Blend_SrcAlpha, Blend_InvSrcAlpha);
    if (zoomed)
        DrawLayerZoomed(back, s, 0.0f, 0, 1.0f);

    // The controls are drawn twice per frame. This first pass shows the main dialog without the
    // open one, so that the door, the front layers and the darkening can be painted over it.
    m_pMainDlg->Show();
    if (m_pActiveDlg)
        m_pActiveDlg->Hide();
    if (zoomed) {
        const FillCounter::CFillLayerScope fill("controls");
        controls->Draw(nullptr, nullptr);
    }

    graphics->Enable(Switch_AlphaBlend);
    const CPlaceLayer& door = *m_pPlaceFile->GetLayer("door");
    {
        const FillCounter::CFillLayerScope fill("door");
        // The left parts move by -m_fDoorShift and the right ones by +m_fDoorShift, so the two
        // halves part evenly about the middle. The eyes are drawn first and lie behind the door.
        DrawObjectZoomed(*door.GetObject("left_eye"), s, -m_fDoorShift, 0, a);
        DrawObjectZoomed(*door.GetObject("right_eye"), s, m_fDoorShift, 0, a);
        DrawObjectZoomed(*door.GetObject("door_left"), s, -m_fDoorShift, SPRITE_FILTER_LINEAR, a);
        DrawObjectZoomed(*door.GetObject("door_right"), s, m_fDoorShift, SPRITE_FILTER_LINEAR, a);
    }
    DrawLayerZoomed(*m_pPlaceFile->GetLayer("front"), s, 0.0f, 0, a);
    DrawLayerZoomed(*m_pPlaceFile->GetLayer("front2"), s, 0.0f, 0, a);
    if (m_pFrontEffects) {
        const FillCounter::CFillLayerScope fill("effects");
        m_pFrontEffects->Render();
    }
    graphics->SetBlendFunc(Blend_SrcAlpha, Blend_InvSrcAlpha);

    const float textAlpha = GetTextAlpha();
    {
        const FillCounter::CFillLayerScope fill("text");
        DrawTexts(textAlpha);
    }

    const float logoDrop = GetLogoDrop();
    const double t = CGameApplication::GetTimer().GetElapsedSeconds();
    const CPlaceLayer& logo = *m_pPlaceFile->GetLayer("logo");
    const FillCounter::CFillLayerScope fillLogo("logo");
    for (int i = 0; i < logo.GetObjectCount(); ++i) {
        CPlaceSpriteObject* sprite = logo.GetObjectAt(i)->AsSpriteObject();
        if (!sprite || !sprite->GetAnimSprite())
            continue;
        const float left = sprite->GetLeft();
        // Each logo piece swings 6 pixels up and down, once in about 3.14 seconds. The phase
        // depends on its left edge, 1.25 radians per 100 pixels, so the motion runs through the
        // logo as a wave. It follows the application timer and goes on while the intro clock is
        // finished.
        const float bob = 6.0f * float(std::cos(2.0 * t + 0.0125 * CPlaceObject::ToPixel(left)));
        sprite->GetAnimSprite()->Draw(left, sprite->GetTop() + logoDrop + bob, int(SPRITE_FILTER_LINEAR));
    }
    // Emitters of the front effects follow the logo's drop, from 170 pixels above their place down
    // to it. They were rendered earlier in this frame, so the new position shows from the next
    // one.
    if (m_pFrontEffects)
        PlaceLumoEmitters(*m_pPlaceFile->GetLayer("lumo_front"), m_pFrontEffects.get_raw(),
                          Engine::Geometry::CVector2(0.0f, logoDrop));
    if (m_pFireEffects && zoomed) {
        const FillCounter::CFillLayerScope fill("effects");
        m_pFireEffects->Render();
    }

    graphics->Enable(Switch_AlphaBlend);
    {
        const FillCounter::CFillLayerScope fill("text");
        Engine::CLocaleManager& locale = m_pApplication->GetLocaleManager();
        CTextRenderer text;
        text.SetFont(m_pRulesFont.get_raw());
        text.SetColor(Engine::WhiteWithAlpha(textAlpha));
        text.DrawTextW(797.0f, 597.0f, locale.FindString("COPYRIGHT").c_str(), 0, 0, 1, 1,
                       TextLayout_Right | TextLayout_Bottom, 0);
        if (locale.HasString("COPYRIGHT_LEFT"))
            text.DrawTextW(3.0f, 597.0f, locale.FindString("COPYRIGHT_LEFT").c_str(), 0, 0, 1, 1, TextLayout_Bottom, 0);
        text.GetBatch()->Flush();
    }
    if (const CPlaceObject* place = m_pPlaceFile->GetLayer("front")->FindObject("publisher_logo"))
        m_pSprFile->GetAnimSprite("publisher_logo")
            ->Draw(CPlaceObject::ToPixel(place->GetLeft()), CPlaceObject::ToPixel(place->GetTop()),
                   Engine::WhiteWithAlpha(textAlpha));
    // Drawn after the menu and before the dialogs, so a dialog stands bright in front of a dimmed
    // menu. During the exit the alpha rises to 1 and the menu ends in black.
    if (m_fBackgroundAlpha > 0.0f) {
        const FillCounter::CFillLayerScope fill("fade");
        FillRect(0.0f, 0.0f, float(graphics->GetScreenWidth()), float(graphics->GetScreenHeight()),
                 Engine::CColor(0.0f, 0.0f, 0.0f, m_fBackgroundAlpha).GetPacked());
    }

    // The second pass draws the open dialog without the main one, above the darkening. Afterwards
    // both are visible again, so hiding them lasts only for the drawing.
    m_pMainDlg->Hide();
    if (m_pActiveDlg)
        m_pActiveDlg->Show();
    {
        const FillCounter::CFillLayerScope fill("dialogs");
        controls->Draw(nullptr, nullptr);
    }
    m_pMainDlg->Show();

    // The hole covers everything else until its curve ends. After a return the curve is already
    // over, so this part is skipped. DrawHole relies on the test for a null curve made here.
    if (m_pHoleZoomCurve && !m_pHoleZoomCurve->IsFinished()) {
        const FillCounter::CFillLayerScope fill("hole");
        DrawHole();
    }
}

// --- autotest ------------------------------------------------------------------------------------

const char* CPartMainMenu::GetActiveDialogClass() const
{
    return GetDialogClass(m_pActiveDlg.get_raw());
}

const char* CPartMainMenu::GetDialogClass(const CBaseControl* dialog) const
{
    // This test comes first because dialogs that are not open are null members, and a null
    // argument would match one of them.
    if (!dialog)
        return "-";
    if (dialog == m_pMainDlg.get_raw())
        return "CMainMenuDlg";
    if (dialog == m_pNameDlg.get_raw())
        return "CEditNameDlg";
    if (dialog == m_pContinueDlg.get_raw())
        return "CContinueMenuDlg";
    if (dialog == m_pOptionsDlg.get_raw())
        return "COptionsDlg";
    if (dialog == m_pRulesDlg.get_raw())
        return "CRulesDlg";
    if (dialog == m_pPlayersDlg.get_raw())
        return "CPlayersDlg";
    return "CPuzzleDlg";
}

const char* CPartMainMenu::GetMenuState() const
{
    // The exit is tested before the intro because it also runs on m_pAnimClock and would otherwise
    // be reported as "intro".
    if (m_nResult != kResultRunning || IsExitPending())
        return "exit";
    if (!m_pRootClock || m_pAnimClock)
        return "intro";
    // Covers the time after a dialog has closed as well, until the dimming is gone and input is
    // unlocked. Only then does the state become "idle".
    if (m_pActiveDlg || m_pBackgroundAlphaCurve || (m_pMainDlg && m_pMainDlg->IsInputLocked()))
        return "dialog";
    return "idle";
}

// Appends the state as name and value pairs. The fixed entries come every time, while the text
// entries depend on a dialog being in front.
void CPartMainMenu::DescribeState(CPartState& state) const
{
    state.emplace_back("menu", GetMenuState());
    state.emplace_back("dialog", GetActiveDialogClass());
    char volume[32];
    Engine::Sound::CSoundManager& sound = Engine::Sound::CSoundManager::GetInstance();
    // Two decimals keep the text short and steady: a volume of 0.756 is written as "0.76". Group 1
    // is reported as music and group 0 as effects.
    std::snprintf(volume, sizeof(volume), "%.2f", double(sound.GetGroupVolume(1)));
    state.emplace_back("music", volume);
    std::snprintf(volume, sizeof(volume), "%.2f", double(sound.GetGroupVolume(0)));
    state.emplace_back("fx", volume);
    // The dialog in front (the name dialog while the players dialog shows
    // it) and the id of the control with the keyboard focus.
    CBaseControl* front = m_pActiveDlg.get_raw();
    if (front && front == m_pPlayersDlg.get_raw() && m_pNameDlg && m_pNameDlg->IsVisible(false))
        front = m_pNameDlg.get_raw();
    state.emplace_back("front", GetDialogClass(front));
    state.emplace_back("focus", AutotestFocusName(m_pApplication ? m_pApplication->GetControlsManager() : nullptr));
    // The texts the player reads: those of the front dialog.
    if (!front)
        return;
    for (int i = 0; i < front->GetChildCount(); ++i) {
        const ref_ptr<CBaseControl> child = front->GetChild(i);
        // Children with id 0 are left out because the id forms the name of the entry, such as
        // "text12" for id 12. Only direct children of the dialog are looked at.
        if (child->GetID() != 0 && IsTextControl(*child))
            state.emplace_back("text" + std::to_string(child->GetID()), child->GetTextUTF8().c_str());
    }
}

} // namespace Game
