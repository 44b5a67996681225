// What the lint requires of a pack, as tables: the sprites with their least
// frame counts, the fonts with the sprite file holding their glyphs, and
// the sounds with the least length the game relies on.
#pragma once

#include <map>
#include <string>
#include <vector>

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

// True when the printf format holds exactly one conversion and it is of
// the given kind ("d"); "%%" is text.
bool HasOnePlaceholder(const std::string& format, const std::string& kind);

} // namespace Demo
