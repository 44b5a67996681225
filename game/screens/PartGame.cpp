/*
 * Runs one level as a screen: it loads the level's resources, starts each sub-level, steps the
 * board, and shows the messages, statistics and menu around it. Load must come first; after that
 * Update drives everything from a state number and a few dialog pointers. A null m_pSubLevelTime
 * asks the next step to begin a phase, either appearing or disappearing, and the curves hung on
 * that time line tell when the phase is over. PlayStep decides how play ends, and EndSubLevel
 * moves the profile on. The board reaches resources, input and profile through this class.
 */
#include "game/screens/PartGame.h"
#include "game/board/FieldMap.h"

#include "engine/app/Application.h"
#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsManager.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/MemoryLeakTracker.h"
#include "engine/core/Stopwatch.h"
#include "engine/graphics/ObjectManager.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/MouseState.h"
#include "engine/particles/LumoFileManager.h"
#include "engine/platform/Keys.h"
#include "engine/resources/MapFile.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/PlaceObject.h"
#include "engine/resources/SprFile.h"
#include "engine/resources/SprFileLocalManager.h"
#include "engine/sound/Buffer.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SampleLocalManager.h"
#include "engine/sound/SoundManager.h"
#include "game/app/AutotestPlayer.h"
#include "game/app/GameApplication.h"
#include "game/app/PlayerProfile.h"
#include "game/board/LevelDesc.h"
#include "game/dialogs/GameMenuDlgs.h"

#include <cmath>

namespace Game {

using Engine::CException;
using Engine::FormatString;
using Engine::ref_ptr;
using Engine::Graphics::PlaceFile::CPlaceLayer;
using Engine::Graphics::PlaceFile::CPlaceObject;

namespace {

// Stands in for the time left until the fill curve supplies a real value, and is far enough from
// zero that no time-out can fire.
constexpr double kManyTimes = 1000000.0;
// Added to the time limit for each restart the board has counted.
constexpr double kRetrySeconds = 30.0;

} // namespace

int RoundShownScore(double shownScore)
{
    // Rounds halves upwards: 399.5 shows as 400 and 399.4 as 399.
    return int(std::floor(shownScore + 0.5));
}

int ShownLives(int lives, int result)
{
    // Result 2 is set as the pack restarts, so the profile's lives no longer speak of the game
    // just lost and zero is shown instead. A negative count, which the last loss leaves behind,
    // shows as zero too.
    return lives < 0 || result == 2 ? 0 : lives;
}

// Gives the delay to the first warning tick so that the ticks keep step with the real clock. With
// a period of 3 and a clock at 7 the phase is 1 and the delay 3 - 1 - 1 = 1. The result lies above
// -1 and at most at period - 1, so it can be negative.
double FirstTimeLowTick(double realTime, double period)
{
    // Written as a negation so that a NaN period ends here as well, along with zero and negative
    // ones.
    if (!(period > 0.0))
        return 0.0;
    // A positive remainder also for a clock before its start.
    double phase = std::fmod(realTime, period);
    // fmod keeps the sign of the clock: -1 with a period of 3 gives -1, which becomes a phase of
    // 2.
    if (phase < 0.0)
        phase += period;
    return period - phase - 1.0;
}

CPartGame::CPartGame() = default;

// Takes things down from user to used: the music sample leaves the manager before the application
// forgets it, the dialogs close, and the board goes before the field map it was given. The field
// map in turn goes before the map it wraps, and the managers last.
CPartGame::~CPartGame()
{
    if (m_pApplication && m_pApplication->GetMusic()) {
        if (m_pSampleManager)
            m_pSampleManager->ReleaseSample(m_pApplication->GetMusic().get_raw());
        m_pApplication->SetMusic(nullptr);
    }
    MarkBoardInPlay(false);
    CloseDialog(m_pReadyDlg);
    CloseDialog(m_pGoDlg);
    CloseDialog(m_pStatDlg);
    CloseDialog(m_pLoseDlg);
    CloseDialog(m_pWinDlg);
    CloseDialog(m_pGameMenuDlg);
    CloseDialog(m_pTopMenuDlg);
    m_pBoard.reset();
    m_pFieldMap.reset();
    m_pMap = nullptr;
    m_pPlaceManager = nullptr;
    m_pMapManager = nullptr;
    m_pSprManager = nullptr;
}

// --- accessors ---------------------------------------------------------------------------

CPlayerProfile& CPartGame::Profile() const
{
    // Uses the application unchecked, so it is valid only after Load. Callers that may run
    // earlier, such as GetTimeLimit, test the pointer first.
    return m_pApplication->GetPlayerProfileSafe();
}

float CPartGame::Setting(const char* name) const
{
    return m_pApplication->GetSettings().GetFloatSetting(name);
}

double CPartGame::GetRealTime() const
{
    return Engine::CApplication::GetTimer().GetElapsedSeconds();
}

// Adds the sub-level's own time and 30 seconds for each restart: 120 seconds with two restarts
// make 180. A sub-level outside the list, as when the profile has just moved past the last one,
// contributes nothing instead of failing.
double CPartGame::GetTimeLimit() const
{
    const int subLevel = m_pApplication ? Profile().GetSubLevel() : 0;
    double time = 0.0;
    if (m_pLevelDesc && subLevel >= 0 && subLevel < m_pLevelDesc->GetSubLevelCount())
        time = m_pLevelDesc->GetSubLevel(subLevel).GetTime();
    return time + kRetrySeconds * (m_pBoard ? m_pBoard->GetRestartCount() : 0);
}

double CPartGame::GetTimeFraction() const
{
    const double limit = GetTimeLimit();
    if (limit <= 0.0)
        return 0.0;
    // While the statistics run, the fraction sinks with their progress: 60 of 120 seconds left
    // give 0.5, and 0.25 once the count is half done.
    const double counted = m_pStatDlg ? 1.0 - GetStatisticsProgress() : 1.0;
    return m_dTimeLeft / limit * counted;
}

bool CPartGame::IsTimeLow() const
{
    // The fill curve climbs from zero, so without the first test each sub-level would open with
    // the warning. With a limit of 120 seconds the warning starts below 24.
    return !(m_pTimeFillCurve && !m_pTimeFillCurve->IsFinished()) && !m_pStatDlg && m_dTimeLeft > 0.0 &&
        GetTimeFraction() < 0.2 && m_nState == StatePlay;
}

// Copies the board's bonuses, hints and score into the profile before the configuration is
// written; in the other order the save would miss them.
void CPartGame::SaveProgress()
{
    if (m_pBoard) {
        m_pBoard->SaveBonusesToProfile();
        m_pBoard->SaveHintsToProfile();
        Profile().SetScore(m_pBoard->GetScore());
    }
    m_pApplication->SaveConfig();
}

// --- loading -------------------------------------------------------------------------------

void CPartGame::Load(CGameApplication& application)
{
    application.ReportResources();
    m_pTimeLineEmitter = nullptr;
    m_pEffects = nullptr;
    m_pApplication = &application;
    m_pGraphics = application.GetGraphics();
    m_pPlaceManager = new Engine::Graphics::CPlaceFileLocalManager(m_pGraphics);
    m_pSprManager = new Engine::Graphics::CSprFileLocalManager(m_pGraphics);
    m_pMapManager = new Engine::Graphics::CMapFileLocalManager(m_pGraphics);
    m_pFiguresSprites = m_pSprManager->LoadSprFileDelayed("spr/figures.spr");
    const int level = Profile().GetLevel();
    // The record first: a level past the list names the list, not a
    // missing file of that level.
    m_pLevelDesc = &application.GetLevelDesc(level);
    m_pGamePlace = m_pPlaceManager->LoadPlaceFile("place/game.place");
    m_pLevelPlace = m_pPlaceManager->LoadPlaceFile(FormatString("place/level%d.place", level + 1));
    m_pLevelPlace->GetLayer("background");
    m_pRelicObject = m_pLevelPlace->GetLayer("relic")->GetObject("relic")->GetSpriteObject();
    m_pGameSprites = m_pSprManager->LoadSprFileDelayed("spr/game.spr");
    // The fonts are made from the game sprites, so they have to follow the loading of game.spr.
    m_pMainFont = CreateFont("game_main_font");
    m_pScoreFont = CreateFont("game_score_font");
    m_pDlgFont = CreateFont("game_dlg_font");
    m_pHintFont = CreateFont("game_hint_font");

    // These two wrappers are owned here, while m_services keeps bare pointers to them and the
    // board gets the address of m_services. They must therefore exist before the board and outlive
    // it.
    m_pFigureFieldSprites = std::make_unique<CSprFileFieldSprites>(m_pFiguresSprites);
    m_pGameFieldSprites = std::make_unique<CSprFileFieldSprites>(m_pGameSprites);
    m_services.particles = application.GetParticleSystem();
    m_services.sound = &Engine::Sound::CSoundManager::GetInstance();
    m_services.resources = this;
    m_services.figureSprites = m_pFigureFieldSprites.get();
    m_services.gameSprites = m_pGameFieldSprites.get();
    // The corner of this object in the game place is handed to the board, so the place file must
    // be loaded by now.
    const Engine::Geometry::CFloatRect tool = GetGameObjectRect("top_menu", "tool");
    m_pBoard = std::make_unique<CGameField>(this, &m_services, &application.GetSettings(), tool.left, tool.top);
    // The finished relic, the amulet, flies from its place to the middle.
    m_pBoard->SetAmuletPath(m_pBoard->GetRelicDoneHome(), m_pBoard->GetRelicDoneStart());

    m_pSampleManager = new Engine::Sound::CSampleLocalManager(&Engine::Sound::CSoundManager::GetInstance());
    auto sample = [this](const char* name) { return m_pSampleManager->GetSample(name, 1); };
    m_pTimeLowSample = sample("ogg/fx/time_low.ogg");
    m_pLevelEndSample = sample("ogg/fx/level_end.ogg");
    m_pLevelPackEndSample = sample("ogg/fx/level_pack_end.ogg");
    m_pGetReadySample = sample("ogg/fx/get_ready.ogg");
    m_pGoSample = sample("ogg/fx/go.ogg");
    m_pTimeOutSample = sample("ogg/fx/time_out.ogg");
    m_pAmuletFlySample = sample("ogg/fx/amulet_fly.ogg");
}

// --- the board's resources -------------------------------------------------------------------

ref_ptr<Engine::Graphics::CFont> CPartGame::CreateFont(const char* name)
{
    const Engine::CFontDescription& description = m_pApplication->GetLocaleManager().FindFont(name);
    // The description is looked up even without graphics; only the font itself is left null then.
    if (!m_pGraphics)
        return nullptr;
    return m_pGraphics->CreateFont(m_pGameSprites.get_raw(), description);
}

int CPartGame::GetLevelLayerObjectCount(const char* layer)
{
    return m_pLevelPlace->GetLayer(layer)->GetObjectCount();
}

CVector2 CPartGame::GetLevelObjectCenter(const char* layer, const char* object)
{
    const CPlaceObject* found = m_pLevelPlace->GetLayer(layer)->GetObject(object);
    return {float(found->GetCenterX()), float(found->GetCenterY())};
}

// Answers null for an index outside the layer and for an object that is no sprite, whereas
// GetLevelObjectRect throws on a bad index.
CAnimSprite* CPartGame::GetLevelObjectSprite(const char* layer, int index)
{
    const CPlaceLayer* found = m_pLevelPlace->GetLayer(layer);
    if (index < 0 || index >= found->GetObjectCount())
        return nullptr;
    CPlaceObject* object = found->GetObjectAt(index);
    auto* sprite = object ? object->AsSpriteObject() : nullptr;
    return sprite ? sprite->GetAnimSprite() : nullptr;
}

CAnimSprite* CPartGame::GetLevelNamedObjectSprite(const char* layer, const char* object)
{
    return m_pLevelPlace->GetLayer(layer)->GetObject(object)->GetSpriteObject()->GetAnimSprite();
}

Engine::Geometry::CFloatRect CPartGame::GetLevelObjectRect(const char* layer, int index)
{
    const CPlaceLayer* found = m_pLevelPlace->GetLayer(layer);
    // Names the file, the layer and the index, because the caller has no rectangle to fall back
    // on.
    if (index < 0 || index >= found->GetObjectCount())
        throw CException(FormatString("Place file '%s': layer '%s' has no object %d", m_pLevelPlace->GetPath().c_str(),
                                      layer, index));
    const Engine::Geometry::CRect r = found->GetObjectAt(index)->GetPixelRect();
    return Engine::Geometry::CFloatRect(float(r.left), float(r.top), float(r.right), float(r.bottom));
}

Engine::CString CPartGame::GetLevelPlaceFileName()
{
    // Empty until Load has read the level's place file.
    return m_pLevelPlace ? m_pLevelPlace->GetPath() : Engine::CString();
}

Engine::Geometry::CFloatRect CPartGame::GetGameObjectRect(const char* layer, const char* object)
{
    const Engine::Geometry::CRect r = m_pGamePlace->GetLayer(layer)->GetObject(object)->GetPixelRect();
    return Engine::Geometry::CFloatRect(float(r.left), float(r.top), float(r.right), float(r.bottom));
}

Engine::CString CPartGame::GetLocaleString(const char* key)
{
    Engine::CLocaleManager& locale = m_pApplication->GetLocaleManager();
    // An unknown key comes back as its own text, so a missing string shows on the screen by its
    // key.
    if (!locale.HasString(key))
        return key;
    return Engine::EncodeUTF8(locale.FindString(key));
}

// --- the board's host ------------------------------------------------------------------------

bool CPartGame::IsMouseButtonPressed(int button)
{
    // Reports no button before Load has set the application; IsKeyPressed does the same for keys.
    return m_pApplication && m_pApplication->GetMouse().IsButtonPressed(button);
}

bool CPartGame::IsKeyPressed(int code)
{
    return m_pApplication && m_pApplication->GetKeyboard().IsKeyPressed(code);
}

void CPartGame::SetProfileHint(int number, bool shown, double time)
{
    Profile().SetHintShown(number, shown);
    Profile().SetHintTime(number, time);
}

void CPartGame::SetProfileBonusCount(int kind, int count)
{
    Profile().SetBonusCount(kind, count);
}

void CPartGame::AddProfileLife()
{
    Profile().IncLives();
}

// Drops the music here and in the application at once, while the voice is left to fade by itself.
// The next StartMusic then finds nothing playing and starts its piece from silence, even if it is
// the same one.
void CPartGame::FadeOutMusic()
{
    if (!m_pMusic)
        return;
    if (Engine::Sound::CBuffer* voice = m_pMusic->GetBuffer(0))
        voice->FadeOut(2.1f, true);
    m_pMusic = nullptr;
    m_pApplication->SetMusic(nullptr);
}

// --- the level flow --------------------------------------------------------------------------

ref_ptr<CPartGame::Curve> CPartGame::MakeCurve(double start, double duration, float from, float to, double easeIn,
                                               double easeOut)
{
    // The curve hangs on the current sub-level time line: its start counts from that line's
    // beginning, and AreChildrenFinished waits for it. The caller must set the new time line
    // before making curves.
    return ref_ptr<Curve>(new Curve(m_pSubLevelTime, start, duration, from, to, easeIn, easeOut));
}

void CPartGame::StartMusic(const Engine::CString& name)
{
    const ref_ptr<Engine::Sound::CSample>& current = m_pApplication->GetMusic();
    // Music already playing under this name goes on without a restart, which is how neighbouring
    // sub-levels share a piece; the branch below merely brings its volume back up.
    if (!current || current->GetName() != name) {
        // Nothing plays on the way in from a silent screen.
        if (current)
            if (Engine::Sound::CBuffer* voice = current->GetBuffer(0))
                voice->FadeOut(0.5f, true);
        m_pMusic = m_pSampleManager->GetMusic(name);
        if (m_pMusic) {
            if (Engine::Sound::CBuffer* voice = m_pMusic->GetBuffer(0)) {
                // The level is set to zero before the looped play starts, so that the fade begins
                // from silence and not from full volume.
                voice->SetFadeLevel(0.0f);
                voice->FadeIn(1.0f);
            }
            m_pMusic->PlayLooped();
        }
        m_pApplication->SetMusic(m_pMusic);
    } else if (m_pMusic) {
        if (Engine::Sound::CBuffer* voice = m_pMusic->GetBuffer(0))
            voice->FadeIn(0.05f);
    }
}

// Prepares the board and the appearing phase for the sub-level the profile names. Map and places
// are fetched first, then the board is loaded, then the profile applied if this is the first time,
// and last come the new time line and its curves.
void CPartGame::StartSubLevel(double /*time*/)
{
    m_dTimeLeft = kManyTimes;
    CPlayerProfile& profile = Profile();
    const int level = profile.GetLevel(), subLevel = profile.GetSubLevel();
    // The profile counts from zero and the files from one: level 0, sub-level 2 is
    // map/levels/level1-3.map.
    const Engine::CString mapName = FormatString("map/levels/level%d-%d.map", level + 1, subLevel + 1);
    // Compares with the normalised name, the form in which the map keeps it. EndSubLevel clears
    // m_pMap, so a retry reads the map again although its name has not changed.
    if (!m_pMap || m_pMap->GetName() != Engine::Graphics::NormalizeFileName(mapName)) {
        // The wrapper goes first because it stands on the map that the next line replaces.
        m_pFieldMap.reset();
        m_pMap = m_pMapManager->LoadMapFile(mapName);
        m_pFieldMap = std::make_unique<CMapFileFieldMap>(m_pMap);
    }
    const Engine::CString placeName = FormatString("place/level%d-%d.place", level + 1, subLevel + 1);
    if (!m_pSubLevelPlace || m_pSubLevelPlace->GetPath() != placeName)
        m_pSubLevelPlace = m_pPlaceManager->GetPlaceFile(placeName);
    const CPlaceLayer* field = m_pSubLevelPlace->GetLayer("field");
    m_pFieldObject = field->GetObject("field")->GetSpriteObject();
    const CPlaceObject* area = field->GetObject("field_area");
    // Checked before GetSubLevel is asked, so a saved profile that points past the list produces a
    // message with one-based numbers.
    if (subLevel < 0 || subLevel >= m_pLevelDesc->GetSubLevelCount())
        throw CException(FormatString("sub-level %d of level %d is not in xml/levels.xml (%d sub-levels)", subLevel + 1,
                                      level + 1, m_pLevelDesc->GetSubLevelCount()));
    const CSubLevelDesc& desc = m_pLevelDesc->GetSubLevel(subLevel);
    StartMusic(desc.GetMusic());
    m_pBoard->LoadFromMap(m_pLevelDesc, &desc, float(area->GetPixelLeft()), float(area->GetPixelTop()),
                          m_pFieldMap.get());
    // The profile feeds the board once for each screen. From then on the board carries its own
    // score, bonuses and hints from one sub-level to the next, and applying the profile again
    // could put older values over them.
    if (!m_bProfileApplied) {
        m_bProfileApplied = true;
        // Relics of the sub-levels already behind count as collected: entering the third one after
        // sub-levels with 3 and 4 relics starts with 7.
        int carried = 0;
        for (int i = 0; i < subLevel; ++i)
            carried += m_pLevelDesc->GetSubLevel(i).GetRelics();
        m_pBoard->SetupRelics(carried);
        m_pBoard->SetScore(profile.GetScore());
        m_dShownScore = profile.GetScore();
        std::vector<int> bonuses;
        for (int kind = 0; kind < CPlayerProfile::GetBonusKindCount(); ++kind)
            bonuses.push_back(profile.GetBonusCount(kind));
        m_pBoard->SetupBonuses(bonuses);
        for (int hint = 0; hint < kHintCount; ++hint) {
            m_pBoard->SetHintShown(hint, profile.GetHintShown(hint));
            m_pBoard->SetHintTime(hint, profile.GetHintTime(hint));
        }
    }
    m_pBoard->SnapshotHints();
    m_pBoard->PlaceRelicPieces();
    // Must stand before the MakeCurve calls below, which attach to whatever time line is current.
    m_pSubLevelTime = new Engine::KeyFramer::CEndlessTimeSpan(m_pScreenTime, 0.0);
    // Only the first sub-level fades in from black and slides the relic in from its own width to
    // the left. Later ones use curves of zero length that stay at 0, so nothing moves and nothing
    // delays the start.
    if (m_bFirstSubLevel) {
        m_pScreenFadeCurve = MakeCurve(0.0, Setting("level_background_appear_time"), 1.0f, 0.0f, 0.0, 0.0);
        m_pRelicSlideCurve = MakeCurve(Setting("level_relic_appear_start_time"), Setting("level_relic_appear_time"),
                                       -float(m_pRelicObject->GetPixelWidth()), 0.0f, 0.0, 1.0);
    } else {
        m_pScreenFadeCurve = MakeCurve(0.0, 0.0, 0.0f, 0.0f, 0.0, 0.0);
        m_pRelicSlideCurve = MakeCurve(0.0, 0.0, 0.0f, 0.0f, 0.0, 0.0);
    }
    m_pFieldAlphaCurve = MakeCurve(Setting("level_field_alpha_appear_start_time"),
                                   Setting("level_field_alpha_appear_time"), 0.0f, 1.0f, 0.0, 1.0);
    m_pItemsAlphaCurve =
        MakeCurve(Setting("level_items_appear_start_time"), Setting("level_items_appear_time"), 0.0f, 1.0f, 0.0, 0.0);
    // The clock fills from zero to the limit in two seconds: with 120 seconds it shows 60 after
    // one. As a child of the time line it also keeps play from starting before it is full.
    m_pTimeFillCurve = MakeCurve(0.0, 2.0, 0.0f, float(GetTimeLimit()), 0.0, 0.0);
}

// Starts the fade-out after a win or a loss. It runs a second time for the last sub-level, when
// the amulet has landed and the whole screen is to go dark.
void CPartGame::StartDisappear()
{
    m_pBoard->StopFireEffects(false);
    // The second phase of the last sub-level, after the amulet: the screen
    // goes to black while the field, faded already, stays out.
    const bool closing =
        m_pStatDlg && m_nState != StateLevelComplete && Profile().GetSubLevel() + 1 >= m_pLevelDesc->GetSubLevelCount();
    m_pSubLevelTime = new Engine::KeyFramer::CEndlessTimeSpan(m_pScreenTime, 0.0);
    m_pRelicSlideCurve = MakeCurve(0.0, 0.0, 0.0f, 0.0f, 0.0, 0.0);
    const double fieldStart = Setting("level_field_alpha_disappear_start_time");
    const double fieldTime = Setting("level_field_alpha_disappear_time");
    if (closing) {
        m_pScreenFadeCurve = MakeCurve(0.0, 1.0, 0.0f, 1.0f, 0.0, 0.0);
        // Goes from 0 to 0 but keeps the usual start and length, so the field stays hidden while
        // the phase takes its normal time.
        m_pFieldAlphaCurve = MakeCurve(fieldStart, fieldTime, 0.0f, 0.0f, 1.0, 0.0);
    } else {
        m_pScreenFadeCurve = MakeCurve(0.0, 0.0, 0.0f, 0.0f, 0.0, 0.0);
        m_pFieldAlphaCurve = MakeCurve(fieldStart, fieldTime, 1.0f, 0.0f, 1.0, 0.0);
    }
    m_pItemsAlphaCurve = MakeCurve(Setting("level_items_disappear_start_time"), Setting("level_items_disappear_time"),
                                   1.0f, 0.0f, 0.0, 0.0);
}

// Plays the warning sound once per period while time is low. The event is dropped as soon as the
// condition ends, so the next low spell works out its first tick afresh from the real clock.
void CPartGame::UpdateTimeLow()
{
    if (!IsTimeLow()) {
        m_pTimeLowEvent = nullptr;
        return;
    }
    const double period = m_fTimeLowPeriod;
    if (!m_pTimeLowEvent)
        m_pTimeLowEvent = new Engine::KeyFramer::COneTimeEvent(m_pScreenTime, FirstTimeLowTick(GetRealTime(), period));
    if (m_pTimeLowEvent->IsTriggered()) {
        // Moves the event on by whole periods, which keeps the rhythm that FirstTimeLowTick set
        // up.
        m_pTimeLowEvent->SkipPeriods(period);
        if (m_pTimeLowSample)
            m_pTimeLowSample->PlayOnce();
    }
}

// Opens the game menu on Escape or on the top bar's command, and acts on the command chosen in it.
// While the menu is open Update takes no play step, so the clock stands still.
void CPartGame::UpdateMenu(double time)
{
    const bool escape = m_pApplication->GetKeyboard().IsKeyPressed(Engine::Platform::Key::Escape);
    if ((escape || GetTopMenuCommand() == CGameTopMenuDlg::kMenuId) && !m_pGameMenuDlg) {
        // A command left standing would open the menu again as soon as it had been closed.
        ClearTopMenuCommand();
        m_pBoard->CloseAllHints(time);
        m_pGameMenuDlg = OpenDialog("gamemenu_dlg");
        if (m_pGameMenuDlg)
            m_pGameMenuDlg->SetFont(m_pHintFont.get_raw(), true);
        // The top bar must not take input under the menu; both ways out of the menu unlock it
        // again.
        if (m_pTopMenuDlg)
            m_pTopMenuDlg->LockInput();
        m_pMenuFadeCurve = ref_ptr<Curve>(
            new Curve(m_pScreenTime, 0.0, Setting("level_fade_time"), 0.0f, Setting("level_fade_alpha"), 0.0, 1.0));
        // The curve starts at the screen's last time; this step's time comes
        // with the screen's next setting.
    }
    // With the menu open the finished curve is kept, since its last value is the darkness behind
    // the menu. After closing it goes once finished, and the fade reads 0 from the next step.
    if (!m_pGameMenuDlg && m_pMenuFadeCurve && m_pMenuFadeCurve->IsFinished())
        m_pMenuFadeCurve = nullptr;
    if (m_pGameMenuDlg) {
        switch (GetMenuCommand()) {
        case CGameMenuDlg::kMainMenuId:
            // Unlike results 1 and 2, this one does not stop Update from running its later steps.
            m_nResult = 3;
            if (m_pTopMenuDlg)
                m_pTopMenuDlg->UnlockInput();
            Profile().ResetIfAtStart();
            break;
        case CGameMenuDlg::kResumeId:
            CloseDialog(m_pGameMenuDlg);
            if (m_pTopMenuDlg)
                m_pTopMenuDlg->UnlockInput();
            break;
        default:
            break;
        }
    }
}

// Advances the screen by one step: effects, phase changes, curve values, menu, board, statistics
// and last the end of the sub-level. The step always returns 0; the outcome is left in m_nResult.
int CPartGame::Update(double time, double dt)
{
    if (m_pApplication->GetKeyboard().IsKeyPressed(Engine::Platform::Key::F4))
        Engine::CMemoryLeakTracker::GetInstance().ReportLeaks();
    // The effects wait for the first step, as the emitter needs a start time that Load does not
    // have.
    if (!m_pEffectManager) {
        m_pEffectManager = new Engine::Particles::CLumoFileLocalManager(m_pApplication->GetParticleSystem());
        m_pEffects = m_pEffectManager->LoadFile("lumo/game.elumo");
    }
    if (!m_pTimeLineEmitter && m_pEffects)
        m_pTimeLineEmitter = m_pEffects->CreateEmitter("time_line", float(time));
    m_pEffectManager->Update(float(time), float(dt));
    // Once the level is finished or the game lost, only the effects above still move.
    if (m_nResult == 1 || m_nResult == 2)
        return 0;
    // A missing screen time marks the very first step, which sets the starting state and opens the
    // top bar.
    if (!m_pScreenTime) {
        m_pScreenTime = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, time);
        m_pScreenTime->SetTime(time, dt);
        m_nState = StatePlay;
        m_bPlaying = false;
        m_bFirstSubLevel = true;
        m_dTimeLeft = kManyTimes;
        m_pTopMenuDlg = OpenDialog("top_menu_dlg");
    }
    UpdateTimeLow();
    // PlayStep and EndSubLevel clear the time line when a phase is over; here the state decides
    // which phase replaces it. For a completed level the win message must still be open, or the
    // fade-out would start again during the amulet's flight.
    if (m_nState == StatePlay && !m_pSubLevelTime)
        StartSubLevel(time);
    if (!m_pSubLevelTime && (m_nState == StateSubLevelEnd || (m_nState == StateLevelComplete && m_pWinDlg)))
        StartDisappear();

    // This value and the clock's are read before the screen time moves, so they belong to the last
    // step; the four curves below it are read after and belong to this one.
    m_fMenuFade = m_pMenuFadeCurve ? m_pMenuFadeCurve->GetValue() : 0.0f;
    if (m_pTimeFillCurve && !m_pTimeFillCurve->IsFinished())
        m_dTimeLeft = m_pTimeFillCurve->GetValue();
    m_pScreenTime->SetTime(time, dt);
    m_fRelicOffset = m_pRelicSlideCurve ? m_pRelicSlideCurve->GetValue() : 0.0f;
    m_fFieldAlpha = m_pFieldAlphaCurve ? m_pFieldAlphaCurve->GetValue() : 0.0f;
    m_fScreenFade = m_pScreenFadeCurve ? m_pScreenFadeCurve->GetValue() : 0.0f;
    m_fItemsAlpha = m_pItemsAlphaCurve ? m_pItemsAlphaCurve->GetValue() : 0.0f;

    UpdateMenu(time);
    // A click on the board while the player moves there takes the keys from
    // the top bar's Menu button, where Enter and Space would open the menu;
    // under the menu or the messages the board is a picture, and the keys
    // stay with their buttons.
    MarkBoardInPlay(m_nState == StatePlay && m_bPlaying && !m_pGameMenuDlg);
    m_pBoard->StartRowAppear(m_fItemsAlpha);
    const Engine::Input::CMouseState& mouse = m_pApplication->GetMouse();
    const int mouseX = mouse.GetX(), mouseY = mouse.GetY();
    const CGameField::TimeParent root(m_pScreenTime);
    // Play waits until the curves of the appearing phase have ended and no menu is open. In the
    // remaining cases the board gets only its timers and takes no moves.
    if (m_nState == StatePlay && m_pSubLevelTime && m_pSubLevelTime->AreChildrenFinished() && !m_pGameMenuDlg) {
        // A win ends the step at once, before the statistics and the end of the sub-level are
        // looked at; the fade-out begins with the next step.
        if (PlayStep(time, dt, mouseX, mouseY))
            return 0;
    } else if ((m_nState == StateLevelComplete || m_nState == StateSubLevelEnd) && !m_pBoard->IsLevelIdle()) {
        // After the end the board goes on working until it has settled, because EndSubLevel waits
        // for IsLevelIdle.
        m_pBoard->Think(root, time, dt, mouseX, mouseY);
    } else {
        m_pBoard->UpdateTimers(root, time, dt, mouseX, mouseY);
    }
    m_pBoard->UpdateAmuletFlight(time, dt);
    // Comes before EndSubLevel because it can switch the state to StateSubLevelEnd, which that
    // method reads.
    UpdateStatistics(time, dt);
    EndSubLevel(time, dt);
    return 0;
}

// Takes play through its stages: the ready message, the go message, then the moves, with one
// return per stage so that just one of them acts in a step. It returns true only when the
// sub-level has been won; a loss returns false and lets the rest of Update run.
bool CPartGame::PlayStep(double time, double dt, int mouseX, int mouseY)
{
    m_pBoard->StartFireEffects(time, dt);
    if (!m_pReadyDlg && !m_pGoDlg && !m_bPlaying) {
        m_pReadyDlg = OpenMessage("ready_dlg", "ready_dlg_letters");
        if (m_pGetReadySample)
            m_pGetReadySample->PlayOnce();
        return false;
    }
    if (m_pReadyDlg && !m_pGoDlg) {
        if (IsMessageFinished(m_pReadyDlg)) {
            if (m_pGoSample)
                m_pGoSample->PlayOnce();
            CloseDialog(m_pReadyDlg);
            m_pGoDlg = OpenMessage("go_dlg", "go_dlg_letters");
        }
        return false;
    }
    if (m_pGoDlg) {
        if (IsMessageFinished(m_pGoDlg)) {
            CloseDialog(m_pGoDlg);
            // From here on neither message opens again until EndSubLevel clears the flag.
            m_bPlaying = true;
        }
        return false;
    }
    if (!m_bPlaying)
        return false;
    m_pBoard->Think(CGameField::TimeParent(m_pScreenTime), time, dt, mouseX, mouseY);
    const double target = m_pBoard->GetScore();
    // The shown score follows the board's by at most this much per step and never overshoots: from
    // 100 towards 130 with a speed of 12 it shows 112, 124 and 130.
    const double speed = Setting("level_score_update_speed");
    if (target < m_dShownScore)
        m_dShownScore = std::max(target, m_dShownScore - speed);
    else if (target > m_dShownScore)
        m_dShownScore = std::min(target, m_dShownScore + speed);
    // The clock runs only while the top bar is the sole dialog and the board does not hold it, so
    // reading a message costs no time.
    if (HasOnlyTopMenu() && !m_pBoard->IsClockHeld())
        m_dTimeLeft -= dt;
    // Tested before the clock, so a winning move in the very step in which the time runs out still
    // counts as a win.
    if (m_pBoard->IsSubLevelWon()) {
        // A hint bubble that came with the winning move would stay under the
        // win message, where no click reaches it, and the sub-level would
        // wait for it for ever: it closes as the message opens.
        m_pBoard->CloseAllHints(time);
        // The index starts at zero: with five sub-levels, index 4 is the last, since 4 + 1 reaches
        // the count.
        if (Profile().GetSubLevel() + 1 >= m_pLevelDesc->GetSubLevelCount()) {
            if (m_pLevelPackEndSample)
                m_pLevelPackEndSample->PlayOnce();
            m_nState = StateLevelComplete;
            // Every piece of the level is in: the finished relic comes home.
            m_pBoard->StartRelicDone(CGameField::TimeParent(m_pScreenTime));
        } else {
            if (m_pLevelEndSample)
                m_pLevelEndSample->PlayOnce();
            m_nState = StateSubLevelEnd;
        }
        // Makes the next Update call StartDisappear.
        m_pSubLevelTime = nullptr;
        m_pWinDlg = OpenMessage("win_dlg", "win_dlg_letters");
        return true;
    }
    if (m_dTimeLeft < 0.0) {
        if (m_pTimeOutSample)
            m_pTimeOutSample->PlayOnce();
        // The life goes before the message is chosen, because the choice reads the new count. Zero
        // lives left still allow another try; only a count below zero is the end of the game.
        Profile().LoseLife();
        m_pLoseDlg = OpenMessage("lose_dlg", Profile().GetLives() >= 0 ? "lose_dlg_letters" : "gameover_dlg_letters");
        m_pSubLevelTime = nullptr;
        m_nState = StateSubLevelEnd;
        return false;
    }
    // A board without moves ends the sub-level like a time-out but costs no life.
    if (m_pBoard->IsStuck()) {
        m_pBoard->CloseAllHints(time);
        if (m_pTimeOutSample)
            m_pTimeOutSample->PlayOnce();
        m_pLoseDlg = OpenMessage("lose_dlg", "no_moves_dlg_letters");
        m_pSubLevelTime = nullptr;
        m_nState = StateSubLevelEnd;
    }
    return false;
}

void CPartGame::UpdateStatistics(double time, double dt)
{
    if (m_pStatDlg) {
        // While the statistics are open, the board's score and the shown one both take the running
        // count, so the two displays agree.
        const int running = GetStatisticsRunningScore();
        m_pBoard->SetScore(running);
        m_dShownScore = running;
    }
    // On the last sub-level a closed count does not end the level yet: the dialog is hidden but
    // kept, and the amulet sets off once.
    if (m_pStatDlg && IsStatisticsDone() && m_nState == StateLevelComplete && !m_pBoard->HasAmuletFlightStarted()) {
        m_pStatDlg->Hide();
        m_pBoard->StartAmuletFlight(time, dt);
        if (m_pAmuletFlySample)
            m_pAmuletFlySample->PlayOnce();
    }
    // The landing turns a completed level into an ordinary end, which lets Update start the
    // closing fade.
    if (m_nState == StateLevelComplete && m_pBoard->IsAmuletFlightDone())
        m_nState = StateSubLevelEnd;
}

// Moves on once the fade-out is over, the board is quiet and the open message has finished. A loss
// clears the board for a retry, a win opens the statistics, and finished statistics advance the
// profile; a won sub-level therefore passes through here at least twice.
void CPartGame::EndSubLevel(double time, double dt)
{
    if (m_nState != StateLevelComplete && m_nState != StateSubLevelEnd)
        return;
    if (!m_pSubLevelTime || !m_pSubLevelTime->AreChildrenFinished() || !m_pBoard->IsLevelIdle())
        return;
    const bool lost = m_pLoseDlg && IsMessageFinished(m_pLoseDlg);
    const bool won = m_pWinDlg && IsMessageFinished(m_pWinDlg);
    const bool counted = m_pStatDlg && IsStatisticsDone();
    if (!lost && !won && !counted)
        return;
    // A won sub-level forgets its retries below, but the time it took
    // includes the 30 s each retry added.
    const double timeLimit = GetTimeLimit();
    if (m_pLoseDlg)
        m_pBoard->ResetRelicTiles();
    else
        m_pBoard->CommitHintStates();
    // Whatever follows, a retry or the next sub-level, starts without the screen's opening fade
    // and with the ready message again.
    m_bFirstSubLevel = false;
    m_bPlaying = false;
    CPlayerProfile& profile = Profile();
    if (m_pLoseDlg) {
        m_pSubLevelTime->RemoveAllChildren();
        m_pSubLevelTime = nullptr;
        if (profile.GetLives() < 0) {
            m_nResult = 2;
            // The board's state reaches the profile before the pack starts
            // again, so that what is saved is what the profile holds.
            if (m_pBoard) {
                m_pBoard->SaveBonusesToProfile();
                m_pBoard->SaveHintsToProfile();
                profile.SetScore(m_pBoard->GetScore());
            }
            profile.RestartPack();
            m_pApplication->SaveConfig();
        }
        m_pBoard->Clear();
        m_pFieldMap.reset();
        // Forces StartSubLevel to load the map anew for the retry.
        m_pMap = nullptr;
        // With the time line cleared, this state starts the sub-level again at the next Update.
        // After a lost game, result 2 ends Update before it gets that far.
        m_nState = StatePlay;
        CloseDialog(m_pLoseDlg);
        return;
    }
    if (m_pStatDlg) {
        // Read while the dialog still exists, as it is closed further down. The final score
        // replaces the running one in case the count was cut short.
        const int score = GetStatisticsFinalScore();
        m_pBoard->SetScore(score);
        m_dShownScore = score;
        m_pSubLevelTime->RemoveAllChildren();
        m_pSubLevelTime = nullptr;
        profile.AdvanceSubLevel();
        // The statistics have already counted the rest of the clock.
        m_dTimeLeft = 0.0;
        if (profile.GetSubLevel() >= m_pLevelDesc->GetSubLevelCount()) {
            if (m_pBoard->IsAmuletFlightDone()) {
                m_nResult = 1;
                profile.AdvanceLevel();
                SaveProgress();
            } else {
                m_pBoard->StartAmuletFlight(time, dt);
                // The amulet is still in the air, so the level is not over and the index steps
                // back to the last sub-level. StartDisappear needs it there to recognise the
                // closing phase, and when that has faded this branch runs again and advances for
                // good.
                profile.RetreatSubLevel();
            }
        } else {
            CloseDialog(m_pStatDlg);
            m_nState = StatePlay;
            SaveProgress();
        }
        return;
    }
    // The time line is kept, with its curves already finished, so the statistics need no further
    // fade before they can end the sub-level.
    if (m_pWinDlg) {
        m_pStatDlg = OpenDialog("stat_dlg");
        if (m_pStatDlg)
            m_pStatDlg->SetFont(m_pScoreFont.get_raw(), true);
        // Uses the limit taken at the top, before Clear below can change what GetTimeLimit would
        // return.
        FillStatistics(timeLimit);
        m_pBoard->Clear();
        m_pFieldMap.reset();
        m_pMap = nullptr;
        CloseDialog(m_pWinDlg);
    }
}

// --- autotest ------------------------------------------------------------------------------------

bool CPartGame::FindBoardPoint(int col, int row, bool firstItemInRow, int& x, int& y) const
{
    if (!m_pBoard)
        return false;
    // A negative row counts from the end: with 8 rows, -1 means row 7. It is added only once, so
    // -9 becomes -1 and is refused.
    if (firstItemInRow) {
        if (row < 0)
            row += m_pBoard->GetRowCount();
        if (row < 0 || row >= m_pBoard->GetRowCount())
            return false;
        // Stops at the first item, or one past the last column if the row is empty. IsInside
        // refuses that column next, before GetItem is asked about it.
        for (col = 0; col < m_pBoard->GetColumnCount() && !m_pBoard->GetItem(col, row); ++col) {}
    }
    if (!m_pBoard->IsInside(col, row) || (firstItemInRow && !m_pBoard->GetItem(col, row)))
        return false;
    const CVector2 centre = m_pBoard->GetCellCenter(col, row);
    // The outputs are written only on success; after false the caller's values are unchanged.
    x = int(std::lround(centre.x));
    y = int(std::lround(centre.y));
    return true;
}

// Lists the screen's state as pairs of name and text for the automatic player. The pairs up to the
// scenery are present at every call, with zeros or "busy" when there is no board; those of the
// statistics follow only while that dialog exists.
void CPartGame::DescribeState(CPartState& state) const
{
    auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f", value);
        return std::string(text);
    };
    state.emplace_back("state", std::to_string(m_nState));
    state.emplace_back("playing", m_bPlaying ? "1" : "0");
    // Both the level and the board itself must be at rest to count as idle.
    state.emplace_back("board", m_pBoard && m_pBoard->IsLevelIdle() && m_pBoard->IsIdle() ? "idle" : "busy");
    state.emplace_back("timeleft", number(m_dTimeLeft));
    state.emplace_back("limit", number(GetTimeLimit()));
    state.emplace_back("waves", std::to_string(m_pBoard ? m_pBoard->GetRemovalWaves() : 0));
    state.emplace_back("board_score", std::to_string(m_pBoard ? m_pBoard->GetScore() : 0));
    state.emplace_back("relics",
                       std::to_string(m_pBoard ? m_pBoard->GetCollectedRelicCount() : 0) + "/" +
                           std::to_string(m_pBoard ? m_pBoard->GetRelicGoal() : 0));
    state.emplace_back("dialog", GetOpenDialogName());
    state.emplace_back("menu_open", m_pGameMenuDlg ? "1" : "0");
    state.emplace_back("focus", AutotestFocusName(m_pApplication ? m_pApplication->GetControlsManager() : nullptr));
    state.emplace_back("hint", m_pBoard && m_pBoard->IsHintOpen() ? "1" : "0");
    state.emplace_back("scenery",
                       std::to_string(m_drawnScenery[0]) + "," + std::to_string(m_drawnScenery[1]) + "," +
                           std::to_string(m_drawnScenery[2]));
    if (m_pStatDlg)
        DescribeStatistics(state);
}

} // namespace Game
