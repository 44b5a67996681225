/*
 * Plays sub-levels of the game without a window or a person and reports how they went. CLevelPack
 * loads the level list, settings, sprites and maps over a null graphics device, and a CSession
 * runs one sub-level with them, serving its board as host and as source of resources. The session
 * waits until the board rests, asks ChooseAction what to do and carries the answer out as mouse
 * clicks in fixed time steps. The shared random generator is replaced before each session starts,
 * so sessions must run one after another, not interleaved.
 */
#include "game/autoplay/LevelPack.h"

#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "engine/graphics/Graphics_Null.h"
#include "engine/resources/MapFile.h"
#include "engine/resources/SprFileManager.h"
#include "engine/scene/EndlessTimeSpan.h"
#include "game/board/BoardText.h"

#include <cmath>
#include <cstdio>

namespace Game {

namespace {

// A hint bubble that the player closes with its button.
class CPlayerHint : public IFieldHintDialog
{
public:
    void LoadTipSprites(IFieldSprites*) override {}
    void SetTextFont(Engine::Graphics::CFont*) override {}
    void SetHintText(const Engine::CString&) override {}
    void FitToText() override {}
    void StartFadeIn() override {}
    void PlaceAt(const std::vector<CVector2>&) override {}
    // Pressing only sets a flag; whoever holds the dialog learns of it by asking here.
    int GetResult() const override { return m_pressed ? kResultClosed : 0; }
    void Close() override {}
    void Press() { m_pressed = true; }

private:
    bool m_pressed = false;
};

// One game of one sub-level, restarts included. The services handed to the board point back to
// this object, so it must stay where it is and outlive the board; the pack must outlive both.
class CSession : public IGameFieldHost, public IGameFieldResources
{
public:
    // Seconds of game time in one Step: 30 steps make a second.
    static constexpr double kStep = 1.0 / 30.0;

    // Level and sub count from 0 and are not checked here; callers run CheckRange first.
    CSession(CLevelPack& pack, int level, int sub) : m_pack(pack), m_level(pack.GetLevels()[size_t(level)])
    {
        m_subLevel = &m_level.GetSubLevel(sub);
        // Summed over all sub-levels of the level, not just the one being played.
        for (int s = 0; s < m_level.GetSubLevelCount(); ++s)
            m_relicTiles += m_level.GetSubLevel(s).GetRelics();
        m_services.resources = this;
        m_services.figureSprites = &pack.GetFigureSprites();
        m_services.gameSprites = &pack.GetGameSprites();
        m_map = pack.LoadMap(level, sub);
        m_root = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
    }
    // Members die in reverse order, so without this the hints and the time root would go before
    // the board.
    ~CSession() override { m_field.reset(); }

    // Builds a new board for the first try and for every restart. Only the clock returns to 0:
    // steps and moves in the result go on counting.
    void Start()
    {
        // The panels lie right of the board, as on the level screen: a
        // click on a cell must not pick a tool or a bonus.
        m_field = std::make_unique<CGameField>(this, &m_services, &m_pack.GetSettings(), kPanelX, 300.0f);
        m_field->LoadFromMap(&m_level, m_subLevel, 0.0f, 0.0f, m_map.get());
        m_field->PlaceRelicPieces();
        m_field->SnapshotHints();
        m_clock = 0;
    }

    const CGameField& GetField() const { return *m_field; }

    SAutoPlayResult Play()
    {
        Start();
        // The time limit in steps: 120 s make about 3600. It is tested between actions, so a long
        // use of a tool can run past it.
        const int limit = int(std::ceil(double(m_subLevel->GetTime()) / kStep));
        while (m_clock < limit && !Won()) {
            if (m_field->IsStuck()) {
                // The level screen starts a board without moves again,
                // with its full time and no life taken.
                m_result.stuck = true;
                // Counted before the test: with three restarts allowed, the fourth stuck board
                // ends the game and restarts then reads 4.
                if (++m_result.restarts > kMaxRestarts)
                    break;
                Start();
                continue;
            }
            if (!Resting()) {
                Idle();
                continue;
            }
            const SAutoAction action = ChooseAction(*m_field);
            switch (action.kind) {
            case SAutoAction::kMove:
                PlayMove(action.move);
                break;
            case SAutoAction::kTool:
                UseTool(action);
                break;
            case SAutoAction::kBonus:
                UseBonus(action);
                break;
            default:
                // With nothing to do, time must still pass, or the loop would never reach its
                // limit.
                Idle();
                break;
            }
        }
        m_result.won = Won();
        if (!m_result.won)
            m_result.lastBoard = WritePlayGrid(*m_field);
        // Score and relics come from the last board alone; what earlier tries earned went with
        // their boards.
        m_result.score = m_field->GetScore();
        m_result.collected = m_field->GetCollectedRelicCount();
        return m_result;
    }

    // IGameFieldHost
    void SetCursorFlag(bool) override {}
    // The flags are up only while Step runs Think, so a click lasts exactly one step.
    bool IsMouseButtonPressed(int button) override { return (button == 0 && m_click) || (button == 1 && m_rightClick); }
    // IGameFieldResources
    Engine::ref_ptr<Engine::Graphics::CFont> CreateFont(const char*) override { return nullptr; }
    int GetLevelLayerObjectCount(const char*) override { return m_relicTiles; }
    CVector2 GetLevelObjectCenter(const char*, const char*) override { return {0.0f, 0.0f}; }
    // Bonus slot k ("bonus<k>") at (kPanelX + 60 (k - 1), 10).
    Engine::Geometry::CFloatRect GetGameObjectRect(const char*, const char* object) override
    {
        // A name of another form leaves k at 1 and gets the first slot. "bonus3" starts at 4000 +
        // 120 = 4120 and is 56 wide.
        int k = 1;
        std::sscanf(object, "bonus%d", &k);
        const float left = kPanelX + 60.0f * float(k - 1);
        return {left, 10.0f, left + 56.0f, 66.0f};
    }
    Engine::ref_ptr<IFieldHintDialog> CreateHintDialog(const char*) override
    {
        Engine::ref_ptr<CPlayerHint> hint(new CPlayerHint);
        // The session keeps its own reference so that Step can press the hint.
        m_hints.push_back(hint);
        return Engine::ref_ptr<IFieldHintDialog>(hint.get_raw());
    }

private:
    static constexpr int kMaxRestarts = 3;
    // Right of the largest board (64 cells of the maps' size).
    static constexpr float kPanelX = 4000.0f;

    bool Won() const
    {
        if (m_subLevel->GetNeedClear() && !m_field->AreAllCellsCleared())
            return false;
        // Without the first test, a board with no relic pieces and a goal of 0 would count as won
        // at once.
        return m_field->GetRelicsPlaced() > 0 && m_field->GetCollectedRelicCount() >= m_subLevel->GetRelics();
    }

    bool Resting()
    {
        // An idle board may still hold a run about to be removed, hence FindMatches; a choice made
        // then would be about a board that is going to change.
        return m_field->IsIdle() && !m_field->IsHintOpen() && !m_field->IsAnyStoneMoving() &&
            !m_field->GetSelectedTool() && !m_field->GetSelectedBonus() && !m_field->FindMatches();
    }

    void Step(CVector2 pointer, bool click, bool rightClick = false)
    {
        // The level's clock stands while a hint is open.
        const bool held = m_field->IsHintOpen();
        ++m_result.steps;
        // Time follows the total steps, not m_clock, so it never runs backwards after a restart.
        const double time = double(m_result.steps) * kStep;
        m_click = click;
        m_rightClick = rightClick;
        m_root->SetTime(time, kStep);
        m_field->Think(m_root, time, kStep, int(std::floor(pointer.x)), int(std::floor(pointer.y)));
        m_click = m_rightClick = false;
        // The hint state was read before Think, so the step that opens a hint still counts and the
        // one that closes it does not.
        if (!held)
            ++m_clock;
        // Any hint that opened is read and closed.
        for (const auto& hint : m_hints)
            hint->Press();
        m_hints.clear();
    }
    // The pointer is far off the board and the panels, so it hovers over nothing.
    void Idle() { Step({-1000.0f, -1000.0f}, false); }

    // A swap is two clicks in two steps: for cell (2, 5) and offset (1, 0), on (2, 5) and then on
    // (3, 5). It counts as a move whether or not the board accepts it.
    void PlayMove(const CMove& move)
    {
        const CPoint offset = GetDirectionOffset(move.direction);
        Step(m_field->GetCellCenter(move.cell.x, move.cell.y), true);
        Step(m_field->GetCellCenter(move.cell.x + offset.x, move.cell.y + offset.y), true);
        ++m_result.moves;
    }

    // Returns a copy, not a reference, so the caller's tool or bonus stays alive even if the panel
    // drops it during the steps that follow. The index must be within the list.
    template <class TList> static auto At(const TList& list, int index)
    {
        auto it = list.begin();
        std::advance(it, index);
        return *it;
    }

    void UseTool(const SAutoAction& action)
    {
        const auto tool = At(m_field->GetToolPanel(), action.index);
        const Engine::Geometry::CFloatRect rect = m_field->ToolRect(*tool);
        Step({(rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f}, true);
        // The tool works while it is held over its target; a tool that
        // finds no work there in 10 s is put back.
        const CVector2 target = m_field->GetCellCenter(action.target.x, action.target.y);
        for (int i = 0; i < 300 && m_field->GetSelectedTool() == tool.get_raw(); ++i)
            Step(target, false);
        // A busy tool is left to finish; Resting holds back the next action until it is no longer
        // selected.
        if (m_field->GetSelectedTool() == tool.get_raw() && !tool->IsBusy())
            Step(target, false, true);
        ++m_result.toolsUsed;
    }

    void UseBonus(const SAutoAction& action)
    {
        const auto bonus = At(m_field->GetBonusPanel(), action.index);
        const Engine::Geometry::CFloatRect rect = m_field->ItemRect(*bonus);
        Step({(rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f}, true);
        Step(m_field->GetCellCenter(action.target.x, action.target.y), true);
        // If the click on the target did not use the bonus, a right click puts it down. Left
        // selected, it would keep Resting false and the session would idle until the time ran out.
        if (m_field->GetSelectedBonus() == bonus.get_raw() && !bonus->IsInUse())
            Step({-1000.0f, -1000.0f}, false, true);
        ++m_result.bonusesUsed;
    }

    CLevelPack& m_pack;
    const CLevelDesc& m_level;
    const CSubLevelDesc* m_subLevel = nullptr;
    int m_relicTiles = 0;
    CGameFieldServices m_services;
    std::unique_ptr<IFieldMap> m_map;
    std::unique_ptr<CGameField> m_field;
    Engine::KeyFramer::CBaseTimeObject::Ptr m_root;
    std::vector<Engine::ref_ptr<CPlayerHint>> m_hints;
    SAutoPlayResult m_result;
    // Steps of the current try, without those spent on an open hint.
    int m_clock = 0;
    bool m_click = false;
    bool m_rightClick = false;
};

} // namespace

CLevelPack::CLevelPack() : m_graphics(std::make_unique<Engine::Graphics::CGraphics_Null>(nullptr))
{
    Engine::Graphics::InstallSprFileManager(*m_graphics);
    Engine::Graphics::InstallMapFileManager(*m_graphics);
    LoadLevels(m_levels, "xml/levels.xml");
    m_settings.Load("xml/game.xml");
    // Delayed: the board needs the sprites' names and frame counts, not
    // their pictures.
    Engine::Graphics::CSprFileManager& sprites = *m_graphics->GetSprFileManager();
    m_figures = std::make_unique<CSprFileFieldSprites>(sprites.LoadSprFile("spr/figures.spr", true));
    m_game = std::make_unique<CSprFileFieldSprites>(sprites.LoadSprFile("spr/game.spr", true));
}

CLevelPack::~CLevelPack()
{
    // The sprites are let go before the managers that loaded them are dropped.
    m_figures.reset();
    m_game.reset();
    m_graphics->DropResourceManagers();
}

std::string CLevelPack::MapName(int level, int sub)
{
    // Indices count from 0 and file names from 1: (0, 2) gives map/levels/level1-3.map.
    return "map/levels/level" + std::to_string(level + 1) + "-" + std::to_string(sub + 1) + ".map";
}

std::unique_ptr<IFieldMap> CLevelPack::LoadMap(int level, int sub)
{
    Engine::ref_ptr<Engine::Graphics::CMapFile> map =
        m_graphics->GetMapFileManager()->LoadMapFile(MapName(level, sub).c_str(), true);
    return std::make_unique<CMapFileFieldMap>(map);
}

namespace {

void CheckRange(const CLevelPack& pack, int level, int sub)
{
    // The level is tested before its sub-levels are looked up, so a bad level never indexes the
    // list. The message counts from 1, like the map names.
    if (level < 0 || level >= int(pack.GetLevels().size()) || sub < 0 ||
        sub >= pack.GetLevels()[size_t(level)].GetSubLevelCount())
        throw Engine::CException(Engine::FormatString("No sub-level %d-%d in the level list", level + 1, sub + 1));
}

} // namespace

void BuildSubLevel(CLevelPack& pack, int level, int sub, uint32_t seed,
                   const std::function<void(const CGameField&)>& inspect)
{
    CheckRange(pack, level, sub);
    Engine::CRandom::GetInstance() = Engine::CRandom(seed);
    CSession session(pack, level, sub);
    // The board is built but no step is run. It dies with the session, so inspect must not keep
    // the reference.
    session.Start();
    if (inspect)
        inspect(session.GetField());
}

SAutoPlayResult PlaySubLevel(CLevelPack& pack, int level, int sub, uint32_t seed)
{
    CheckRange(pack, level, sub);
    // A fresh generator, not a reseeded one (Seed keeps the cursors): a
    // (sub-level, seed) pair plays the same game in any order.
    Engine::CRandom::GetInstance() = Engine::CRandom(seed);
    CSession session(pack, level, sub);
    return session.Play();
}

} // namespace Game
