#include "tools/mkdemo/LintRules.h"

#include <cctype>
#include <cstring>

namespace Demo {

std::vector<SSpriteRule> SpriteRules(bool /*screensOnly*/)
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
    return rules;
}

std::vector<SFontRule> FontRules(bool /*screensOnly*/)
{
    return {
        {"menu_main_font", "spr/mainmenu.spr"},   {"menu_player_font", "spr/mainmenu.spr"},
        {"menu_rules_font", "spr/mainmenu.spr"},  {"menu_title_font", "spr/mainmenu.spr"},
        {"history_main_font", "spr/history.spr"}, {"wheel_main_font", "spr/wheel.spr"},
        {"wheel_final_font", "spr/wheel.spr"},
    };
}

std::vector<SSoundRule> SoundRules(bool /*screensOnly*/)
{
    std::vector<SSoundRule> rules;
    for (const char* fx : {"button1", "button2", "name", "window_open", "window_close", "open_door", "close_door",
                           "scores", "amulet_use", "wheel", "staff"})
        rules.push_back({std::string("ogg/fx/") + fx + ".ogg", 0, "a sound"});
    // A menu entered from another screen starts its music 1411200 frames in.
    rules.push_back({"ogg/music/menu.ogg", 1411200, "the returning menu's start"});
    return rules;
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
