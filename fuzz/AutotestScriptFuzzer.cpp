// Reads the input as an autotest script. A script that is accepted has
// only known commands with checked arguments: every key names a code, every
// wait, until and autoplay has a condition, every repeated list has a
// command, and shots and timing have their one argument.
#include "game/app/AutotestScript.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void CheckLine(const Game::SAutotestLine& line, bool inBody)
{
    Check(line.line >= 1);
    Check(line.frame >= 0);
    if (line.command == "key")
        Check(line.args.size() == 1 && Game::AutotestKeyCode(line.args[0]) >= 0);
    if (line.command == "wait" || line.command == "until" || line.command == "autoplay")
        Check(!line.conditions.empty() && !inBody);
    if (line.command == "autoplay")
        Check(line.args.size() <= 1 && (line.args.empty() || !line.args[0].empty()));
    if (line.command == "shots")
        Check(line.args.size() == 1);
    if (line.command == "timing")
        Check(line.args.size() == 1 && (line.args[0] == "on" || line.args[0] == "report"));
    if (line.command == "until") {
        Check(!line.body.empty());
        for (const Game::SAutotestLine& sub : line.body)
            CheckLine(sub, true);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    std::vector<Game::SAutotestLine> lines;
    Game::SAutotestError error;
    if (!Game::ParseAutotestScript(std::string(reinterpret_cast<const char*>(data), size), lines, error)) {
        Check(error.line >= 1 && !error.reason.empty());
        return 0;
    }
    for (const Game::SAutotestLine& line : lines)
        CheckLine(line, false);
    return 0;
}
