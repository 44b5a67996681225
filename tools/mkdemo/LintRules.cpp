/*
 * Lists what a game data pack must hold and checks parts of it, giving back findings as lines of
 * text; an empty list means nothing was found. Three builders return tables of sprites, fonts and
 * sounds, each shorter when only the screens are wanted, and leave the comparison with the pack to
 * the caller. HintTileProblems and CheckSpriteTextures work on sizes measured beforehand, so no
 * picture is decoded here. CheckSpriteTextures also adds its totals to the caller's STextureUse,
 * which Add merges and UnusedPercent turns into a share.
 */
#include "tools/mkdemo/LintRules.h"

#include "game/board/GameField.h"
#include "sdk/anim/SprAnimFrame.h"
#include "sdk/anim/SprAnimation.h"
#include "sdk/anim/SprFile.h"
#include "sdk/anim/SprFrame.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Demo {

std::vector<SSpriteRule> SpriteRules(bool screensOnly)
{
    std::vector<SSpriteRule> rules = {
        {"spr/common.spr", "cursor", 1},           {"spr/splash.spr", "splash0", 1},
        {"spr/splash.spr", "splash1", 1},          {"spr/mainmenu.spr", "bg2", 1},
        {"spr/mainmenu.spr", "bg1_hole", 1},       {"spr/mainmenu.spr", "slider", 1},
        {"spr/mainmenu.spr", "publisher_logo", 1}, {"spr/mainmenu.spr", "rules", 1},
        {"spr/mainmenu.spr", "credits", 1},
    };
    // The wheel screen takes the large relic of every relic it shows.
    for (int k = 1; k <= 7; ++k)
        rules.push_back({"spr/figures.spr", "relic" + std::to_string(k) + "_big", 1});
    // The rules above hold for both settings; a rule that only the board needs belongs below this
    // return.
    if (screensOnly)
        return rules;
    // The board's own pictures (the figures themselves follow the level list).
    for (const char* name :
         {"earth", "stone", "selection", "grid", "fire", "dynamite", "door", "key", "shovel", "pickax", "match_stick"})
        rules.push_back({"spr/figures.spr", name, 1});
    for (int k = 1; k <= 16; ++k)
        rules.push_back({"spr/figures.spr", "bonus" + std::to_string(k), 1});
    for (const char* name : {"time_line",
                             "time_anim",
                             "time_indicator",
                             "time_indicator_low",
                             "tip_left_top",
                             "tip_top",
                             "tip_right_top",
                             "tip_left",
                             "tip_center",
                             "tip_right",
                             "tip_left_bottom",
                             "tip_bottom",
                             "tip_right_bottom",
                             "portal",
                             "way_enter",
                             "way_shaft",
                             "lattice",
                             "lightning",
                             "stone0",
                             "spring",
                             "lever",
                             "key_outline",
                             "shovel_outline",
                             "pickax_outline",
                             "match_stick_outline"})
        rules.push_back({"spr/game.spr", name, 1});
    // Kept out of the list above because it is the one sprite here that needs more than a single
    // frame.
    rules.push_back({"spr/game.spr", "stone1", 15});
    // Two walkers times seven poses give 14 rules, from "girl_left" to "boy_turn_lever".
    for (const char* walker : {"girl", "boy"})
        for (const char* pose : {"_left", "_right", "_up", "_down", "_idle", "_happy", "_turn_lever"})
            rules.push_back({"spr/game.spr", std::string(walker) + pose, 1});
    return rules;
}

std::vector<SFontRule> FontRules(bool screensOnly)
{
    std::vector<SFontRule> rules = {
        {"menu_main_font", "spr/mainmenu.spr"},   {"menu_player_font", "spr/mainmenu.spr"},
        {"menu_rules_font", "spr/mainmenu.spr"},  {"menu_title_font", "spr/mainmenu.spr"},
        {"history_main_font", "spr/history.spr"}, {"wheel_main_font", "spr/wheel.spr"},
        {"wheel_final_font", "spr/wheel.spr"},
    };
    // The four board fonts share one glyph file, so with screensOnly no font rule asks for
    // spr/game.spr.
    if (!screensOnly)
        for (const char* id : {"game_main_font", "game_score_font", "game_dlg_font", "game_hint_font"})
            rules.push_back({id, "spr/game.spr"});
    return rules;
}

std::vector<SSoundRule> SoundRules(bool screensOnly)
{
    // A minFrames of 0 still turns away an empty sound, because the length has to be above it.
    std::vector<SSoundRule> rules;
    for (const char* fx : {"button1", "button2", "name", "window_open", "window_close", "open_door", "close_door",
                           "scores", "amulet_use", "wheel", "staff"})
        rules.push_back({std::string("ogg/fx/") + fx + ".ogg", 0, "a sound"});
    // A menu entered from another screen starts its music 1411200 frames in.
    rules.push_back({"ogg/music/menu.ogg", 1411200, "the returning menu's start"});
    // Past this point the board's samples come from the game's own array, so a name added there
    // becomes required without a change here.
    if (screensOnly)
        return rules;
    // The board's samples, by the board's own list, and the level screen's.
    for (const char* fx : Game::CGameField::kSampleNames)
        rules.push_back({std::string("ogg/fx/") + fx + ".ogg", 0, "a sound"});
    for (const char* fx : {"time_low", "level_end", "level_pack_end", "get_ready", "go", "time_out", "amulet_fly"})
        rules.push_back({std::string("ogg/fx/") + fx + ".ogg", 0, "a sound"});
    return rules;
}

std::vector<std::string> HintTileProblems(const std::map<std::string, STileSize>& tiles)
{
    std::vector<std::string> problems;
    // Null stands for a tile that is not in the map. Both loops below test for it before
    // comparing, so an absent tile yields no line.
    auto size = [&](const std::string& name) {
        const auto it = tiles.find(name);
        return it == tiles.end() ? nullptr : &it->second;
    };
    auto text = [](const STileSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); };
    const struct
    {
        const char* name;
        bool oneWide, oneHigh;
    } stretched[] = {{"tip_top", true, false},
                     {"tip_bottom", true, false},
                     {"tip_left", false, true},
                     {"tip_right", false, true},
                     {"tip_center", true, true}};
    // Only the stretched direction is bound to one pixel: a tip_top of 1x9 passes, one of 3x9 is
    // reported for its width. tip_center stretches both ways and must be 1x1.
    for (const auto& tile : stretched) {
        const STileSize* s = size(tile.name);
        if (s && ((tile.oneWide && s->width != 1) || (tile.oneHigh && s->height != 1)))
            problems.push_back(std::string("hint bubble: \"") + tile.name + "\" is " + text(*s) +
                               ", but the bubble stretches it by the length it covers: it must be " +
                               (tile.oneWide && tile.oneHigh ? "1x1"
                                    : tile.oneWide           ? "1 pixel wide"
                                                             : "1 pixel high"));
    }
    // The middle row needs no such comparison, since the loop above already holds tip_left,
    // tip_center and tip_right to a height of 1. With tip_top 12 pixels high and tip_left_top 11,
    // the line names the corner first and the middle tile as its measure.
    for (const char* row : {"top", "bottom"}) {
        const std::string middle = std::string("tip_") + row;
        const STileSize* m = size(middle);
        for (const char* side : {"left", "right"}) {
            const std::string corner = std::string("tip_") + side + "_" + row;
            const STileSize* c = size(corner);
            if (m && c && c->height != m->height)
                problems.push_back("hint bubble: \"" + corner + "\" is " + std::to_string(c->height) +
                                   " pixels high, \"" + middle + "\" " + std::to_string(m->height) +
                                   ": the row's edge would step");
        }
    }
    return problems;
}

namespace {

// The smallest power of two not below value: 300 gives 512, and 256 stays 256. Zero and negative
// values give 0. A positive value has to start from 1, because doubling 0 would loop forever.
int64_t NextPowerOfTwo(int64_t value)
{
    int64_t side = value > 0 ? 1 : 0;
    while (side < value)
        side <<= 1;
    return side;
}

std::string Size(int64_t w, int64_t h)
{
    return std::to_string(w) + "x" + std::to_string(h);
}

} // namespace

// Adds plain totals, so a percentage taken from the merged record weighs each file by its pixels
// instead of averaging the files' percentages.
void STextureUse::Add(const STextureUse& other)
{
    bitmaps += other.bitmaps;
    openGL += other.openGL, direct3D += other.direct3D, software += other.software;
    shown += other.shown;
    resampled += other.resampled;
}

// The largest of the three totals is the measure. One 300x200 bitmap shown in full counts 512x256
// for OpenGL, 512x512 for Direct3D and 60000 for software, so (262144 - 60000) / 262144 gives
// about 77 per cent unused. With nothing made the result is 0, which avoids dividing by zero.
double STextureUse::UnusedPercent() const
{
    const int64_t made = std::max({openGL, direct3D, software});
    return made > 0 ? 100.0 * double(made - shown) / double(made) : 0.0;
}

// Works in two passes: the first walks every piece, marks the pixels it shows and notes which
// sprites use which bitmap; the second sizes each bitmap's textures and reports with those names.
// The totals are added to what use already holds, so a caller wanting one file's figures must pass
// a fresh record.
std::vector<std::string> CheckSpriteTextures(const std::string& file, const AnimSDK::CSprFile& document,
                                             const std::vector<std::pair<int, int>>& bitmapSizes, int maxTexture,
                                             STextureUse& use)
{
    std::vector<std::string> problems;
    // The sprites that draw from each bitmap, to name them.
    std::vector<std::vector<std::string>> users(bitmapSizes.size());
    std::vector<std::vector<bool>> shown(bitmapSizes.size());
    // One flag per bitmap pixel. A bitmap without area or with more than 2^28 pixels gets no mask,
    // which bounds the memory; its pieces are still checked against its edges, but none of its
    // pixels count as shown.
    for (size_t b = 0; b < bitmapSizes.size(); ++b) {
        const auto [w, h] = bitmapSizes[b];
        if (w > 0 && h > 0 && int64_t(w) * h <= int64_t(1) << 28)
            shown[b].assign(size_t(w) * size_t(h), false);
    }
    for (const auto& sprite : document.m_sprites) {
        // A null name becomes empty text, as a std::string must not be built from a null pointer.
        const std::string name = sprite->m_name.c_str() ? sprite->m_name.c_str() : "";
        for (size_t f = 0; f < sprite->m_frames.size(); ++f) {
            const AnimSDK::CSprAnimFrame& frame = *sprite->m_frames[f];
            for (size_t p = 0; p < frame.m_pieces.size(); ++p) {
                const ::CSprFrame& piece = frame.m_pieces[p];
                const std::string where =
                    file + ": sprite \"" + name + "\" frame " + std::to_string(f) + " piece " + std::to_string(p);
                // The sign is tested before the cast, since a negative index would turn into a
                // huge size_t. Skipping the piece is required: the index is used on users, shown
                // and bitmapSizes below.
                if (piece.m_bitmap < 0 || size_t(piece.m_bitmap) >= bitmapSizes.size()) {
                    problems.push_back(where + " names bitmap " + std::to_string(piece.m_bitmap) + " of " +
                                       std::to_string(bitmapSizes.size()));
                    continue;
                }
                const size_t b = size_t(piece.m_bitmap);
                // Pieces of one sprite come one after another, so comparing with the last name is
                // enough to list the sprite once per bitmap.
                if (users[b].empty() || users[b].back() != name)
                    users[b].push_back(name);
                const auto [w, h] = bitmapSizes[b];
                const int64_t left = piece.m_left, top = piece.m_top, right = piece.m_right, bottom = piece.m_bottom;
                // Right and bottom are exclusive, so a piece from 0,0 to 64,64 fits a 64x64
                // bitmap. Empty and inverted pieces are refused too. The fill below relies on this
                // test to stay within the mask.
                if (left < 0 || top < 0 || right > w || bottom > h || left >= right || top >= bottom) {
                    problems.push_back(where + " (" + std::to_string(left) + "," + std::to_string(top) + " to " +
                                       std::to_string(right) + "," + std::to_string(bottom) + ") does not fit bitmap " +
                                       std::to_string(b) + " (" + Size(w, h) + ")");
                    continue;
                }
                if (shown[b].empty())
                    continue;
                // Setting a flag twice changes nothing, so overlapping pieces count a shared pixel
                // once.
                for (int64_t y = top; y < bottom; ++y)
                    std::fill_n(shown[b].begin() + std::ptrdiff_t(y * w + left), size_t(right - left), true);
            }
        }
    }
    for (size_t b = 0; b < bitmapSizes.size(); ++b) {
        // Negative sizes count as 0, which keeps them from lowering the totals.
        const int64_t w = std::max(bitmapSizes[b].first, 0), h = std::max(bitmapSizes[b].second, 0);
        const int64_t glW = NextPowerOfTwo(w), glH = NextPowerOfTwo(h);
        // Each side is cut to maxTexture before rounding, and the longer result serves for both.
        // With a limit of 2048, a 3000x100 bitmap becomes 2048x2048 here, while the OpenGL size
        // above stays uncut at 4096x128.
        const int64_t d3d = std::max(NextPowerOfTwo(std::min<int64_t>(w, maxTexture)),
                                     NextPowerOfTwo(std::min<int64_t>(h, maxTexture)));
        ++use.bitmaps;
        use.openGL += glW * glH;
        use.direct3D += d3d * d3d;
        use.software += w * h;
        use.shown += std::count(shown[b].begin(), shown[b].end(), true);
        std::string names;
        // Names at most three sprites, as in (sprite "a", "b", "c", ...). A bitmap that no piece
        // uses gets no brackets at all.
        for (size_t i = 0; i < users[b].size() && i < 3; ++i)
            names += (i ? ", \"" : " (sprite \"") + users[b][i] + "\"";
        if (users[b].size() > 3)
            names += ", ...";
        if (!names.empty())
            names += ")";
        const std::string what = file + ": bitmap " + std::to_string(b) + " (" + Size(w, h) + ")" + names;
        if (w > maxTexture || h > maxTexture)
            problems.push_back(what + " is larger than the largest texture, " + Size(maxTexture, maxTexture));
        // A 256x128 bitmap passes the OpenGL half but fails the Direct3D one, which makes it
        // 256x256. A bitmap over the limit can get both this line and the one above, yet raises
        // resampled just once.
        if (glW != w || glH != h || d3d != w || d3d != h) {
            ++use.resampled;
            problems.push_back(what + " would be resampled: OpenGL makes " + Size(glW, glH) + ", Direct3D 8 " +
                               Size(d3d, d3d) + "; bitmaps must be square with a power-of-two side");
        }
    }
    return problems;
}

// Counts conversions and remembers whether each one matched, so "%d of %d" fails on the count and
// "%s" on the kind "d".
bool HasOnePlaceholder(const std::string& format, const std::string& kind)
{
    int count = 0;
    bool right = true;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        // Both percent signs are stepped over together; otherwise the second would be taken for
        // the start of a conversion.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        // Skips flags and width only, so "%05d" matches "d", while "%.2d" and "%ld" do not. A lone
        // "%" at the end leaves j at the string's size, where compare sees empty text and reports
        // a mismatch.
        size_t j = i + 1;
        while (j < format.size() &&
               (std::strchr("-+ #0", format[j]) || std::isdigit(static_cast<unsigned char>(format[j]))))
            ++j;
        ++count;
        if (format.compare(j, kind.size(), kind) != 0)
            right = false;
        // Resumes at the conversion letter, which the loop's own step then passes.
        i = j;
    }
    return count == 1 && right;
}

} // namespace Demo
