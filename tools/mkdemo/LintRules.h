// What the lint requires of a pack, as tables: the sprites with their least
// frame counts, the fonts with the sprite file holding their glyphs, and
// the sounds with the least length the game relies on.
#pragma once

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

// True when the printf format holds exactly one conversion and it is of
// the given kind ("d"); "%%" is text.
bool HasOnePlaceholder(const std::string& format, const std::string& kind);

} // namespace Demo
