// The text files: the game settings, the level list and the locale with
// every string and font the screens ask for.
#include "tools/common/XmlText.h"
#include "tools/mkdemo/Build.h"
#include "tools/mkdemo/LevelMaps.h"
#include "tools/mkdemo/Texts.h"

#include <sstream>

namespace Demo {

namespace {

// Up to three pages per level. Places not filled are null, and StoryPages stops at the first null,
// so a level's texts must stand without gaps from the left.
const char* const kStory[kLevelCount][3] = {
    {"Deep in the jungle lies the Temple of the Seven Relics. Its wheel has not turned for a thousand years.",
     "Professor Amberly finds a map in an old chest: the seven relics are scattered over the valley.",
     "With her young guide Tomo she sets off along the river. Match the stones to open the way!"},
    {"The river leads to a waterfall. Behind the water the stones are locked in ancient chains.",
     "Break the locks to free the path to the moon relic."},
    {"Beyond the falls the ruins are half buried. Glass cubes and earth hide the old stones.",
     "Dig carefully: the feather relic sleeps under the mud."},
    {"The old city has gates with iron lattices. Only a lever can lift them.",
     "Tomo climbs through the shafts to reach the levers in time."},
    {"On the mountain path boulders roll down the slopes. Springs throw them over the cliffs.",
     "Keep the way clear and the star relic will shine again."},
    {"In the caves a heavy door bars the way. Keys, shovels and pickaxes lie forgotten in the rubble.",
     "Find the tools and open the door to the serpent stone."},
    {"The last hall is full of traps: dynamite, fire and sparks.",
     "Light the fuses, clear the hall and bring the last relic home to the wheel!"},
};

// Neighbouring literals join without a space, so a broken line carries its own blank at the end. A
// lost comma would merge two pages and leave a null at the end, from which ScreenStrings would
// then build a string.
const char* const kRules[kRulePages] = {
    "Swap two neighbouring stones to line up three or more of the same kind. Matched stones vanish and new ones fall "
    "in.",
    "Bring the relic pieces down to the bottom of the board before the time runs out. Locks, earth and glass break "
    "when you match next to them.",
    "Collected bonuses wait in the row below the board. Click one, then click the board to use it.",
};

const char* const kCredits[kCreditPages] = {
    "Tamberwickson - a game by Harwelkin. Programming, pictures and sounds made with our own tools.",
    "Thank you for playing! Fonts: DejaVu Sans. Every picture and every note was made by the game's own content "
    "tool.",
};

// Each hint number explains one thing the board meets (its table of checks):
// 1 the first match, 2 the first removal, 3 the portal, 4 glass, 5 and 6 the
// walkers, 7 locks, 8 and 9 bonuses on the board, 12 to 15 hidden tools,
// 16 to 19 tools in the panel, 20 the relic piece, 21 on bonuses in the panel.
std::string HintText(int number)
{
    if (number == 1)
        return "Swap these two stones to make a row of three!";
    if (number == 2)
        return "Well done! Matched stones vanish and new ones fall in.";
    if (number == 3)
        return "A relic piece came through the portal. Bring it down to the bottom row.";
    if (number == 4)
        return "Glass cubes break when you match beside them.";
    if (number == 5 || number == 6)
        return "The explorer follows the path. Clear the way and the explorer walks on.";
    if (number == 7)
        return "Match next to a lock to break it.";
    if (number == 8 || number == 9)
        return "A bonus! Collect it and use it later from the row below the board.";
    if (number >= 12 && number <= 15)
        return "A tool is hidden here. Clear the cell to find it.";
    if (number >= 16 && number <= 19)
        return "Click the tool in the panel, then click the cell where it is needed.";
    if (number == 20)
        return "Bring the relic piece down to the bottom row.";
    // The text for every number not caught above: 0, 10, 11 and 21 onwards. ScreenStrings asks for
    // 0 to 31, so each of those ids gets some text.
    return "Click a bonus in the row below the board, then click the board.";
}

} // namespace

// Gives each level the numbers of its story pages, counted on through all levels. The first level
// has pages 0, 1 and 2, the second 3 and 4, and the last 13 and 14. Adding a text to an early
// level therefore shifts the numbers of all later ones.
std::vector<std::vector<int>> StoryPages()
{
    std::vector<std::vector<int>> pages;
    int frame = 0;
    for (int level = 0; level < kLevelCount; ++level) {
        std::vector<int> list;
        // The bound is tested before the table is read, so a level with all three places filled
        // does not read past its row.
        for (int p = 0; p < 3 && kStory[level][p]; ++p)
            list.push_back(frame++);
        pages.push_back(list);
    }
    return pages;
}

// Collects the strings in the order in which BuildLocale writes them. Nothing here looks for an id
// used twice, so a new id must differ from those of DialogTexts and from the numbered ones built
// in the loops.
std::vector<std::pair<std::string, std::string>> ScreenStrings(const SBuildOptions& options)
{
    std::vector<std::pair<std::string, std::string>> s = {
        {"MENU_WELCOME", "Welcome, "},
        {"MENU_WELCOME_NO_NAME", "Welcome, traveller!"},
        {"MENU_CREATE_NEW_PLAYER", "< New player >"},
        {"COPYRIGHT", "(c) 2026 Harwelkin. All rights reserved."},
        {"COPYRIGHT_LEFT", "Demo edition"},
        {"HISTORY-MAP", "The map of the valley. Follow the route to the next relic and press Play."},
        {"WHEEL_LEVEL_NUMBER", "Level %d"},
        {"FINAL_TEXT",
         "The wheel turns again!\nThe seven relics are home and the temple\nwakes from its long sleep.\n"
         "Thank you for playing Tamberwickson!"},
    };
    const std::vector<std::vector<int>> pages = StoryPages();
    // The id uses the page's place within its level, not the running number from StoryPages: the
    // second page of level 1 is HISTORY1-1, though its running number is 4.
    for (int level = 0; level < kLevelCount; ++level)
        for (size_t p = 0; p < pages[size_t(level)].size(); ++p)
            s.push_back({"HISTORY" + std::to_string(level) + "-" + std::to_string(p), kStory[level][p]});
    for (int i = 0; i < kRulePages; ++i)
        s.push_back({"RULE" + std::to_string(i), kRules[i]});
    for (int i = 0; i < kCreditPages; ++i)
        s.push_back({"CREDITS" + std::to_string(i), kCredits[i]});
    for (const auto& [id, text] : DialogTexts())
        s.push_back({id, text});
    // The two %d marks are stored as they stand and are left for the code that shows the text to
    // fill in.
    s.push_back({"GAME_LEVEL_NUMBER", "Level %d-%d"});
    for (int i = 0; i < 32; ++i)
        s.push_back({"HINT" + std::to_string(i), HintText(i)});
    // A negative start level means that none was asked for, and the entry is then missing
    // altogether. Level 0 is a real choice and is written.
    if (options.startLevel >= 0)
        s.push_back({"start_level", std::to_string(options.startLevel)});
    return s;
}

// ScreenStrings takes this list in whole, so a text added here reaches the locale without another
// step.
std::vector<std::pair<std::string, std::string>> DialogTexts()
{
    return {
        {"MENU_NAME_TITLE", "Enter your name"},
        {"MENU_CONTINUE_TITLE", "Continue your journey?"},
        {"MENU_SCORE", "Score:"},
        {"MENU_LEVEL", "Level:"},
        {"MENU_OPTIONS_TITLE", "Options"},
        {"MENU_MUSIC", "Music"},
        {"MENU_SOUND", "Sounds"},
        {"MENU_WINDOWED", "Play in a window"},
        {"MENU_COLORS", "32-bit colour"},
        {"MENU_RULES_TITLE", "How to play"},
        {"MENU_CREDITS_TITLE", "Credits"},
        {"MENU_PLAYERS_TITLE", "Players"},
        {"GAME_MENU_TITLE", "Paused"},
        {"GAME_STAT_TITLE", "Well done!"},
        {"GAME_STAT_MATCHES", "Matches"},
        {"GAME_STAT_TIME", "Time"},
        {"GAME_STAT_BONUS", "Time bonus"},
        {"GAME_STAT_TOTAL", "Score"},
    };
}

// Names and values of the settings, kept as text. BuildXml writes them unescaped as attributes of
// one element, so each key must be a valid attribute name used only once, and no value may hold a
// quote, an ampersand or an opening angle bracket.
std::vector<std::pair<std::string, std::string>> Settings()
{
    return {
        // The main menu.
        {"mainmenu_appear_duration", "1.0"},
        {"mainmenu_door_appear_start_time", "0.3"},
        {"mainmenu_door_appear_duration", "1.2"},
        {"mainmenu_door_shift_ease", "0.5"},
        {"mainmenu_door_shift_duration", "1.0"},
        {"mainmenu_disappear_start_time", "0.4"},
        {"mainmenu_disappear_duration", "0.8"},
        {"mainmenu_dialog_appear_bg_alpha", "0.6"},
        {"mainmenu_dialog_appear_bg_alpha_duration", "0.4"},
        // The level screen.
        {"level_background_appear_time", "1.0"},
        {"level_relic_appear_start_time", "0.5"},
        {"level_relic_appear_time", "0.8"},
        {"level_field_alpha_appear_start_time", "0.3"},
        {"level_field_alpha_appear_time", "0.6"},
        {"level_items_appear_start_time", "0.6"},
        {"level_items_appear_time", "1.0"},
        {"level_field_alpha_disappear_start_time", "0.5"},
        {"level_field_alpha_disappear_time", "0.6"},
        {"level_items_disappear_start_time", "0.0"},
        {"level_items_disappear_time", "0.8"},
        {"level_fade_alpha", "0.6"},
        {"level_fade_time", "0.4"},
        {"level_score_update_speed", "25.0"},
        {"level_think_time", "6.0"},
        {"level_move_highlight_fps", "12.0"},
        {"level_item_hover_fps", "20.0"},
        // The board.
        {"swapping_time", "0.18"},
        {"fall_new_items", "2"},
        {"fall_acceleration", "2400.0"},
        {"item_destroy_time", "0.35"},
        {"row_appear_time", "0.4"},
        {"row_appear_step", "0.04"},
        {"score_fly_time", "1.0"},
        {"score_fly_distance", "40.0"},
        {"bonus_flying_time", "0.8"},
        {"relic_flying_time", "1.2"},
    };
}

// Builds the settings file and then the level list. The levels draw on StoryPages for the page
// numbers and on LevelSpecs for the boards, which must have an entry for each of the kLevelCount
// levels.
void BuildXml(CContent& content)
{
    std::ostringstream game;
    game << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<game>\n  <settings";
    // A single setting can be left out by its key, while the check after the loop leaves out the
    // whole file.
    for (const auto& [key, value] : Settings())
        if (!content.Omitted(key))
            game << "\n    " << key << "=\"" << value << "\"";
    game << "/>\n</game>\n";
    if (!content.Omitted("xml/game.xml"))
        content.AddText("xml/game.xml", game.str());

    // The order matters, as the level number picks where in this list a level begins.
    static const char* const kFigures[7] = {"ruby", "aquamarine", "topaz", "emerald", "sapphire", "amethyst", "pearl"};
    const std::vector<std::vector<int>> pages = StoryPages();
    std::ostringstream levels;
    levels << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<levels>\n";
    for (int level = 0; level < kLevelCount; ++level) {
        levels << "  <level tool_hint_period=\"30.0\">\n    <history>\n";
        // These are the running numbers over all levels, so the second level lists 3 and 4 and not
        // 0 and 1.
        for (int page : pages[size_t(level)])
            levels << "      <page>" << page << "</page>\n";
        levels << "    </history>\n";
        for (const SSubLevelSpec& sub : LevelSpecs()[size_t(level)]) {
            // The music path must match the one BuildLevelMusic makes, both counting from 1. The
            // time gets ".0" put after it, so 90 becomes 90.0; this holds only while the value
            // prints as a whole number.
            levels << "    <sub-level music=\"ogg/music/level" << level + 1 << ".ogg\" relics=\"" << sub.relicCount
                   << "\" time=\"" << sub.time << ".0\" need_clear=\"" << (sub.needClear ? 1 : 0) << "\" bonus0_prob=\""
                   << sub.bonusProb << "\" bonus0_max_count=\"" << sub.bonusMax << "\"";
            // The list is turned by the level number so that levels begin with different stones.
            // At level 5 with four kinds the places are 5, 6, 0 and 1: amethyst, pearl, ruby and
            // aquamarine. More than seven kinds would name a stone twice.
            for (int f = 0; f < sub.kinds; ++f)
                levels << " fig" << f + 1 << "=\"" << kFigures[(f + level) % 7] << "\"";
            levels << "/>\n";
        }
        levels << "  </level>\n";
    }
    levels << "</levels>\n";
    if (!content.Omitted("xml/levels.xml"))
        content.AddText("xml/levels.xml", levels.str());
}

// Writes the strings and then the fonts into one locale. The fonts are taken from the content as
// it stands at this call, so those the locale should list have to be there before.
void BuildLocale(CContent& content)
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<locales active=\"EN\">\n  <locale lang=\"EN\">\n"
        << "    <strings>\n";
    // Strings can be left out one by one by id. Escaping is needed because some texts hold markup
    // characters: the one for a new player starts with an angle bracket, which a parser would take
    // for a tag.
    for (const auto& [id, text] : ScreenStrings(content.Options()))
        if (!content.Omitted(id))
            xml << "      <string id=\"" << Tools::EscapeXmlText(id) << "\">" << Tools::EscapeXmlText(text)
                << "</string>\n";
    xml << "    </strings>\n    <fonts>\n";
    // Each font comes as finished XML and goes in as it is; escaping it like the strings would
    // turn its tags into plain text.
    for (const auto& [id, font] : content.FontXml())
        xml << font;
    xml << "    </fonts>\n  </locale>\n</locales>\n";
    // Only the writing is skipped when the file is left out; the text has been put together by
    // then in either case.
    if (!content.Omitted("Locale.xml"))
        content.AddText("Locale.xml", xml.str());
}

} // namespace Demo
