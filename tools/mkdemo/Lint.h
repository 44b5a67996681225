// The content lint: loads a data pack through the engine's own readers and
// checks every file, sprite, layer, object, string, font, sound and setting
// that the game's screens read, with the rules that content must keep so
// that the game shows it (visible controls, enough frames, long enough
// music). Each problem is one line naming what is missing and where.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace Engine {
class CLocaleManager;
namespace Graphics {
class CSprFile;
}
} // namespace Engine

namespace Demo {

struct SLookImage;

struct SLintOptions
{
    std::string pack;
    bool screensOnly = false; // --scope screens: no level content
    bool verbose = false; // -v: every sound's length, sprite file's texture pixels, text's contrast
};

struct SLintReport
{
    std::vector<std::string> problems;
    std::vector<std::string> details; // -v lines
    std::string summary; // one line
};

// Never throws: a reader's exception becomes a problem.
SLintReport RunLint(const SLintOptions& options);

// A reader's failure in a problem's words: its reason, without the engine's
// class and method that gave it, about a file that should be of the kind
// ("a sprite file"; see Tools::PlainReason).
std::string FailureWords(const std::exception& e, const std::string& kind);

// What the place checks ask of the rest of the lint.
class ILintContext
{
public:
    virtual void Problem(const std::string& text) = 0;
    // A line for -v.
    virtual void Detail(const std::string& text) = 0;
    // The sprite's frame count; -1 (with a problem) when it is missing.
    virtual int Frames(const std::string& file, const std::string& sprite, int atLeast = 1) = 0;
    virtual bool HasString(const std::string& id) = 0;
    // The whole file from the pack; false when it is not there.
    virtual bool Read(const std::string& name, std::vector<uint8_t>& bytes) = 0;
    // The level list: levels, their sub-levels and relic pieces in all.
    virtual int LevelCount() = 0;
    virtual int SubLevelCount(int level) = 0;
    virtual int RelicCount(int level) = 0;
    // The board of a sub-level in pixels: its map's "background" layer;
    // false when the map cannot be read.
    virtual bool BoardSize(int level, int sub, int& width, int& height) = 0;
    // The cells of a sub-level's board (its map's "background" layer): a
    // character a cell, row by row, ' ' for a hole; and a cell's size in
    // pixels. False when the map cannot be read.
    virtual bool BoardCells(int level, int sub, std::vector<std::string>& rows, int& cellWidth, int& cellHeight) = 0;
    // The sprite file, loaded once; null (with a problem) when it is missing.
    virtual Engine::Graphics::CSprFile* SpriteFile(const std::string& file) = 0;
    // A frame of a sprite as straight RGBA pixels, its pieces put together;
    // false when the sprite or its pixels cannot be read.
    virtual bool FrameImage(const std::string& file, const std::string& sprite, int frame, SLookImage& image) = 0;
    // The pack's locale; null when it did not load.
    virtual const Engine::CLocaleManager* Locale() = 0;

protected:
    ~ILintContext() = default;
};

// The game's dialog and control classes a place document may name, in
// the order the game registers them.
const std::vector<std::string>& GameControlClasses();

// Every place document of the screens (or of all the game): layers,
// objects, pictures, dialog classes and ids, control styles, effects.
void CheckPlaces(ILintContext& lint, bool screensOnly);

// What the screens show: the contrast of every text against the pictures
// under it, controls and text boxes apart, dialogs opened over others
// hiding them with their buttons off theirs, and the hint bubble's body
// beside the cells it points at on every board.
void CheckLook(ILintContext& lint, bool screensOnly);

} // namespace Demo
