// The autotest script: one command per line, "[N|+N] COMMAND ARGS" (run at
// frame N, N frames after the previous line, or in the next frame), '#'
// starts a comment. Parsing checks every command and its arguments, so a
// script with a typo fails before the game starts.
//
// Besides the input, wait and state commands: "autoplay [name=NAME] until
// CONDITIONS [max N]" plays whatever screen is current until the conditions
// hold (NAME names a new profile); "shots DIR" writes NN-<screen class>.png
// into DIR 60 frames after every screen switch; "timing on" starts to
// measure every frame tick and "timing report" prints the medians.
#pragma once

#include <string>
#include <vector>

namespace Game {

struct SAutotestCondition
{
    enum class EOp
    {
        Equal,
        AtLeast,
        AtMost,
    };
    std::string key;
    EOp op = EOp::Equal;
    std::string value;
};

struct SAutotestLine
{
    enum class EWhen
    {
        Next, // the frame after the previous line
        Absolute, // frame N, or at once when that has passed
        After, // N frames after the previous line
    };

    int line = 0; // 1-based line of the script
    EWhen when = EWhen::Next;
    int frame = 0;
    std::string command;
    std::vector<std::string> args;
    // wait, until and autoplay: the conditions and the frame limit (-1:
    // none). autoplay's only argument is the profile name, when given.
    std::vector<SAutotestCondition> conditions;
    int maxFrames = -1;
    // until: the commands repeated while the conditions fail.
    std::vector<SAutotestLine> body;
};

// Failures of parsing: the reason and the script line.
struct SAutotestError
{
    std::string reason;
    int line = 0;
};

// False with the error for the first bad line.
bool ParseAutotestScript(const std::string& text, std::vector<SAutotestLine>& lines, SAutotestError& error);

// The DirectInput code of a key name (Esc, Enter, Tab, Space, F1-F12, A-Z,
// 0-9, Left/Right/Up/Down, Backspace) or of a decimal code 0-255; -1 if none.
int AutotestKeyCode(const std::string& name);

// A decimal integer with an optional sign and nothing after it.
bool ParseAutotestInt(const std::string& text, int& value);

} // namespace Game
