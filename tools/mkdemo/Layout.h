// Where things sit on the 800x600 screens: shared by the pictures (drawn at
// their final size) and the place documents that position them.
#pragma once

namespace Demo::Layout {

struct SRect
{
    int x, y, w, h;
};

constexpr int kScreenW = 800, kScreenH = 600;

// Loading screen.
constexpr SRect kLoadingBar = {190, 470, 420, 34}; // the frame ("line")
constexpr SRect kLoadingFill = {196, 476, 408, 22}; // the fill ("line_bg")
constexpr SRect kSpinner = {368, 268, 64, 64}; // "line2"

// Main menu: the temple wall with its doorway, the view the zoom ends on.
constexpr SRect kDoorway = {250, 170, 300, 390};
constexpr SRect kDoorLeft = {250, 170, 150, 390};
constexpr SRect kDoorRight = {400, 170, 150, 390};
constexpr SRect kEyeLeft = {300, 250, 40, 40}; // behind the left door's socket
constexpr SRect kEyeRight = {460, 250, 40, 40};
constexpr SRect kLogo = {90, 8, 620, 130}; // bobs 6 pixels up and down
constexpr SRect kPillarLeft = {70, 130, 190, 470}; // the "front" frame pieces
constexpr SRect kPillarRight = {540, 130, 190, 470};
// The welcome line, on a plate over the lintel, clear of the bobbing logo.
constexpr SRect kPlayerName = {200, 138, 400, 34};
constexpr SRect kNamePlate = {190, 134, 420, 42};
constexpr SRect kPublisherLogo = {668, 524, 124, 48};
constexpr SRect kMainDialog = {262, 186, 276, 356};
constexpr int kMainButtonW = 220, kMainButtonH = 52;
// The region of "bg2" (1024x768) that the intro zoom ends on, in its pixels.
constexpr double kZoomLeft = 407.0, kZoomTop = 321.4, kZoomScale = 303.0 / 800.0;

// Dialogs over the menu: each hides the menu's buttons whole (the name
// dialog also those of the players' list) and keeps below the logo or
// covers it whole. Their buttons keep off the column of the menu's buttons
// (a click meant for one must never press Quit): in the bottom corners, or
// in a column of their own at the right; the name dialog's also keep off
// those of the players' list it opens over.
constexpr SRect kMenuDialog = {100, 140, 600, 380}; // all but the rules
constexpr SRect kNameDialog = kMenuDialog;
constexpr SRect kContinueDialog = kMenuDialog;
constexpr SRect kOptionsDialog = kMenuDialog;
constexpr SRect kRulesDialog = {100, 22, 600, 500};
constexpr SRect kPlayersDialog = kMenuDialog;
// A dialog's buttons in its bottom-left and bottom-right corners, or in
// its right column (from the left edge of those dialogs).
constexpr int kDialogButtonLeft = 24, kDialogButtonRight = 426;
constexpr SRect kRulesPicture = {0, 0, 320, 200}; // size of the rules and credits pictures
constexpr int kDialogButtonW = 150, kDialogButtonH = 46;
constexpr int kSmallButtonW = 56, kSmallButtonH = 46; // arrows

// The level screen's hint bubble: its corner tiles, their rounding and the
// pointer below the bottom row, longer than half the largest board cell.
constexpr int kHintCorner = 16, kHintRadius = 14, kHintTail = 32;

// Story map screen.
constexpr SRect kStoryFrame = {60, 30, 680, 340};
constexpr SRect kStoryText = {70, 388, 660, 120};
constexpr SRect kMapArea = {100, 30, 600, 360}; // the map object (displayed size)
constexpr int kMapW = 1200, kMapH = 720; // the map sprite (its own resolution)
constexpr int kLensRadius = 66;
constexpr SRect kPager = {0, 520, 800, 70};
// The level points on the map, centres in the map sprite's pixels.
constexpr int kMapPoints[7][2] = {{150, 580}, {340, 470}, {540, 560}, {660, 370}, {850, 450}, {950, 250}, {1090, 140}};
constexpr int kPointSize = 56;
constexpr int kLensSprite = 200; // the magnifier frame picture, square
constexpr double kLensHandleAngle = 0.35; // radians below the horizontal

// Wheel screen.
constexpr int kWheelX = 400, kWheelY = 320, kWheelR = 170;
constexpr int kRelicSocketR = 118; // distance of the relic sockets from the centre
constexpr int kRelicSize = 56;
constexpr SRect kWheelDoorLeft = {210, 90, 190, 470};
constexpr SRect kWheelDoorRight = {400, 90, 190, 470};
constexpr SRect kLevelNumber = {300, 502, 200, 40}; // above the wheel dialog's bar
constexpr SRect kRegent = {30, 250, 170, 300};
constexpr SRect kIndian = {610, 300, 160, 250};
constexpr SRect kWheelDialog = {0, 548, 800, 52};

// Level screen: the top bar and its boxes.
constexpr SRect kTopBar = {0, 0, 800, 64};
// The clock is a vial; the fill area is its inside, where the liquid sinks.
constexpr SRect kClock = {12, 4, 44, 56};
constexpr SRect kClockFill = {22, 10, 24, 44};
constexpr SRect kLife = {376, 12, 40, 40};
constexpr SRect kLifeCount = {420, 16, 40, 32};
constexpr SRect kTool = {466, 8, 56, 48};
constexpr SRect kLevelBox = {100, 16, 220, 32};
constexpr SRect kScoreBox = {536, 16, 150, 32};
constexpr int kLetterW = 56, kLetterH = 72;
// The board, the relic picture with its four tiles and the finished relic.
constexpr SRect kField = {24, 84, 448, 448};
// The first of the sixteen slots of collected bonuses, the next ones each a
// slot further right; the bonus pictures (a board cell, 56 pixels) end 6
// pixels above the screen's bottom edge.
constexpr SRect kBonusRow = {12, 538, 48, 56};
constexpr SRect kRelic = {600, 150, 96, 96};
constexpr SRect kRelicDone = {560, 110, 176, 176};

} // namespace Demo::Layout
