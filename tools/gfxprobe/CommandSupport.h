// What gfxprobe's drawing commands share: the renderer started with the
// sprite queue for one command, a black frame ready for sprites, pixels
// expected on --expect, the engine log on --log and the picture saved as PNG.
#pragma once

#include "tools/gfxprobe/PictureCheck.h"
#include "tools/gfxprobe/RenderCommand.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace GfxProbe {

// A pixel the picture must have, as --expect X,Y,RRGGBB writes it.
struct SExpect
{
    int x = 0, y = 0;
    uint32_t rgb = 0; // 0xRRGGBB as written
};

// The options of the commands that draw one thing at a place: --at X,Y,
// --expect X,Y,RRGGBB (again and again), --log FILE and --out P.png.
struct SDrawOptions
{
    std::string out, log;
    int x = 0, y = 0;
    std::vector<SExpect> expects;
};

// True when option is one of those and its value is well written (a value
// refused is noted for the usage, see Tools::Refuse).
bool ParseDrawOption(const std::string& option, const char* value, SDrawOptions& o);
// Prints "ok pixel X,Y RRGGBB" or "FAILED pixel X,Y RRGGBB" for each (with
// showWanted a failure adds " wanted N", the wanted colour in decimal);
// true when every pixel is as expected.
bool CheckExpects(const SPicture& picture, const std::vector<SExpect>& expects, bool showWanted);

// A picture that did not pass its checks: the one line on stderr (each check
// said "ok" or "FAILED" on stdout); status 1.
int FailChecks();

// Writes the picture as PNG; false, having said why on stderr, when it
// cannot.
bool SavePicture(const SPicture& picture, const std::string& path);

// The files of a command read once before any renderer starts, so that a
// bad one is named as such, with a display or without: false with the
// failure line's words. A sprite file (.spr), a scene document (.place), a
// locale file.
bool CheckSpriteFile(const std::string& path, std::string& failure);
bool CheckPlaceFile(const std::string& path, std::string& failure);
bool CheckLocaleFile(const std::string& path, std::string& failure);

// Sends the engine log to the file, when one is named.
void OpenLog(const std::string& path);

// Begins a black scene (BeginBlackScene) alpha blended, and makes the
// process's first draw (an invisible quad) on purpose.
void BeginSpriteFrame(Engine::Graphics::CGraphics& graphics);

// Allows loose files under the current folder, creates an 800 x 600 window
// titled title with the factory's renderer, starts the sprite queue and
// calls run, then takes it all down and closes the log. Returns run's status,
// 1 when the sprite queue cannot start, the renderer cannot be created or
// run throws (said on stderr).
int RunWithSprites(const Factory& factory, const char* title,
                   const std::function<int(Engine::Graphics::CGraphics&)>& run);

} // namespace GfxProbe
