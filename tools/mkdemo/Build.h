// The parts of the demo content, each adding its files to the content.
// Every part is deterministic and independent of the others, so they run
// in parallel.
#pragma once

#include "tools/mkdemo/Content.h"

#include <string>
#include <vector>

namespace Demo {

class CSpriteSheet;

struct SFontStyle
{
    std::string id; // the locale font id
    std::string sprite; // the glyph sprite in the sheet
    int size = 20; // pixels
    bool bold = false;
    uint32_t top = 0xFFFFFF, bottom = 0xFFFFFF; // fill gradient
    int outline = 0; // dark outline width in pixels
    bool shadow = false;
};

// Bakes the font's glyphs (ASCII 32 to 126, Latin-1 and Latin Extended-A)
// into the sheet and records its locale description; throws
// std::runtime_error when the font cannot be read.
void AddFont(CContent& content, CSpriteSheet& sheet, const SFontStyle& style);

void BuildSounds(CContent& content);
void BuildMusic(CContent& content); // the menu's
void BuildLevelMusic(CContent& content, int level); // a level pack's
void BuildBoardSounds(CContent& content); // the board's and the level screen's effects
void BuildCommon(CContent& content); // spr/common.spr, spr/splash.spr
void BuildMainMenu(CContent& content); // spr/mainmenu.spr
void BuildHistory(CContent& content); // spr/history.spr
void BuildWheel(CContent& content); // spr/wheel.spr
void BuildFigures(CContent& content); // spr/figures.spr
void BuildGame(CContent& content); // spr/game.spr
void BuildEffects(CContent& content); // the effect files
void BuildXml(CContent& content); // xml/game.xml, xml/levels.xml
// The place documents; after the parts above.
void BuildPlaces(CContent& content);
// Locale.xml; last, after every part has recorded its fonts.
void BuildLocale(CContent& content);

// Where route sprite k ("route%d") lies on the map, in map pixels.
void RouteRect(int k, int& left, int& top, int& width, int& height);
// Sector k's socket direction on the unturned wheel (radians, clockwise
// from the top); the seventh relic sits in the middle.
double SocketAngle(int k);

// A story illustration of the level (0..6), varied per page; framed in gold.
class CCanvas;
void PaintStory(CCanvas& canvas, int level, int page);
void BuildLevels(CContent& content); // spr/levels.spr, the scenery of every level

// Story pages per level (frames of the "frames" sprite, in order).
std::vector<std::vector<int>> StoryPages();
// Pages of the rules and of the credits.
constexpr int kRulePages = 3;
constexpr int kCreditPages = 2;
constexpr int kLevelCount = 7;

} // namespace Demo
