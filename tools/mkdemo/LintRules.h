// What the lint requires of a pack, as tables: the sprites with their least
// frame counts, the fonts with the sprite file holding their glyphs, and
// the sounds with the least length the game relies on.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace AnimSDK {
class CSprFile;
}

namespace Demo {

struct SSpriteRule
{
    std::string file, sprite;
    int frames; // at least
};

struct SFontRule
{
    std::string id, file;
};

struct SSoundRule
{
    std::string file;
    int minFrames; // the length must be above this
    std::string why;
};

std::vector<SSpriteRule> SpriteRules(bool screensOnly);
std::vector<SFontRule> FontRules(bool screensOnly);
std::vector<SSoundRule> SoundRules(bool screensOnly);

struct STileSize
{
    int width = 0, height = 0;
};

// What the hint bubble's nine tiles (frame 0, by sprite name) must be for
// the bubble to close at every size: the dialog stretches the edge and
// middle tiles by the length they cover, so those are one pixel long that
// way, and the tiles of a row are as tall as each other. One line for each
// fault; tiles not in the map are left to the sprite rules.
std::vector<std::string> HintTileProblems(const std::map<std::string, STileSize>& tiles);

// The largest texture side the lint lets a bitmap have: what the devices
// the game runs on offer at least.
constexpr int kLintMaxTexture = 2048;
// The largest position, size or distance, in pixels, the lint measures:
// far beyond the screen, and small enough that the sums it makes of them
// stay within an int and the pictures it draws within reach. Numbers of
// the pack's files beyond it are a problem, not measured.
constexpr int kLintExtent = 8192;

// The texture pixels each renderer makes of bitmaps: OpenGL rounds each
// side up to a power of two, Direct3D 8 the longer one for both (square
// textures, each side first cut to the device's largest), the software
// renderer keeps the bitmap's own size; and the pixels that pieces show.
struct STextureUse
{
    int bitmaps = 0;
    int64_t openGL = 0, direct3D = 0, software = 0;
    int64_t shown = 0; // bitmap pixels some piece shows (each counted once)
    int resampled = 0; // bitmaps a renderer would resample
    void Add(const STextureUse& other);
    // Texture pixels (the most any renderer makes) that no piece shows, in
    // per cent.
    double UnusedPercent() const;
};

// The sprite file's texture use, with one line for each bitmap a renderer
// would resample, each bitmap larger than maxTexture and each piece that
// does not lie within its bitmap (naming the sprite). bitmapSizes: each
// bitmap's decoded width and height, in document order.
std::vector<std::string> CheckSpriteTextures(const std::string& file, const AnimSDK::CSprFile& document,
                                             const std::vector<std::pair<int, int>>& bitmapSizes, int maxTexture,
                                             STextureUse& use);

// True when the printf format holds exactly one conversion and it is of
// the given kind ("d"); "%%" is text.
bool HasOnePlaceholder(const std::string& format, const std::string& kind);

} // namespace Demo
