#include "engine/sound/SoundManager.h"
#include "testsupport/BoardFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

using EngineTest::CPlayFixture;
using Game::CGameField;
using Game::CPoint;

namespace {

int Count(const std::vector<std::string>& sounds, const std::string& name)
{
    return int(std::count(sounds.begin(), sounds.end(), name));
}

} // namespace

TEST(Falling, TheTopThreeOfAColumnAreOneRefilledSegment)
{
    CPlayFixture play;
    CGameField& field = play.Load("a\na\na\nb\nc\n");
    ASSERT_TRUE(field.FindMatches());
    bool removed = false;
    field.BuildFallingColumns(play.root, 0.0, false, removed);
    EXPECT_TRUE(removed);
    ASSERT_EQ(field.GetFallingColumns().size(), 1u);
    const Game::CFallingColumn& segment = *field.GetFallingColumns().front();
    EXPECT_EQ(segment.row, 0);
    EXPECT_EQ(segment.count, 0);
    EXPECT_EQ(segment.distance, 3);
    field.StartRemoval(0.0);

    // After the removal the count-0 segment gives way to its refill.
    play.Steps(12);
    ASSERT_EQ(field.GetFallingColumns().size(), 1u);
    const Game::CFallingColumn& refill = *field.GetFallingColumns().front();
    ASSERT_EQ(refill.newItems.size(), 3u);
    // The lowest new item starts "fall_new_items" + 1 rows above the top,
    // invisible; none repeats the figure below it.
    const Game::CFieldItem& lowest = *refill.newItems.front();
    EXPECT_NE(lowest.GetType(), 1);
    play.Settle();
    for (int row = 0; row < 3; ++row)
        EXPECT_NE(field.GetItem(0, row)->GetType(), field.GetItem(0, row + 1)->GetType()) << row;
    EXPECT_EQ(field.GetItem(0, 3)->GetType(), 1);
    EXPECT_FLOAT_EQ(field.GetItem(0, 0)->GetAlpha(), 1.0f);
    EXPECT_EQ(field.GetItem(0, 0)->GetY(), 0.0f);
}

TEST(Falling, NewItemsFallFromAsFarUpAsTheSettingsFileSays)
{
    // "fall_new_items" is a number of the settings file: the largest int
    // (or more, read as it) starts the new items that many rows up, and
    // they land in the same time; none below 0 starts them below the top.
    for (const char* rows : {"2147483647", "99999999999", "-2147483648", "-3"}) {
        CPlayFixture play;
        play.settings = Game::CGameSettings();
        const std::string xml = std::string("<game><settings fall_new_items=\"") + rows + "\"/></game>";
        play.settings.LoadFromMemory(xml.data(), xml.size(), "xml/game.xml");
        Game::AddDefaultPlaySettings(play.settings);
        CGameField& field = play.Load("a\na\na\nb\nc\n");
        ASSERT_TRUE(field.FindMatches());
        bool removed = false;
        field.BuildFallingColumns(play.root, 0.0, false, removed);
        field.StartRemoval(0.0);
        play.Steps(12);
        ASSERT_EQ(field.GetFallingColumns().size(), 1u) << rows;
        const Game::CFallingColumn& refill = *field.GetFallingColumns().front();
        ASSERT_TRUE(refill.curves[0]) << rows;
        EXPECT_NEAR(refill.curves[0]->GetDuration(), std::sqrt(2.0 * 40.0 / 4000.0), 1e-9) << rows;
        EXPECT_LE(refill.newItems.front()->GetY(), 0.0f) << rows;
        play.Settle();
        EXPECT_TRUE(field.IsIdle()) << rows;
        EXPECT_EQ(field.GetItem(0, 0)->GetY(), 0.0f) << rows;
        EXPECT_FLOAT_EQ(field.GetItem(0, 0)->GetAlpha(), 1.0f) << rows;
    }
}

TEST(Falling, EverySegmentTakesTheSameTime)
{
    // The acceleration grows with the distance: two cells and three cells
    // fall in sqrt(2 * cell height / acceleration).
    for (const char* grid : {"b\na\nc\nd\n", "b\na\na\na\nd\n"}) {
        CPlayFixture play;
        CGameField& field = play.Load(grid);
        for (int row = 1; row < field.GetRowCount() - 1; ++row)
            field.GetItem(0, row)->SetMatched(true);
        bool removed = false;
        field.BuildFallingColumns(play.root, 0.0, false, removed);
        ASSERT_FALSE(field.GetFallingColumns().empty());
        // The matched items go without a removal animation here.
        for (int row = 1; row < field.GetRowCount() - 1; ++row)
            field.SetItem(0, row, nullptr);
        field.MoveFallingColumns(play.root, 0.0, removed);
        const Game::CFallingColumn& segment = *field.GetFallingColumns().front();
        ASSERT_TRUE(segment.curves[0]);
        EXPECT_NEAR(segment.curves[0]->GetDuration(), std::sqrt(2.0 * 40.0 / 4000.0), 1e-9) << grid;
    }
}

TEST(Falling, GlassBreaksWhenItemsFallTwoCellsOntoIt)
{
    for (int distance : {1, 2}) {
        CPlayFixture play;
        // The second column only gives the fill its move.
        const std::string grid = distance == 1 ? "b ?\nc ?\na ?\n= ?\nd ?\n" : "b ?\na ?\na ?\n= ?\nd ?\n";
        CGameField& field = play.Load(grid);
        for (int row = 3 - distance; row < 3; ++row)
            field.GetItem(0, row)->SetMatched(true);
        bool removed = false;
        field.BuildFallingColumns(play.root, 0.0, false, removed);
        for (int row = 3 - distance; row < 3; ++row)
            field.SetItem(0, row, nullptr);
        removed = false;
        for (int i = 0; i < 40 && !field.GetFallingColumns().empty(); ++i) {
            play.root->SetTime(i / 30.0, 1 / 30.0);
            field.MoveFallingColumns(play.root, i / 30.0, removed);
        }
        EXPECT_EQ(removed, distance == 2) << distance;
        EXPECT_EQ(field.GetItem(0, 3)->IsDestroying(), distance == 2) << distance;
        EXPECT_EQ(Count(play.sounds, "glass2"), distance == 2 ? 1 : 0);
        EXPECT_EQ(Count(play.sounds, "collision"), 1);
    }
}

TEST(Removal, ARunWithALockedItemUnlocksItScoresItAndRemovesTheRest)
{
    CPlayFixture play;
    CGameField& field = play.Load("a A a\nb c d\nc d b\nlocks\n1 0 0\n0 0 0\n0 0 0\n");
    ASSERT_TRUE(field.FindMatches());
    bool removed = false;
    field.BuildFallingColumns(play.root, 0.0, false, removed);
    EXPECT_TRUE(removed);
    // The first item cleared its lock level: 5; the others 3 each.
    EXPECT_EQ(play.scores, (std::vector<int>{5, 3, 3}));
    EXPECT_EQ(field.GetScore(), 11);
    EXPECT_EQ(field.GetOverlay(0, 0)->GetLockCount(), 0);
    const Game::CFieldItem& unlocked = *field.GetItem(1, 0);
    EXPECT_FALSE(unlocked.IsLocked());
    EXPECT_TRUE(unlocked.IsJustUnlocked());
    EXPECT_FALSE(unlocked.IsDestroying());
    EXPECT_TRUE(field.GetItem(0, 0)->IsDestroying());
    EXPECT_EQ(Count(play.sounds, "match_unlock"), 1);
    EXPECT_EQ(Count(play.sounds, "match"), 3);
    EXPECT_EQ(field.GetFlyingScores().size(), 3u);
    EXPECT_EQ(field.GetFlyingScores().front()->GetText(), "+5");

    // The removal takes the other two; the unlocked item stays.
    field.StartRemoval(0.0);
    CPoint first{-1, -1};
    EXPECT_FALSE(field.RemovalStep(first, 0.1, 0.1));
    EXPECT_TRUE(field.RemovalStep(first, 1.0, 0.1));
    EXPECT_EQ(first, (CPoint{0, 0}));
    EXPECT_EQ(field.GetItem(0, 0), nullptr);
    EXPECT_EQ(field.GetItem(2, 0), nullptr);
    EXPECT_NE(field.GetItem(1, 0), nullptr);
    EXPECT_EQ(field.GetRemovalWaves(), 1);
}

TEST(Removal, PointsPerItem)
{
    struct
    {
        bool cleared;
        int run;
        int points;
    } const cases[] = {{false, 3, 3}, {true, 3, 5}, {false, 4, 5}, {false, 5, 7}, {true, 5, 9}, {false, 1, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(CGameField::Points(c.cleared, c.run), c.points) << c.run << " " << c.cleared;
}

TEST(FlyingScore, RisesAndFadesOverItsTime)
{
    Game::CGameSettings settings;
    settings.AddFloat("score_fly_time", 1.0f);
    settings.AddFloat("score_fly_distance", 30.0f);
    Engine::KeyFramer::CBaseTimeObject::Ptr root(new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0));
    Game::CFlyingScore score(settings, root, 100.0f, 200.0f, 7, Game::kFontScore);
    EXPECT_EQ(score.GetText(), "+7");
    root->SetTime(0.5, 0.5);
    score.Update();
    EXPECT_NEAR(score.GetY(), 185.0f, 1e-3);
    EXPECT_NEAR(score.GetAlpha(), 0.5f, 1e-3);
    EXPECT_FALSE(score.IsFinished());
    root->SetTime(1.01, 0.51);
    score.Update();
    EXPECT_TRUE(score.IsFinished());
    EXPECT_FLOAT_EQ(score.GetY(), 170.0f);
    EXPECT_FLOAT_EQ(score.GetAlpha(), 0.0f);
}

TEST(TurnLoop, ASwapThatMatchesScoresAndRefills)
{
    // Refills in one column can make no run: exactly one wave of 3 x 3.
    CPlayFixture play;
    CGameField& field = play.Load("a\nb\na\na\nc\nlocks\n0\n1\n1\n1\n0\n");
    play.Click({0, 0});
    EXPECT_TRUE(field.IsSelectionActive());
    play.Click({0, 1});
    EXPECT_TRUE(field.IsSwapping());
    play.Settle();
    play.Steps(2);
    play.Settle();
    EXPECT_EQ(field.GetScore(), 15);
    EXPECT_EQ(field.GetRemovalWaves(), 1);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(field.GetOverlay(0, row)->GetLockCount(), 0);
    EXPECT_EQ(field.GetItem(0, 4)->GetType(), 2);
}

TEST(TurnLoop, ARefusedSwapGoesBackAndSaysSoAtTheEnd)
{
    CPlayFixture play;
    CGameField& field = play.Load("a b c a\nc d a b\n");
    Game::CFieldItem* a = field.GetItem(0, 0);
    play.Click({0, 0});
    play.Click({1, 0});
    ASSERT_TRUE(field.IsSwapping());
    int steps = 0;
    while (field.IsSwapping() && steps < 40) {
        // No input is taken while the items travel.
        play.leftClick = true;
        play.Step({3, 1});
        ++steps;
        if (field.IsSwapping()) {
            EXPECT_EQ(Count(play.sounds, "mismatch"), 0);
        }
    }
    EXPECT_GE(steps, 12);
    EXPECT_LE(steps, 15);
    EXPECT_EQ(Count(play.sounds, "mismatch"), 1);
    EXPECT_EQ(field.GetItem(0, 0), a);
    EXPECT_FLOAT_EQ(a->GetX(), 0.0f);
    EXPECT_FLOAT_EQ(field.GetItem(1, 0)->GetX(), 40.0f);
    EXPECT_EQ(field.GetScore(), 0);
}

TEST(TurnLoop, SelectionClicks)
{
    CPlayFixture play;
    CGameField& field = play.Load("a b c a\nc d a b\nb a d c\n");
    play.Click({0, 0});
    play.Click({0, 0});
    EXPECT_TRUE(field.IsSelectionActive());
    EXPECT_EQ(Count(play.sounds, "select"), 2);
    play.Click({2, 2});
    EXPECT_EQ(field.GetSelectedCell(), (CPoint{2, 2}));
    EXPECT_FALSE(field.IsSwapping());
    play.rightClick = true;
    play.Step();
    EXPECT_FALSE(field.IsSelectionActive());
    EXPECT_EQ(Count(play.sounds, "bonus_cancel"), 1);
    play.rightClick = true;
    play.Step();
    EXPECT_EQ(Count(play.sounds, "bonus_cancel"), 1);
}

TEST(TurnLoop, DebugKeysRemoveWithoutPoints)
{
    CPlayFixture play;
    CGameField& field = play.Load("a @ b c\nb c a d\nc d b a\n");
    // F3 takes the row but its relic piece.
    play.key = Game::kKeyF3;
    play.Step({2, 0});
    EXPECT_TRUE(field.GetItem(0, 0)->IsDestroying());
    EXPECT_FALSE(field.GetItem(1, 0)->IsDestroying());
    EXPECT_TRUE(field.GetItem(3, 0)->IsDestroying());
    EXPECT_FALSE(field.GetItem(0, 1)->IsDestroying());
    while (field.GetRemovalWaves() == 0)
        play.Step();
    EXPECT_EQ(field.GetItem(0, 0), nullptr);
    EXPECT_NE(field.GetItem(1, 0), nullptr);
    EXPECT_TRUE(play.scores.empty());
    // F2 takes the item under the pointer, a relic piece too.
    play.Settle();
    play.key = Game::kKeyF2;
    play.Step({1, 0});
    EXPECT_TRUE(field.GetItem(1, 0)->IsDestroying());
    EXPECT_TRUE(field.GetItem(1, 0)->IsRelic());
    // Over an empty cell nothing happens.
    field.SetItem(2, 2, nullptr);
    play.Settle();
}

TEST(TurnLoop, AStuckBoardIsReportedOnce)
{
    CPlayFixture play;
    CGameField& field = play.Load("a b c\nc a b\n");
    play.Steps(3);
    EXPECT_TRUE(field.IsStuck());
    EXPECT_EQ(play.stuckReports, 1);
}

TEST(BoardPlayer, AutoPlayScoresAddUp)
{
    Game::CGameSettings settings;
    Game::AddDefaultPlaySettings(settings);
    std::string grid;
    for (int r = 0; r < 8; ++r)
        grid += "? ? ? ? ? ? ? ?\n";
    Game::CPlayOptions options;
    options.seed = 7;
    options.autoMoves = 25;
    std::vector<std::string> lines;
    Game::CBoardPlayer player(Game::ParsePlayGrid(grid), settings, options,
                              [&](const std::string& line) { lines.push_back(line); });
    player.Run();
    int sum = 0;
    int swaps = 0;
    for (const std::string& line : lines) {
        int step = 0, col = 0, row = 0, run = 0, cleared = 0, points = 0;
        if (std::sscanf(line.c_str(), "step=%d score %d,%d run=%d cleared=%d points=%d", &step, &col, &row, &run,
                        &cleared, &points) == 6) {
            EXPECT_EQ(points, CGameField::Points(cleared != 0, run)) << line;
            sum += points;
        }
        swaps += line.find(" swap ") != std::string::npos;
    }
    EXPECT_GT(swaps, 0);
    EXPECT_EQ(lines.back(),
              "score=" + std::to_string(sum) + " waves=" + std::to_string(player.GetField().GetRemovalWaves()) +
                  " ready=0 idle=1");
}

TEST(TurnLoop, SoundsPlayThroughTheBoardsSamples)
{
    Engine::Sound::CSoundManager sound;
    EngineTest::CRecordingSoundDriver driver(&sound);
    sound.SetDriver(&driver);
    sound.Init();
    {
        CPlayFixture play;
        play.services.sound = &sound;
        play.Load("a b c a\nc d a b\n");
        play.Click({0, 0});
        play.Click({1, 0});
        play.Steps(20);
        EXPECT_EQ(driver.played, (std::vector<std::string>{"select", "mismatch"}));
    }
    sound.ReleaseSampleManager();
    sound.SetDriver(nullptr);
}

namespace {

// The one move drags 0,2 down.
const char* const kOneMove = "a b c d\nc d a b\na b c d\nc a a b\n";

// Picks the bonus of the kind from the panel and uses it on the cell.
void UseBonus(CPlayFixture& play, int kind, CPoint cell)
{
    std::vector<int> counts(size_t(kind) + 1, 0);
    counts[size_t(kind)] = 1;
    play.field->SetupBonuses(counts);
    const Engine::Geometry::CFloatRect slot = play.field->GetBonusSlot(kind);
    play.leftClick = true;
    play.StepAt(slot.left + 5.0f, slot.top + 5.0f);
    ASSERT_NE(play.field->GetSelectedBonus(), nullptr);
    play.Click(cell);
}

// A walker's pick-up sends a match stick to the panel; picked there it
// burns, and carried onto the dynamite it sets it off.
void LightDynamite(CPlayFixture& play, CPoint dynamite)
{
    CGameField& field = *play.field;
    field.GetOverlay(3, 0)->SetHiddenTool(Game::kToolMatchStick);
    field.PickUpTool({3, 0});
    play.Steps(20);
    const Game::CCollectedTool& stick = *field.GetToolPanel().back();
    ASSERT_TRUE(stick.HasArrived());
    play.leftClick = true;
    play.StepAt(stick.GetPos().x + 5.0f, stick.GetPos().y + 5.0f);
    ASSERT_TRUE(stick.HasFlame());
    play.Step(dynamite);
}

// What a debug key does to a cell, to two cells at once.
void RemoveTwo(CPlayFixture& play, CPoint a, CPoint b)
{
    for (CPoint cell : {a, b})
        play.field->GetItem(cell.x, cell.y)->SetDestroying(true);
    play.field->StartRemoval(play.step / 30.0);
}

} // namespace

TEST(TurnLoop, OnlyABoardAtRestIsDeclaredStuck)
{
    // Each row takes the item of the board's one move away by something that
    // goes on without the player: the board runs out of moves before it
    // comes to rest, and only at rest may it be declared stuck.
    struct
    {
        const char* name;
        std::string grid;
        void (*start)(CPlayFixture&);
    } const cases[] = {
        {"debug key", kOneMove,
         [](CPlayFixture& play) {
             play.key = Game::kKeyF2;
             play.Step({0, 2});
         }},
        {"hammer", kOneMove,
         [](CPlayFixture& play) {
             UseBonus(play, Game::kBonusHammer, {0, 2});
         }},
        {"lightning", kOneMove,
         [](CPlayFixture& play) {
             UseBonus(play, Game::kBonusLightning, {0, 2});
         }},
        {"dynamite", std::string(kOneMove) + "items\n. . . .\n. dynamite . .\n. . . .\n. . . .\n",
         [](CPlayFixture& play) {
             LightDynamite(play, {1, 1});
         }},
        // Here the one move drags 0,1 right. The two cells under it go, it
        // falls with the item above it onto the glass cube, which breaks,
        // and two rows lower it makes no run.
        {"glass cube", "a b c d\ne d e e\nb a b c\nc d e a\n= c b d\n",
         [](CPlayFixture& play) {
             RemoveTwo(play, {0, 2}, {0, 3});
         }},
        // The stone sweeps row 2; nothing falls while it rolls.
        {"rolling stone", std::string(kOneMove) + "items\n. . . .\n. . . .\nstone1_right . . .\n. . . .\n",
         [](CPlayFixture& play) { play.field->OnLeverPulled(play.step / 30.0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPlayFixture play;
        CGameField& field = play.Load(c.grid);
        ASSERT_TRUE(field.HasMove());
        c.start(play);
        if (::testing::Test::HasFatalFailure())
            continue;
        // The row takes the board where a stuck test that did not wait
        // would end the level.
        bool outOfMovesNotAtRest = false;
        for (int i = 0; i < 150; ++i) {
            play.Step();
            outOfMovesNotAtRest = outOfMovesNotAtRest || (!field.HasMove() && !field.IsAtRest());
            if (field.IsStuck() && !field.IsAtRest())
                break;
        }
        EXPECT_FALSE(field.IsStuck() && !field.IsAtRest()) << "declared stuck at step " << play.step;
        EXPECT_TRUE(outOfMovesNotAtRest);
        EXPECT_TRUE(field.IsAtRest());
        EXPECT_EQ(field.IsStuck(), !field.HasMove());
    }
}

TEST(TurnLoop, TheReducedStepEndsARemovalButTakesNoInputAndStartsNoFall)
{
    CPlayFixture play;
    CGameField& field = play.Load("a b c d\nc d a b\na b c d\n");
    field.GetItem(0, 2)->SetDestroying(true);
    field.StartRemoval(0.0);
    const Game::CVector2 pointer = field.GetCellCenter(1, 1);
    for (int i = 1; i <= 30; ++i) {
        play.leftClick = true;
        play.key = Game::kKeyF3;
        play.root->SetTime(i / 30.0, 1 / 30.0);
        field.UpdateTimers(play.root, i / 30.0, 1 / 30.0, int(pointer.x), int(pointer.y));
    }
    EXPECT_EQ(field.GetRemovalWaves(), 1);
    EXPECT_EQ(field.GetItem(0, 2), nullptr);
    EXPECT_TRUE(field.HasGaps());
    EXPECT_TRUE(field.GetFallingColumns().empty());
    EXPECT_FALSE(field.IsSelectionActive());
    EXPECT_TRUE(play.sounds.empty());
    // The full step takes over where it stopped.
    play.step = 30;
    play.Settle();
    EXPECT_FALSE(field.HasGaps());
    EXPECT_EQ(field.GetRemovalWaves(), 1);
}
