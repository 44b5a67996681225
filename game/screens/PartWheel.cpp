/*
 * Shows the relic won at the current level flying onto a wheel, after which the doors slide one
 * step apart and the wheel turns on; the ending level spins the wheel, whitens the screen and
 * reveals a final picture with text. Load gathers the resources and calls Start, and the first
 * Update builds all curves and events on one clock, then the dialog. Each Update moves that clock,
 * fires due sounds and copies curve values for drawing. A dialog command is only a pending result
 * at first: it becomes the real one when the fade to black has finished.
 */
#include "game/screens/PartWheel.h"

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/MathConstants.h"
#include "engine/core/Stopwatch.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteDrawState.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/reflection/Color.h"
#include "engine/reflection/Noise.h"
#include "engine/resources/MapFile.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/SprFile.h"
#include "engine/resources/SprFileLocalManager.h"
#include "engine/scene/OneTimeEasyInStrongCurve.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SampleLocalManager.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameApplication.h"
#include "game/app/LocaleText.h"
#include "game/app/PlayerProfile.h"
#include "game/dialogs/WheelDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace Game {

namespace {

using Engine::CColor;
using Engine::Geometry::CVector2;
using Engine::Graphics::CAnimSprite;

// The sectors are uneven, with steps from 56 to 64 degrees, so an angle has to be looked up and
// cannot be computed as 60 times the index.
constexpr float kSectorDegrees[6] = {0.0f, 56.0f, 117.5f, 181.0f, 239.0f, 303.0f};
// Six full turns in radians, 6 * 2 * pi. The ending spin starts at angle 0, so it stops where it
// began.
constexpr float kSixTurns = 37.69911f;
// How far each door has moved once all relics are won. With six relics one level moves a door by
// 75 / 6 = 12.5.
constexpr float kDoorTravel = 75.0f;
// Shortly before the relic's flight ends at 4 s, so the sound leads into the landing.
constexpr double kAmuletTime = 3.8;
// The doors, the wheel and the guide start to move at this second, and two of the sounds play
// then.
constexpr double kRotateTime = 6.0;
// The flight starts in the middle of an 800 by 600 screen, at twice the big picture's size.
constexpr float kFlightStartX = 400.0f, kFlightStartY = 300.0f, kFlightStartScale = 2.0f;

uint32_t Packed(float r, float g, float b, float a)
{
    return CColor(r, g, b, a).ToPacked();
}

} // namespace

CPartWheel::CPartWheel() = default;

CPartWheel::~CPartWheel()
{
    // The dialog was built on the desktop, so it is closed here and not just let go, unless it has
    // closed already.
    if (m_pDialog) {
        if (m_pDialog->IsAlive())
            m_pDialog->Close();
        m_pDialog = nullptr;
    }
    // From here on users go before what they use: curves and events before the clock, samples
    // before their manager, fonts before the sprites they were made from.
    m_BigRelics.clear();
    m_Relics.clear();
    m_pRelicAngleCurve = nullptr;
    m_pRelicScaleCurve = nullptr;
    m_pRelicYCurve = nullptr;
    m_pRelicXCurve = nullptr;
    m_pStaffSample = nullptr;
    m_pWheelSample = nullptr;
    m_pAmuletUseSample = nullptr;
    m_pWheelRotateEvent = nullptr;
    m_pAmuletWinEvent = nullptr;
    m_pRegentEvent = nullptr;
    m_pRayCurve = nullptr;
    m_pFinalCurve = nullptr;
    m_pWhiteCurve = nullptr;
    m_pRegentCurve = nullptr;
    m_pIndianCurve = nullptr;
    m_pDoorCurve = nullptr;
    m_pWheelCurve = nullptr;
    m_pFadeCurve = nullptr;
    m_pScreenTime = nullptr;
    m_pFinalFont = nullptr;
    m_pMainFont = nullptr;
    m_pSampleManager = nullptr;
    m_pFiguresSprites = nullptr;
    m_pWheelSprites = nullptr;
    m_pWheelPlace = nullptr;
    m_pMapManager = nullptr;
    m_pSprManager = nullptr;
    m_pPlaceManager = nullptr;
}

// Gives the wheel's angle in radians for a sector, wrapping by one turn: 6 becomes 0 and -1
// becomes 5, which is 303 degrees. Callers rely on this when they ask for the sector after the
// last.
float CPartWheel::GetSectorAngle(int sector)
{
    if (sector < 0)
        sector += 6;
    else if (sector >= 6)
        sector -= 6;
    // Outside -6 to 11 the table ends: the nearest sector stands in.
    sector = std::clamp(sector, 0, 5);
    return kSectorDegrees[sector] * Engine::kDegreesToRadians;
}

// Turns the vector from position to the centre by angle and adds it back to position, which gives
// the place where the centre ends up. With position (100, 100), centre (110, 100) and a quarter
// turn, the vector (10, 0) becomes (0, 10) and the result is (100, 110). At angle 0 it is the
// centre itself.
CVector2 CPartWheel::RelicTarget(const CVector2& position, int centerX, int centerY, float angle)
{
    const float vx = float(centerX) - position.x, vy = float(centerY) - position.y;
    const float c = std::cos(angle), s = std::sin(angle);
    return CVector2(position.x + vx * c - vy * s, position.y + vx * s + vy * c);
}

// --- loading --------------------------------------------------------------------------------

CPartWheel::CSpriteObject* CPartWheel::GetSprite(const char* layer, const char* object) const
{
    return m_pWheelPlace->GetLayer(layer)->GetObject(object)->GetSpriteObject();
}

void CPartWheel::Load(CGameApplication& application)
{
    application.ReportResources();
    m_pApplication = &application;
    const int level = WheelLevelOf(application.GetPlayerProfileSafe().GetLevel());
    Engine::Graphics::CGraphics* graphics = application.GetGraphics();
    m_pPlaceManager = new Engine::Graphics::CPlaceFileLocalManager(graphics);
    m_pSprManager = new Engine::Graphics::CSprFileLocalManager(graphics);
    m_pMapManager = new Engine::Graphics::CMapFileLocalManager(graphics);
    m_pSampleManager = new Engine::Sound::CSampleLocalManager(&Engine::Sound::CSoundManager::GetInstance());

    m_pWheelPlace = m_pPlaceManager->LoadPlaceFile("place/wheel.place");
    m_pFiguresSprites = m_pSprManager->LoadSprFileDelayed("spr/figures.spr");
    m_pWheelSprites = m_pSprManager->LoadSprFileDelayed("spr/wheel.spr");

    const Engine::Graphics::PlaceFile::CPlaceLayer* relics = m_pWheelPlace->GetLayer("relics");
    // Both lists share one index, and the big pictures are named from 1: the relic at index 0 goes
    // with "relic1_big".
    for (int i = 0; i < relics->GetObjectCount(); ++i) {
        m_Relics.push_back(relics->GetObjectAt(i)->GetSpriteObject());
        m_BigRelics.push_back(m_pFiguresSprites->GetAnimSprite(Engine::FormatString("relic%d_big", i + 1).c_str()));
    }
    const int outlines = m_pWheelPlace->GetLayer("outlines")->GetObjectCount();
    // DrawWheel indexes the relics and the outlines up to the level without a check of its own, so
    // a place file with too few of either is refused here.
    if (level > int(m_Relics.size()) || level > outlines)
        throw Engine::CException(
            Engine::FormatString("The wheel cannot show level %d: 'place/wheel.place' has %d relics and %d outlines",
                                 level, int(m_Relics.size()), outlines));
    Start(level, int(m_Relics.size()));

    m_pAmuletUseSample = m_pSampleManager->GetSample("ogg/fx/amulet_use.ogg", 1);
    m_pWheelSample = m_pSampleManager->GetSample("ogg/fx/wheel.ogg", 1);
    m_pStaffSample = m_pSampleManager->GetSample("ogg/fx/staff.ogg", 1);

    Engine::CLocaleManager& locale = application.GetLocaleManager();
    m_pMainFont = graphics->CreateFont(m_pWheelSprites.get_raw(), locale.FindFont("wheel_main_font"));
    m_pFinalFont = graphics->CreateFont(m_pWheelSprites.get_raw(), locale.FindFont("wheel_final_font"));

    // Music that is already playing goes on undisturbed. New music comes from the application's
    // sample manager and is handed to the application, so it does not depend on the samples this
    // screen releases.
    if (!application.GetMusic() && application.GetSampleManager()) {
        Engine::ref_ptr<Engine::Sound::CSample> music = application.GetSampleManager()->GetMusic("ogg/music/menu.ogg");
        music->PlayLooped();
        application.SetMusic(music);
    }
}

// Sets what the timeline is computed from; the clock itself is made by the first Update. A dialog
// passed in is used as it is, and BuildDialog then builds none. Its input stays locked until the
// fade-in is over.
void CPartWheel::Start(int level, int relicCount, const Engine::ref_ptr<CWheelDlg>& dialog)
{
    m_nLevel = WheelLevelOf(level);
    m_nRelicCount = relicCount;
    m_fDoorTravel = kDoorTravel;
    if (dialog) {
        m_pDialog = dialog;
        m_pDialog->LockInput();
    }
}

// --- update ---------------------------------------------------------------------------------

void CPartWheel::BuildTimeline(double time, double step)
{
    // The clock gets its time before any curve is built on it, so the offsets below count in
    // seconds from the first update.
    m_pScreenTime = new CSpan(nullptr, time);
    m_pScreenTime->SetTime(time, step);
    // L counts from 1 and k is the same level as an index into the relic lists, so level 3 flies
    // relic 2.
    const int L = m_nLevel, k = L - 1;
    const bool ending = L == kEndingLevel;

    // Where the won relic lands, measured on the unturned wheel at its sector.
    float targetX = kFlightStartX, targetY = kFlightStartY, angle = 0.0f, scale = 1.0f;
    // Without a relic for this level the target stays at the flight's start, and the timeline can
    // still be built and run.
    if (k >= 0 && k < int(m_Relics.size()) && k < int(m_BigRelics.size())) {
        CSpriteObject* relic = m_Relics[size_t(k)];
        const CAnimSprite* small = relic->GetAnimSprite();
        const int bigWidth = m_BigRelics[size_t(k)]->GetFrameWidth();
        // The big picture shrinks until it is as wide as the small one it turns into: a small
        // frame of 60 and a big one of 240 give a scale of 0.25.
        if (small && bigWidth > 0)
            scale = float(small->GetFrameWidth()) / float(bigWidth);
        // The wheel curve also starts at sector k, so this is the angle at which DrawWheel shows
        // the small relic when the flight ends. If the two differed, the relic would jump on
        // landing.
        const float b = relic->GetAngle() + GetSectorAngle(k);
        // An angle above half a turn is replaced by its negative equal, so that the relic turns
        // the short way: 303 degrees becomes -57. The target can use b itself, as sine and cosine
        // are the same for both.
        angle = b > Engine::kPiFloat ? b - 2.0f * Engine::kPiFloat : b;
        const CVector2 target = RelicTarget(relic->GetPosition(), relic->GetCenterX(), relic->GetCenterY(), b);
        targetX = target.x;
        targetY = target.y;
    }

    const auto& root = m_pScreenTime;
    m_pFadeCurve = new CEasyCurve(root, 0.0, 1.0, 1.0f, 0.0f, 1.0, 1.0);
    // The four flight curves share start and length. IsRelicFlying asks only the x curve, so the
    // others have to end with it.
    m_pRelicXCurve = new CEasyCurve(root, 0.0, 4.0, kFlightStartX, targetX, 1.0, 1.0);
    m_pRelicYCurve = new CEasyCurve(root, 0.0, 4.0, kFlightStartY, targetY, 1.0, 1.0);
    m_pRelicAngleCurve = new CEasyCurve(root, 0.0, 4.0, 0.0f, angle, 1.0, 1.0);
    m_pRelicScaleCurve = new CEasyCurve(root, 0.0, 4.0, kFlightStartScale, scale, 1.0, 0.0);
    // The value is floored to a frame number. Ending at 4.1 and not at 4.0 makes sure that frame 4
    // is reached despite rounding; the 15.9 below does the same for frame 15.
    m_pRegentCurve = new CEasyCurve(root, 5.0, 1.0, 0.0f, 4.1f, 1.0, 1.0);
    // At least 1, because the door travel is divided by it.
    const float n = float(std::max(1, m_nRelicCount));
    // The doors move from the previous level's gap to this one's. For level 3 of six relics that
    // is from -75 * 2 / 6 = -25 to -75 * 3 / 6 = -37.5.
    m_pDoorCurve = new CEasyCurve(root, kRotateTime, 2.0, -m_fDoorTravel * float(L - 1) / n,
                                  -m_fDoorTravel * float(L) / n, 1.0, 1.0);
    if (!ending) {
        // The sixth visit keeps the wheel and the guide still and brings up
        // the big ray instead.
        const bool sixth = L == 6;
        // Level 3 turns from sector 2 at 117.5 degrees to sector 3 at 181. At level 6 the next
        // sector would wrap to 0, and the wheel would run back from 303 degrees; keeping both ends
        // equal holds it still.
        m_pWheelCurve = new CEasyCurve(root, kRotateTime, 2.0, GetSectorAngle(L - 1),
                                       sixth ? GetSectorAngle(L - 1) : GetSectorAngle(L), 1.0, 1.0);
        m_pIndianCurve = new CEasyCurve(root, kRotateTime, 2.0, 0.0f, sixth ? 0.0f : 15.9f, 1.0, 1.0);
        m_pRayCurve = new CEasyCurve(root, kRotateTime, 2.0, 1.0f, sixth ? 0.0f : 1.0f, 1.0, 1.0);
    } else {
        // Sector 6 wraps to angle 0, from where the wheel spins between 6 and 12 s. No guide curve
        // is made in this branch, so Update leaves the guide at frame 0.
        m_pWheelCurve = new Engine::KeyFramer::COneTimeEasyInStrongCurve<float>(root, kRotateTime, 6.0,
                                                                                GetSectorAngle(6), kSixTurns);
        m_pRayCurve = new CEasyCurve(root, 0.0, 1.0, 1.0f, 1.0f, 0.0, 0.0);
        // White is complete at 12 s, the moment the final curve starts and Draw changes to the
        // final picture. Moving one of the two times without the other would make the change
        // visible.
        m_pWhiteCurve = new CEasyCurve(root, 10.0, 2.0, 0.0f, 1.0f, 0.0, 1.0);
        // Runs from 1 down to 0, as it is the opacity of the white that lifts off the final
        // picture.
        m_pFinalCurve = new CEasyCurve(root, 12.0, 2.0, 1.0f, 0.0f, 1.0, 1.0);
    }
    m_pAmuletWinEvent = new CEvent(root, kAmuletTime);
    m_pWheelRotateEvent = new CEvent(root, kRotateTime);
    m_pRegentEvent = new CEvent(root, kRotateTime);
}

// Creates the dialog from its layer on the desktop and locks its input until the fade-in has
// ended. Does nothing if Start was given a dialog or if there is no application.
void CPartWheel::BuildDialog()
{
    if (!m_pApplication || m_pDialog)
        return;
    Engine::ref_ptr<Engine::Controls::CBaseControl> built =
        m_pApplication->GetControlsBuilder()->CreateControlsFromLayer(
            m_pWheelPlace->GetLayer("wheel_dlg"), m_pApplication->GetControlsManager()->GetDesktop().get_raw());
    m_pDialog = Engine::ref_ptr<CWheelDlg>(dynamic_cast<CWheelDlg*>(built.get_raw()));
    if (!m_pDialog) {
        // A control of another class already sits on the desktop, so it is closed before the
        // exception leaves.
        if (built)
            built->Close();
        throw Engine::CException("The layer 'wheel_dlg' of 'place/wheel.place' is no CWheelDlg");
    }
    m_pDialog->LockInput();
}

// Pairs each event with a log line and a sample. A triggered event is logged and confirmed even if
// its sample is missing, so running without sound leaves the same log.
void CPartWheel::FireEvents()
{
    const struct
    {
        CEvent* event;
        const char* line;
        Engine::Sound::CSample* sample;
    } events[] = {
        {m_pAmuletWinEvent.get_raw(), "m_pAmuletWinEvent->Confirm();", m_pAmuletUseSample.get_raw()},
        {m_pWheelRotateEvent.get_raw(), "m_pWheelRotateEvent->Confirm();", m_pWheelSample.get_raw()},
        {m_pRegentEvent.get_raw(), "m_pRegentEvent->Confirm();", m_pStaffSample.get_raw()},
    };
    for (const auto& e : events) {
        if (!e.event || !e.event->IsTriggered())
            continue;
        Engine::CLog::GetInstance().WriteLine("%s", e.line);
        e.event->Confirm();
        if (e.sample)
            e.sample->PlayOnce();
    }
}

int CPartWheel::Update(double time, double step)
{
    // Once there is a result the screen stands still: no clock, sound or command is handled any
    // more.
    if (m_nResult != 0)
        return m_nResult;
    // The set-up waits for the first update, because its time is the zero point of all the curves.
    // Built during loading, the flight would already be partly over when first seen.
    if (!m_pScreenTime) {
        if (m_pWheelPlace) {
            m_pLeftDoor = GetSprite("door", "left_door");
            m_pRightDoor = GetSprite("door", "right_door");
        }
        BuildTimeline(time, step);
        BuildDialog();
        if (m_nLevel == kEndingLevel) {
            if (m_pDialog) {
                // The ending offers only the way onward, so the menu button is hidden and the
                // other one gets the focus.
                if (Engine::Controls::CBaseControl* menu = m_pDialog->FindChildByID(kMenu))
                    menu->Hide();
                if (Engine::Controls::CBaseControl* onward = m_pDialog->FindChildByID(kStoryMap))
                    if (m_pApplication && m_pApplication->GetControlsManager())
                        m_pApplication->GetControlsManager()->SetFocus(onward);
            }
            if (m_pApplication) {
                // Progress is reset and saved as soon as the ending appears, not when it is left.
                // The screen itself is not affected, since Start copied the level.
                m_pApplication->GetPlayerProfileSafe().ResetLevelProgress();
                m_pApplication->SaveConfig();
            }
        }
    }
    // The clock moves first, so that the events, the curve values and a fade built below all refer
    // to the same moment.
    m_pScreenTime->SetTime(time, step);
    FireEvents();

    m_bWheelStopped = m_pWheelCurve->IsFinished();
    m_fWheelAngle = m_pWheelCurve->GetValue();
    m_nIndianFrame = m_pIndianCurve ? int(std::floor(m_pIndianCurve->GetValue())) : 0;
    m_nRegentFrame = int(std::floor(m_pRegentCurve->GetValue()));

    // One curve serves both fades, and the pending result tells them apart. With none pending the
    // fade-in is over: input opens and the curve is dropped. Otherwise the fade to black is over
    // and the result becomes final. A command taken during the fade-in would end the screen
    // without a fade to black, which is why input stays locked until then.
    if (m_pFadeCurve && m_pFadeCurve->IsFinished()) {
        if (m_nPendingResult == 0) {
            if (m_pDialog)
                m_pDialog->UnlockInput();
            m_pFadeCurve = nullptr;
        } else {
            m_nResult = m_nPendingResult;
        }
    }
    // After the fade-out the finished curve is kept, so this stays at its end value and the screen
    // remains black.
    m_fFade = m_pFadeCurve ? m_pFadeCurve->GetValue() : 0.0f;

    const int command = m_pDialog ? m_pDialog->GetCommand() : 0;
    if (command == kMenu)
        m_nPendingResult = 1;
    else if (command == kStoryMap)
        m_nPendingResult = 2;
    // The test for a missing curve starts the fade-out only once, even if the dialog reports its
    // command again in later updates.
    if (m_nPendingResult != 0 && !m_pFadeCurve) {
        m_pFadeCurve = new CEasyCurve(m_pScreenTime, 0.0, 1.0, 0.0f, 1.0f, 1.0, 1.0);
        if (m_pDialog)
            m_pDialog->LockInput();
    }
    return m_nResult;
}

bool CPartWheel::IsInputLocked() const
{
    return m_pDialog && m_pDialog->IsInputLocked();
}

bool CPartWheel::IsFinalShown() const
{
    // Stays true after the curve has finished, so the final picture remains until the player
    // leaves.
    return m_pFinalCurve && !m_pFinalCurve->IsBeforeStart();
}

float CPartWheel::GetDoorOffset() const
{
    return m_pDoorCurve ? m_pDoorCurve->GetValue() : 0.0f;
}

float CPartWheel::GetRayValue() const
{
    // Before the timeline is built the ray counts as fully visible.
    return m_pRayCurve ? m_pRayCurve->GetValue() : 1.0f;
}

float CPartWheel::GetWhite() const
{
    // Falls back to 0 when the curve has finished, as the final picture then has its own white
    // cover.
    return m_pWhiteCurve && m_pWhiteCurve->IsRunning() ? m_pWhiteCurve->GetValue() : 0.0f;
}

bool CPartWheel::IsRelicFlying() const
{
    return m_pRelicXCurve && !m_pRelicXCurve->IsFinished();
}

// --- drawing --------------------------------------------------------------------------------

void CPartWheel::FillScreen(uint32_t color)
{
    Engine::Graphics::CGraphics* graphics = m_pApplication->GetGraphics();
    graphics->Enable(Engine::Graphics::Switch_AlphaBlend);
    graphics->SetBlendFunc(Engine::Graphics::Blend_SrcAlpha, Engine::Graphics::Blend_InvSrcAlpha);
    // The empty sprite is stretched over the whole screen and only its colour shows, blended by
    // the alpha in it.
    CAnimSprite::GetEmpty().Draw(0, 0, color, graphics->GetScreenWidth(), graphics->GetScreenHeight());
}

void CPartWheel::Draw()
{
    // Nothing can be drawn before the first update, which fetches the door sprites and builds the
    // curves used below.
    if (!m_pApplication || !m_pApplication->GetGraphics() || !m_pWheelPlace || !m_pScreenTime)
        return;
    if (IsFinalShown())
        DrawFinal();
    else
        DrawWheel();
}

void CPartWheel::DrawFinal()
{
    Engine::Graphics::CGraphics* graphics = m_pApplication->GetGraphics();
    const float v = m_pFinalCurve->GetValue();
    graphics->Disable(Engine::Graphics::Switch_AlphaBlend);
    const Engine::Graphics::PlaceFile::CPlaceLayer* final = m_pWheelPlace->GetLayer("final");
    if (final->GetObjectCount() > 0)
        final->GetObjectAt(0)->GetSpriteObject()->Draw(0.0f, 0.0f, true, 1.0f);
    if (m_pFinalFont) {
        Engine::Graphics::CTextRenderer renderer;
        renderer.SetFont(m_pFinalFont.get_raw());
        // The text comes in as the white goes: at v = 0.25 it is 75 percent opaque under a cover
        // of 25 percent.
        renderer.SetColor(Packed(1.0f, 1.0f, 1.0f, 1.0f - v));
        renderer.DrawTextW(0.0f, 0.0f, m_pApplication->GetLocaleManager().FindString("FINAL_TEXT").c_str(), 800.0f,
                           600.0f, 1.0f, 1.0f, 0x21, 0x40);
    }
    // The controls are drawn before the white and the black, so that both fades cover the buttons
    // too.
    if (Engine::Controls::CControlsManager* controls = m_pApplication->GetControlsManager())
        controls->Draw(nullptr, nullptr);
    FillScreen(Packed(1.0f, 1.0f, 1.0f, v));
    if (m_fFade > 0.0f)
        FillScreen(Packed(0.0f, 0.0f, 0.0f, m_fFade));
}

// Paints from back to front: background, figures, portal, doors, wheel, outlines, relics, rays,
// number, controls, covers and last the flying relic. Moving a step changes what hides what.
void CPartWheel::DrawWheel()
{
    Engine::Graphics::CGraphics* graphics = m_pApplication->GetGraphics();
    graphics->Disable(Engine::Graphics::Switch_AlphaBlend);
    m_pWheelPlace->GetLayer("back")->Draw(0.0f, 0.0f);
    graphics->Enable(Engine::Graphics::Switch_AlphaBlend);
    graphics->SetBlendFunc(Engine::Graphics::Blend_SrcAlpha, Engine::Graphics::Blend_InvSrcAlpha);
    m_pWheelPlace->GetLayer("back2")->Draw(0.0f, 0.0f);

    GetSprite("actors", "regent")->SetFrameWrapped(m_nRegentFrame);
    GetSprite("actors", "indian")->SetFrameWrapped(m_nIndianFrame);
    m_pWheelPlace->GetLayer("actors")->Draw(0.0f, 0.0f);

    // Comes from the application's timer and not from the screen's clock, so the glow goes on
    // changing after the curves have ended.
    const float g = Engine::Geometry::Noise1D(float(2.0 * m_pApplication->GetTimer().GetElapsedSeconds()));

    CSpriteObject* portal = GetSprite("door_bg", "door_bg");
    // The portal turns only at the ending, together with the spinning wheel.
    if (const CAnimSprite* sprite = portal->GetAnimSprite())
        sprite->Draw(portal->GetCenterX(), portal->GetCenterY(), m_nLevel == kEndingLevel ? m_fWheelAngle : 0.0f,
                     Engine::Graphics::SPRITE_FILTER_LINEAR);

    // The offset is negative or 0, so the left door moves left by adding it and the right door
    // moves right by subtracting it. The outlines use the same offset to stay on their doors.
    const float d = GetDoorOffset();
    CSpriteObject* left = GetSprite("door_outlines", "left");
    CSpriteObject* right = GetSprite("door_outlines", "right");
    left->SetColor(Packed(1.0f, 1.0f, 1.0f, g));
    right->SetColor(Packed(1.0f, 1.0f, 1.0f, g));
    left->Draw(d, 0.0f, true, 1.0f);
    right->Draw(-d, 0.0f, true, 1.0f);
    m_pLeftDoor->Draw(d, 0.0f, true, 1.0f);
    m_pRightDoor->Draw(-d, 0.0f, true, 1.0f);

    CSpriteObject* wheel = GetSprite("wheel", "wheel");
    // The wheel turns about its position while its picture is placed by its centre. RelicTarget
    // follows the same geometry for the relics, which is why the flight ends exactly on the drawn
    // relic.
    if (const CAnimSprite* sprite = wheel->GetAnimSprite())
        sprite->Draw(wheel->GetCenter(), wheel->GetAngle() + m_fWheelAngle, wheel->GetPosition() - wheel->GetCenterF(),
                     Engine::Graphics::SPRITE_FILTER_LINEAR);

    // The relic just won joins the wheel when its flight ends.
    const int placed = IsRelicFlying() ? m_nLevel - 1 : m_nLevel;
    const Engine::Graphics::PlaceFile::CPlaceLayer* outlines = m_pWheelPlace->GetLayer("outlines");
    auto drawTurning = [&](CSpriteObject* object, uint32_t color) {
        if (const CAnimSprite* sprite = object->GetAnimSprite())
            sprite->Draw(object->GetCenterF(), color, object->GetAngle() + m_fWheelAngle,
                         object->GetPosition() - object->GetCenterF(), Engine::Graphics::SPRITE_FILTER_LINEAR);
    };
    // At level 3 two relics are drawn during the flight and three after it. The outline's opacity
    // (g + 1) / 2 brings -1 to 1 into 0 to 1, so a g of -0.5 gives 0.25.
    for (int i = 0; i < placed; ++i)
        drawTurning(outlines->GetObjectAt(i)->GetSpriteObject(), Packed(1.0f, 1.0f, 1.0f, (g + 1.0f) * 0.5f));
    // A second loop, so that no outline covers a neighbouring relic.
    for (int i = 0; i < placed; ++i)
        drawTurning(m_Relics[size_t(i)], 0xFFFFFFFFu);

    const float r = GetRayValue();
    // The opacity is stored in the sprites, so both have to be set before the layer draws them.
    GetSprite("front", "ray")->SetColor(Packed(1.0f, 1.0f, 1.0f, r));
    GetSprite("front", "ray_big")->SetColor(Packed(1.0f, 1.0f, 1.0f, GetBigRayAlpha()));
    m_pWheelPlace->GetLayer("front")->Draw(0.0f, 0.0f);

    if (m_pMainFont) {
        const Engine::Graphics::PlaceFile::CPlaceObject* area =
            m_pWheelPlace->GetLayer("wheel")->GetObject("level_number_area");
        const Engine::CWString text =
            FormatLocaleText(m_pApplication->GetLocaleManager().FindString("WHEEL_LEVEL_NUMBER"), {GetShownNumber()});
        Engine::Graphics::CTextRenderer renderer;
        renderer.SetFont(m_pMainFont.get_raw());
        renderer.DrawTextW(float(area->GetPixelLeft()), float(area->GetPixelTop()), text.c_str(),
                           area->GetScaledWidth(), 0.0f, 1.0f, 1.0f, Engine::Graphics::TextLayout_Center, 0);
    }

    if (Engine::Controls::CControlsManager* controls = m_pApplication->GetControlsManager())
        controls->Draw(nullptr, nullptr);
    if (m_pWhiteCurve && m_pWhiteCurve->IsRunning())
        FillScreen(Packed(1.0f, 1.0f, 1.0f, m_pWhiteCurve->GetValue()));
    if (m_fFade > 0.0f)
        FillScreen(Packed(0.0f, 0.0f, 0.0f, m_fFade));

    const int k = m_nLevel - 1;
    // Drawn after the black cover, so the big relic is bright from the first frame while the scene
    // fades in around it. Once the flight ends, the small relic in the wheel takes its place.
    if (IsRelicFlying() && k >= 0 && k < int(m_BigRelics.size())) {
        graphics->Enable(Engine::Graphics::Switch_AlphaBlend);
        graphics->SetBlendFunc(Engine::Graphics::Blend_SrcAlpha, Engine::Graphics::Blend_InvSrcAlpha);
        const float scale = m_pRelicScaleCurve->GetValue();
        m_BigRelics[size_t(k)]->Draw(CVector2(m_pRelicXCurve->GetValue(), m_pRelicYCurve->GetValue()), 0xFFFFFFFFu,
                                     m_pRelicAngleCurve->GetValue(), scale, scale,
                                     Engine::Graphics::SPRITE_FILTER_LINEAR);
    }
}

// --- autotest -------------------------------------------------------------------------------

void CPartWheel::DescribeState(CPartState& state) const
{
    state.emplace_back("wheel_level", std::to_string(m_nLevel));
    state.emplace_back("number", std::to_string(GetShownNumber()));
    // Reports 1 only when a dialog exists and takes input, so a test can wait for it before
    // pressing a button.
    state.emplace_back("input", m_pDialog && !IsInputLocked() ? "1" : "0");
    std::string buttons;
    // Lists the ids of the visible buttons with commas between them. At the ending the menu button
    // is hidden and only the other id is left; with no button the entry is "-".
    if (m_pDialog)
        for (int id : {kMenu, kStoryMap})
            if (const Engine::Controls::CBaseControl* button = m_pDialog->FindChildByID(id))
                if (button->IsVisible(false))
                    buttons += (buttons.empty() ? "" : ",") + std::to_string(id);
    state.emplace_back("buttons", buttons.empty() ? "-" : buttons);
    state.emplace_back("final", IsFinalShown() ? "1" : "0");
}

} // namespace Game
