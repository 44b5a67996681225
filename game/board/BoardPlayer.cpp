/*
 * Plays a board without a window by acting as its host, its observer and its source of resources
 * at once. The constructor turns the grid into a tile map and wires the services; Run then loads
 * the board, lays the grid's own items over the loaded ones and makes the moves. Time passes only
 * in Step, which moves one clock on and lets the board think. The board's events come back through
 * the observer methods and leave as text through Emit. Clicks and waiting share the step counter,
 * which the step limit is checked against.
 */
#include "game/board/BoardPlayer.h"

#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "engine/scene/EndlessTimeSpan.h"

#include <cmath>

namespace Game {

namespace {

// A bubble that the player closes two steps after it opened.
class CAutoClosingHint : public IFieldHintDialog
{
public:
    void LoadTipSprites(IFieldSprites*) override {}
    void SetTextFont(Engine::Graphics::CFont*) override {}
    void SetHintText(const Engine::CString& text) override { m_text = text; }
    void FitToText() override {}
    void StartFadeIn() override {}
    void PlaceAt(const std::vector<CVector2>&) override {}
    // Counts its own calls, hence the mutable member: the first two answer 0, later ones
    // kResultClosed. Asking more than once a step would close the bubble sooner.
    int GetResult() const override { return ++m_asked > 2 ? kResultClosed : 0; }
    void Close() override {}

private:
    Engine::CString m_text;
    mutable int m_asked = 0;
};

} // namespace

void AddDefaultPlaySettings(CGameSettings& settings)
{
    settings.AddFloat("swapping_time", 0.2f);
    settings.AddFloat("level_think_time", 5.0f);
    settings.AddFloat("level_move_highlight_fps", 10.0f);
    settings.AddFloat("level_item_hover_fps", 10.0f);
    settings.AddInt("fall_new_items", 2);
    settings.AddFloat("fall_acceleration", 4000.0f);
    settings.AddFloat("item_destroy_time", 0.3f);
    settings.AddFloat("score_fly_time", 1.0f);
    settings.AddFloat("score_fly_distance", 40.0f);
    settings.AddFloat("row_appear_time", 0.5f);
    settings.AddFloat("row_appear_step", 0.1f);
    settings.AddFloat("bonus_flying_time", 0.5f);
    settings.AddFloat("relic_flying_time", 1.0f);
}

// Settings are kept by reference and must outlive the player; the grid and the options are copied.
CBoardPlayer::CBoardPlayer(const CPlayGrid& grid, const CGameSettings& settings, const CPlayOptions& options,
                           std::function<void(const std::string&)> output)
    : m_grid(grid), m_settings(settings), m_options(options), m_output(std::move(output)), m_map(options.name.c_str())
{
    int figures = options.figures > 0 ? options.figures : 5;
    if (options.figures <= 0) {
        for (const std::string& token : grid.cells) {
            // Looks past the earth mark, so "~g" counts as g and raises the number to 7. A bonus
            // such as "b0" also has two characters but no mark, and the tests below pass it over.
            const char c = token.size() == 2 && token[0] == '~' ? token[1] : token[0];
            if (token.size() <= 2 && c >= 'a' && c <= 'z' && (token.size() == 1 || token[0] == '~'))
                figures = std::max(figures, c - 'a' + 1);
            if (token.size() == 1 && c >= 'A' && c <= 'Z')
                figures = std::max(figures, c - 'A' + 1);
        }
    }
    std::vector<Engine::CString> names;
    for (int i = 0; i < figures; ++i)
        names.push_back(Engine::FormatString("fig%d", i));
    m_subLevel.SetFigures(names);
    m_subLevel.SetBonuses(std::vector<CBonusDesc>(kBonusKindCount));
    BuildPlayMap(m_grid, m_sprites, m_map);
    m_services.resources = this;
    m_services.figureSprites = &m_sprites;
    m_services.gameSprites = &m_sprites;
    m_field = std::make_unique<CGameField>(this, &m_services, &m_settings);
    m_field->SetObserver(this);
    m_root = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
}

CBoardPlayer::~CBoardPlayer()
{
    // The board goes first, while the player is still whole. Left to the members' reverse order of
    // destruction, m_root would be released before it.
    m_field.reset();
}

Engine::ref_ptr<IFieldHintDialog> CBoardPlayer::CreateHintDialog(const char* /*layer*/)
{
    return Engine::ref_ptr<IFieldHintDialog>(new CAutoClosingHint);
}

void CBoardPlayer::OnSound(const char* name)
{
    Emit(std::string("sound ") + name);
}

void CBoardPlayer::OnSwapStarted(CPoint a, CPoint b)
{
    Emit("swap " + std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(b.x) + "," +
         std::to_string(b.y));
}

void CBoardPlayer::OnScore(CPoint cell, int run, bool cleared, int points)
{
    Emit("score " + std::to_string(cell.x) + "," + std::to_string(cell.y) + " run=" + std::to_string(run) +
         " cleared=" + (cleared ? "1" : "0") + " points=" + std::to_string(points));
}

void CBoardPlayer::OnStuck()
{
    Emit("stuck");
}

void CBoardPlayer::Step(int pointerX, int pointerY, bool click)
{
    ++m_step;
    // Multiplied from the step number, not summed up, so that rounding errors do not pile up over
    // a long game. The first step is number 1, at 1/30 s.
    const double time = double(m_step) * kStep;
    m_click = click;
    m_root->SetTime(time, kStep);
    m_field->Think(m_root, time, kStep, pointerX, pointerY);
    m_click = false;
}

bool CBoardPlayer::IsResting()
{
    // The order matters: matches are looked for only on an idle board with no hint open.
    return m_field->IsIdle() && !m_field->IsHintOpen() && !m_field->FindMatches();
}

void CBoardPlayer::WaitForRest()
{
    // A board that never rests ends the wait at kMaxSteps, and a step limit may end it earlier, so
    // callers cannot take a return as proof of rest.
    while (!IsResting() && m_step < kMaxSteps && (m_options.steps < 0 || m_step < m_options.steps))
        Step(-1000, -1000, false);
}

// Clicks the cell, then its neighbour in the next step. The limit is checked before each click, so
// a move may be cut in half but never runs past it. The swap's outcome is not awaited here; the
// next wait does that.
void CBoardPlayer::PlayMove(const CMove& move)
{
    const CPoint offset = GetDirectionOffset(move.direction);
    const CVector2 a = m_field->GetCellCenter(move.cell.x, move.cell.y);
    const CVector2 b = m_field->GetCellCenter(move.cell.x + offset.x, move.cell.y + offset.y);
    WaitForRest();
    if (m_options.steps >= 0 && m_step >= m_options.steps)
        return;
    Step(int(std::floor(a.x)), int(std::floor(a.y)), true);
    if (m_options.steps >= 0 && m_step >= m_options.steps)
        return;
    Step(int(std::floor(b.x)), int(std::floor(b.y)), true);
}

void CBoardPlayer::Run()
{
    // A fresh generator, not a reseeded one (Seed keeps the cursors): the
    // same seed plays the same game whatever ran before in the process.
    Engine::CRandom::GetInstance() = Engine::CRandom(m_options.seed);
    m_field->Clear();
    m_field->LoadFromMap(&m_level, &m_subLevel, 0.0f, 0.0f, &m_map);
    // Has to follow the loading, which puts its own items on the board; cells marked "?" keep
    // those.
    ApplyPlayItems(*m_field, m_grid);
    for (int i = 0; i < kHintCount; ++i)
        m_field->SetHintShown(i, !m_options.hints);
    m_field->SnapshotHints();
    for (const CMove& move : m_options.moves)
        PlayMove(move);
    for (int i = 0; i < m_options.autoMoves; ++i) {
        // Moves are searched for on the settled board; the wait inside PlayMove then normally
        // finds nothing left to do.
        WaitForRest();
        std::vector<CMove> moves;
        m_field->FindMoves(moves, false);
        if (moves.empty() || (m_options.steps >= 0 && m_step >= m_options.steps))
            break;
        PlayMove(moves.front());
    }
    if (m_options.steps >= 0) {
        // Fills up the rest of the limit: with steps at 300 and the moves done by step 80, 220
        // more steps run without a click.
        while (m_step < m_options.steps)
            Step(-1000, -1000, false);
    } else {
        WaitForRest();
    }
    for (size_t i = 0; i < m_field->GetStones().size(); ++i) {
        const CStone& stone = *m_field->GetStones()[i];
        // A rolling stone may be between cells, so its position is rounded to the nearest one.
        const Engine::Geometry::CVector2 at = stone.PositionAt(stone.GetOffset());
        m_output("stone " + std::to_string(i) + " cell=" + std::to_string(int(std::lround(at.x))) + "," +
                 std::to_string(int(std::lround(at.y))) + " distance=" + std::to_string(stone.GetDistance()) +
                 " finished=" + (stone.IsFinished() ? "1" : "0"));
    }
    for (const auto& walker : m_field->GetWalkers())
        m_output("walker " + std::to_string(walker->GetIndex()) + " name=" + walker->GetName().c_str() +
                 " point=" + std::to_string(walker->GetCurrent()) + "/" + std::to_string(walker->GetPoints().size()));
    // Can be 1 when the step limit stopped the game with a match still on an idle board.
    const bool ready = m_field->IsIdle() && m_field->FindMatches();
    m_output("score=" + std::to_string(m_field->GetScore()) + " waves=" + std::to_string(m_field->GetRemovalWaves()) +
             " ready=" + (ready ? "1" : "0") + " idle=" + (m_field->IsIdle() ? "1" : "0"));
}

} // namespace Game
