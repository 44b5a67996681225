// The autotest script reader: frames, commands and their checks, and the
// line a bad script is refused at.
#include "game/app/AutotestScript.h"

#include <gtest/gtest.h>

using Game::ParseAutotestScript;
using Game::SAutotestCondition;
using Game::SAutotestError;
using Game::SAutotestLine;

// Eight script lines give six entries, since the comment line and the blank one produce none. The
// tests in this suite look only at what the reader stores; nothing is run here.
TEST(AutotestScript, FramesCommandsAndComments)
{
    std::vector<SAutotestLine> lines;
    SAutotestError error;
    ASSERT_TRUE(ParseAutotestScript("# a comment\n"
                                    "\n"
                                    "45 shot a.png   # trailing comment\n"
                                    "+3 click 10 20 right\n"
                                    "key Esc\n"
                                    "type  A # B \n"
                                    "wait screen=CPartMainMenu time>=6.0 lives<=2 max 300\n"
                                    "until splash=1 max 90 do click 1 2; +5 key 28\n",
                                    lines, error))
        << error.reason << " line " << error.line;
    // An ASSERT, because the checks below index into the vector and would read past its end if an
    // entry were missing.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].line, 3);
    EXPECT_EQ(lines[0].when, SAutotestLine::EWhen::Absolute);
    EXPECT_EQ(lines[0].frame, 45);
    EXPECT_EQ(lines[0].args, std::vector<std::string>{"a.png"});
    EXPECT_EQ(lines[1].when, SAutotestLine::EWhen::After);
    // The offset is kept as written, 3 and not 45 + 3 = 48; `when` tells a reader of `frame` which
    // of the two meanings applies.
    EXPECT_EQ(lines[1].frame, 3);
    EXPECT_EQ(lines[1].args, (std::vector<std::string>{"10", "20", "right"}));
    EXPECT_EQ(lines[2].when, SAutotestLine::EWhen::Next);
    // The text is one argument with its inner spaces, while the blanks around it are trimmed.
    // Everywhere else in this script a '#' starts a comment, as on the shot line.
    EXPECT_EQ(lines[3].args, std::vector<std::string>{"A # B"}); // typed text keeps its '#'
    const SAutotestLine& wait = lines[4];
    // `max 300` ends the list and goes to maxFrames, so it must not turn up as a fourth condition.
    ASSERT_EQ(wait.conditions.size(), 3u);
    EXPECT_EQ(wait.conditions[1].key, "time");
    EXPECT_EQ(wait.conditions[1].op, SAutotestCondition::EOp::AtLeast);
    EXPECT_EQ(wait.conditions[2].op, SAutotestCondition::EOp::AtMost);
    EXPECT_EQ(wait.maxFrames, 300);
    const SAutotestLine& until = lines[5];
    // The list after `do` is split at ';' and each piece becomes a line of its own, with its own
    // timing: `+5 key 28` is stored as After with frame 5.
    ASSERT_EQ(until.body.size(), 2u);
    EXPECT_EQ(until.maxFrames, 90);
    EXPECT_EQ(until.body[0].command, "click");
    EXPECT_EQ(until.body[1].when, SAutotestLine::EWhen::After);
    EXPECT_EQ(until.body[1].frame, 5);
    EXPECT_EQ(until.body[1].args, std::vector<std::string>{"28"});
}

// Each script fails at exactly one place. The reason is compared as a whole, so rewording a
// message in the reader means changing it here too.
TEST(AutotestScript, BadLinesAreRefusedWithTheirNumber)
{
    const struct
    {
        const char* script;
        const char* reason;
        // Counted from 1. Two cases put a good line before the bad one and expect 2, which shows
        // that the number is not just a constant.
        int line;
    } cases[] = {
        {"dump\nfly 1 2\n", "unknown command 'fly'", 2},
        {"move 1\n", "'move' takes X Y", 1},
        {"move 1 y\n", "'move' needs a number, not 'y'", 1},
        {"move-cell 1\n", "'move-cell' takes C R", 1},
        {"move-item-row -1 2\n", "'move-item-row' takes R", 1},
        {"move-item-row x\n", "'move-item-row' needs a number, not 'x'", 1},
        {"click 1 2 left\n", "'click' takes X Y [right]", 1},
        {"key Escape\n", "'key' takes a key name or code", 1},
        {"key 256\n", "'key' takes a key name or code", 1},
        {"-5 dump\n", "unknown command '-5'", 1},
        {"+x dump\n", "bad frame number '+x'", 1},
        {"12\n", "no command after the frame number", 1},
        {"wait\n", "'wait' needs at least one condition", 1},
        {"wait screen\n", "bad condition 'screen'", 1},
        {"wait time>=soon\n", "bad condition 'time>=soon'", 1},
        {"wait a=1 max -3\n", "bad frame limit '-3'", 1},
        {"until a=1 click 1 2\n", "'until' needs 'do' and a command", 1},
        {"until a=1 do wait b=2\n", "'until' cannot repeat a 'wait'", 1},
        {"until a=1 do dump; fly\n", "unknown command 'fly'", 1},
        {"dump now\n", "'dump' takes no arguments", 1},
        {"play\nplay 2\n", "'play' takes no arguments", 2},
        {"type\n", "'type' needs text", 1},
        {"exit-cap -1\n", "'exit-cap' takes a number", 1},
        {"drag-id 1004 half\n", "'drag-id' takes ID FRACTION", 1},
        {"click-id 1001 CPuzzleDlg\n", "'click-id' takes ID [in CLASS]", 1},
        {"autoplay\n", "'autoplay' takes [name=NAME] until CONDITIONS [max N]", 1},
        {"autoplay name=Ann final=1\n", "'autoplay' takes [name=NAME] until CONDITIONS [max N]", 1},
        {"autoplay name= until final=1\n", "'autoplay' needs a name after 'name='", 1},
        {"autoplay until max 5\n", "'autoplay' needs at least one condition", 1},
        {"autoplay until final=1 max soon\n", "bad frame limit 'soon'", 1},
        {"until a=1 do autoplay until b=2\n", "'until' cannot repeat an 'autoplay'", 1},
        {"shots\n", "'shots' takes a folder", 1},
        {"shots a b\n", "'shots' takes a folder", 1},
        {"timing off\n", "'timing' takes on or report", 1},
        {"pace fast\n", "'pace' takes on or off", 1},
    };
    // EXPECT rather than ASSERT in the loop, so one wrong message does not hide the cases after
    // it. The results are declared inside it so that no case can pass on what an earlier one left
    // behind.
    for (const auto& c : cases) {
        std::vector<SAutotestLine> lines;
        SAutotestError error;
        EXPECT_FALSE(ParseAutotestScript(c.script, lines, error)) << c.script;
        EXPECT_EQ(error.reason, c.reason) << c.script;
        EXPECT_EQ(error.line, c.line) << c.script;
    }
}

TEST(AutotestScript, AutoplayShotsAndTiming)
{
    std::vector<SAutotestLine> lines;
    SAutotestError error;
    ASSERT_TRUE(ParseAutotestScript("shots out/shots\n"
                                    "autoplay name=Ann%20Lee until screen=CPartGame playing=1 max 900\n"
                                    "timing on\n"
                                    "+300 timing report\n"
                                    "autoplay until final=1\n",
                                    lines, error))
        << error.reason << " line " << error.line;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].args, std::vector<std::string>{"out/shots"});
    const SAutotestLine& named = lines[1];
    EXPECT_EQ(named.command, "autoplay");
    // The `%20` is not decoded by the reader, and the words `name=` and `until` are dropped.
    EXPECT_EQ(named.args, std::vector<std::string>{"Ann%20Lee"}); // only the name, as typed
    ASSERT_EQ(named.conditions.size(), 2u);
    EXPECT_EQ(named.conditions[0].key, "screen");
    EXPECT_EQ(named.conditions[1].value, "1");
    EXPECT_EQ(named.maxFrames, 900);
    EXPECT_EQ(lines[3].args, std::vector<std::string>{"report"});
    EXPECT_EQ(lines[3].frame, 300);
    // Without `name=` there is no argument at all, not an empty one; `name=` with nothing after it
    // is refused in the table above.
    EXPECT_TRUE(lines[4].args.empty());
    // -1 stands for no `max` given, which keeps it apart from a real limit; a script cannot write
    // it, as negative limits are refused.
    EXPECT_EQ(lines[4].maxFrames, -1);
}

// The codes follow the place of the keys on the keyboard, so they cannot be computed from the
// name: F1 to F10 run from 59 to 68, but F11 is 87, not 69. A single digit names its key ("1"
// gives 2), while "200" is taken as the code itself. Lower case works too, and an unknown or empty
// name gives -1.
TEST(AutotestScript, KeyNamesAreDirectInputCodes)
{
    const std::pair<const char*, int> keys[] = {
        {"Esc", 1}, {"Enter", 28}, {"Tab", 15}, {"Space", 57}, {"F1", 59}, {"F10", 68},  {"F11", 87}, {"F12", 88},
        {"A", 30},  {"q", 16},     {"M", 50},   {"1", 2},      {"0", 11},  {"200", 200}, {"F13", -1}, {"", -1}};
    for (const auto& key : keys)
        EXPECT_EQ(Game::AutotestKeyCode(key.first), key.second) << key.first;
}
