#include "tools/mkdemo/LintRules.h"

#include "game/board/GameField.h"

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
    rules.push_back({"spr/game.spr", "stone1", 15});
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
    if (!screensOnly)
        for (const char* id : {"game_main_font", "game_score_font", "game_dlg_font", "game_hint_font"})
            rules.push_back({id, "spr/game.spr"});
    return rules;
}

std::vector<SSoundRule> SoundRules(bool screensOnly)
{
    std::vector<SSoundRule> rules;
    for (const char* fx : {"button1", "button2", "name", "window_open", "window_close", "open_door", "close_door",
                           "scores", "amulet_use", "wheel", "staff"})
        rules.push_back({std::string("ogg/fx/") + fx + ".ogg", 0, "a sound"});
    // A menu entered from another screen starts its music 1411200 frames in.
    rules.push_back({"ogg/music/menu.ogg", 1411200, "the returning menu's start"});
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
    for (const auto& tile : stretched) {
        const STileSize* s = size(tile.name);
        if (s && ((tile.oneWide && s->width != 1) || (tile.oneHigh && s->height != 1)))
            problems.push_back(std::string("hint bubble: \"") + tile.name + "\" is " + text(*s) +
                               ", but the bubble stretches it by the length it covers: it must be " +
                               (tile.oneWide && tile.oneHigh ? "1x1"
                                    : tile.oneWide           ? "1 pixel wide"
                                                             : "1 pixel high"));
    }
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

bool HasOnePlaceholder(const std::string& format, const std::string& kind)
{
    int count = 0;
    bool right = true;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < format.size() &&
               (std::strchr("-+ #0", format[j]) || std::isdigit(static_cast<unsigned char>(format[j]))))
            ++j;
        ++count;
        if (format.compare(j, kind.size(), kind) != 0)
            right = false;
        i = j;
    }
    return count == 1 && right;
}

} // namespace Demo
