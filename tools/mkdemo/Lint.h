// The content lint: loads a data pack through the engine's own readers and
// checks every file, sprite, layer, object, string, font, sound and setting
// that the game's screens read, with the rules that content must keep so
// that the game shows it (visible controls, enough frames, long enough
// music). Each problem is one line naming what is missing and where.
#pragma once

#include <string>
#include <vector>

namespace Demo {

struct SLintOptions
{
    std::string pack;
    bool screensOnly = false; // --scope screens: no level content
    bool verbose = false; // list every sound with its length
};

struct SLintReport
{
    std::vector<std::string> problems;
    std::vector<std::string> details; // -v lines
    std::string summary; // one line
};

// Never throws: a reader's exception becomes a problem.
SLintReport RunLint(const SLintOptions& options);

} // namespace Demo
