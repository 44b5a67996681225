#include "tools/mkdemo/Dialogs.h"

namespace Demo {

namespace {

using namespace Layout;

SControlSpec Button(int id, const std::string& sprite, SRect rect, const std::string& label,
                    std::vector<std::pair<std::string, bool>> flags = {})
{
    SControlSpec c{"CPuzzleButton", id, sprite, rect, "", std::move(flags)};
    c.label = label;
    return c;
}

// The keyboard's way through a menu dialog: the first tab stop of a layer
// has the keys when the dialog opens, Tab and the arrows go from stop to
// stop, and Enter presses the default button wherever no button has them.
const std::vector<std::pair<std::string, bool>> kTabStop = {{"tabstop", true}};
const std::vector<std::pair<std::string, bool>> kDefault = {{"tabstop", true}, {"default", true}};

SControlSpec Static(int id, SRect rect, const std::string& textId, std::vector<std::pair<std::string, bool>> flags = {})
{
    return {"CPuzzleStatic", id, "", rect, textId, std::move(flags)};
}

} // namespace

std::vector<SDialogSpec> MenuDialogs()
{
    std::vector<SDialogSpec> dialogs;

    SDialogSpec main{"mainmenu_dlg", "CMainMenuDlg", "dlg_main", kMainDialog, {}};
    const char* labels[5] = {"Play", "Options", "Rules", "Players", "Quit"};
    const char* sprites[5] = {"btn_play", "btn_options", "btn_rules", "btn_players", "btn_quit"};
    for (int i = 0; i < 5; ++i)
        main.controls.push_back(
            Button(1001 + i, sprites[i], {28, 32 + i * 62, kMainButtonW, kMainButtonH}, labels[i], kTabStop));
    dialogs.push_back(main);

    // Opened over the menu on the first start and over the players' list:
    // its buttons lie below the list's.
    SDialogSpec name{"editname_dlg", "CEditNameDlg", "dlg_name", kNameDialog, {}};
    name.controls = {
        Static(1010, {20, 18, 560, 40}, "MENU_NAME_TITLE"),
        SControlSpec{"CPuzzleEdit", 1003, "", {160, 110, 280, 40}, "", {{"tabstop", true}}},
        Static(1004, {20, 172, 560, 30}, ""),
        Button(1002, "btn_ok", {kDialogButtonLeft, 310, kDialogButtonW, kDialogButtonH}, "OK"),
        Button(1001, "btn_cancel", {kDialogButtonRight, 310, kDialogButtonW, kDialogButtonH}, "Cancel"),
    };
    name.over = "mainmenu_dlg players_dlg";
    dialogs.push_back(name);

    // What the saved game reached on the left, each line beside a choice
    // on the right.
    SDialogSpec cont{"continue_dlg", "CContinueMenuDlg", "dlg_continue", kContinueDialog, {}};
    cont.controls = {
        Static(1010, {20, 18, 560, 40}, "MENU_CONTINUE_TITLE"),
        Static(0, {60, 99, 150, 32}, "MENU_SCORE", {{"left", true}}),
        Static(1011, {210, 99, 170, 32}, "", {{"left", true}}),
        Static(0, {60, 167, 150, 32}, "MENU_LEVEL", {{"left", true}}),
        Static(1012, {210, 167, 170, 32}, "", {{"left", true}}),
        // Continue comes first: Enter right away must not clear the progress.
        Button(1002, "btn_continue", {kDialogButtonRight, 92, kDialogButtonW, kDialogButtonH}, "Continue", kDefault),
        Button(1001, "btn_restart", {kDialogButtonRight, 160, kDialogButtonW, kDialogButtonH}, "New game", kTabStop),
        Button(1003, "btn_back", {kDialogButtonRight, 306, kDialogButtonW, kDialogButtonH}, "Back", kTabStop),
    };
    cont.over = "mainmenu_dlg";
    dialogs.push_back(cont);

    SDialogSpec options{"options_dlg", "COptionsDlg", "dlg_options", kOptionsDialog, {}};
    options.controls = {
        Static(1010, {20, 16, 560, 40}, "MENU_OPTIONS_TITLE"),
        Static(0, {104, 78, 140, 32}, "MENU_MUSIC", {{"left", true}}),
        // The music slider has the keys first: Left and Right move it, Enter
        // is OK's.
        SControlSpec{"CPuzzleVolumeSlider", 1020, "slider_track", {250, 78, 240, 32}, "", kTabStop},
        Static(0, {104, 126, 140, 32}, "MENU_SOUND", {{"left", true}}),
        SControlSpec{"CPuzzleVolumeSlider", 1021, "slider_track", {250, 126, 240, 32}, "", kTabStop},
        SControlSpec{"CPuzzleButton", 1003, "check", {114, 184, 32, 32}, "", {{"check", true}, {"tabstop", true}}},
        Static(0, {160, 184, 330, 32}, "MENU_WINDOWED", {{"left", true}}),
        SControlSpec{"CPuzzleButton", 1004, "check", {114, 232, 32, 32}, "", {{"check", true}, {"tabstop", true}}},
        Static(0, {160, 232, 330, 32}, "MENU_COLORS", {{"left", true}}),
        Button(1002, "btn_ok", {kDialogButtonLeft, 306, kDialogButtonW, kDialogButtonH}, "OK", kDefault),
        Button(1001, "btn_cancel", {kDialogButtonRight, 306, kDialogButtonW, kDialogButtonH}, "Cancel", kTabStop),
    };
    options.over = "mainmenu_dlg";
    dialogs.push_back(options);

    // The arrows beside the page's picture, the buttons in the corners.
    SDialogSpec rules{"rules_dlg", "CRulesDlg", "dlg_rules", kRulesDialog, {}};
    SControlSpec picture{"CPuzzleStatic", 1005, "rules", {140, 70, kRulesPicture.w, kRulesPicture.h}, "", {}};
    picture.visible = false; // the dialog draws the pages itself
    SControlSpec creditsTitle = Static(1011, {20, 14, 560, 44}, "MENU_CREDITS_TITLE");
    creditsTitle.visible = false;
    creditsTitle.stack = "title";
    const int arrowY = 70 + (kRulesPicture.h - kSmallButtonH) / 2;
    rules.controls = {
        Static(1010, {20, 14, 560, 44}, "MENU_RULES_TITLE"),
        creditsTitle,
        picture,
        Static(1004, {50, 284, 500, 120}, ""),
        // Close comes first: the page buttons come and go with the pages.
        Button(1002, "btn_close", {kDialogButtonRight, 424, kDialogButtonW, kDialogButtonH}, "Close", kDefault),
        Button(999, "btn_prev", {40, arrowY, kSmallButtonW, kSmallButtonH}, "<", kTabStop),
        Button(1001, "btn_next", {504, arrowY, kSmallButtonW, kSmallButtonH}, ">", kTabStop),
        Button(1006, "btn_credits", {kDialogButtonLeft, 424, kDialogButtonW, kDialogButtonH}, "Credits", kTabStop),
        Button(1007, "btn_howto", {kDialogButtonLeft, 424, kDialogButtonW, kDialogButtonH}, "Rules", kTabStop),
    };
    // The rules and the credits trade their title and their switch button.
    rules.controls[0].stack = "title";
    rules.controls[7].stack = rules.controls[8].stack = "switch";
    rules.over = "mainmenu_dlg";
    dialogs.push_back(rules);

    // The list on the left, what to do with it on the right.
    SDialogSpec players{"players_dlg", "CPlayersDlg", "dlg_players", kPlayersDialog, {}};
    players.controls = {
        Static(1010, {20, 16, 560, 40}, "MENU_PLAYERS_TITLE"),
        SControlSpec{"CPlayersList", 1004, "", {40, 72, 360, 284}, "", {{"tabstop", true}}},
        Button(1002, "btn_delete", {kDialogButtonRight, 72, kDialogButtonW, kDialogButtonH}, "Delete", kTabStop),
        Button(1001, "btn_close", {kDialogButtonRight, 140, kDialogButtonW, kDialogButtonH}, "Close", kTabStop),
    };
    players.over = "mainmenu_dlg";
    dialogs.push_back(players);
    return dialogs;
}

SDialogSpec PagerDialog()
{
    SDialogSpec pager{"pager_dlg", "CHistoryPagerDlg", "pager_bar", kPager, {}};
    pager.controls = {
        Button(1000, "btn_page_prev", {40, 12, 150, kDialogButtonH}, "< Back"),
        Button(1002, "btn_page_menu", {40, 12, 150, kDialogButtonH}, "Menu"),
        Button(1001, "btn_page_next", {610, 12, 150, kDialogButtonH}, "Next >"),
        Button(1003, "btn_page_play", {610, 12, 150, kDialogButtonH}, "Play!"),
    };
    return pager;
}

SDialogSpec WheelDialog()
{
    SDialogSpec wheel{"wheel_dlg", "CWheelDlg", "", kWheelDialog, {}};
    wheel.controls = {
        Button(1001, "btn_wheel_menu", {40, 2, 170, kDialogButtonH}, "Menu"),
        Button(1002, "btn_wheel_go", {590, 2, 170, kDialogButtonH}, "Continue"),
    };
    return wheel;
}

std::vector<SDialogSpec> GameDialogs()
{
    std::vector<SDialogSpec> dialogs;
    SDialogSpec top{"top_menu_dlg", "CGameTopMenuDlg", "", {700, 8, 92, 48}, {}};
    top.controls = {Button(1001, "btn_game_menu", {0, 0, 84, 40}, "Menu")};
    dialogs.push_back(top);
    // The game writes its menu in the hint bubble's dark font: a parchment
    // panel, like the bubble's. It never shows with the statistics.
    SDialogSpec menu{"gamemenu_dlg", "CGameMenuDlg", "dlg_game_menu", {250, 190, 300, 220}, {}};
    menu.parchment = true;
    menu.stack = "result";
    menu.above = "top_menu_dlg";
    menu.controls = {
        Static(0, {20, 18, 260, 40}, "GAME_MENU_TITLE"),
        // The level screen leaves for the main menu on 1001 and closes the
        // menu on 1002.
        // Escape opens it: the keyboard goes on with Continue first.
        Button(1002, "btn_game_continue", {55, 76, 190, kDialogButtonH}, "Continue", kDefault),
        Button(1001, "btn_game_quit", {55, 136, 190, kDialogButtonH}, "Main menu", kTabStop),
    };
    dialogs.push_back(menu);
    SDialogSpec stat{"stat_dlg", "CGameStatDlg", "dlg_game_stat", {220, 140, 360, 320}, {}};
    stat.controls = {
        Static(0, {20, 16, 320, 40}, "GAME_STAT_TITLE"),
        Static(0, {40, 70, 170, 36}, "GAME_STAT_MATCHES", {{"left", true}}),
        Static(1001, {210, 70, 110, 36}, "", {{"right", true}}),
        Static(0, {40, 110, 170, 36}, "GAME_STAT_TIME", {{"left", true}}),
        Static(1002, {210, 110, 110, 36}, "", {{"right", true}}),
        Static(0, {40, 150, 170, 36}, "GAME_STAT_BONUS", {{"left", true}}),
        Static(1003, {210, 150, 110, 36}, "", {{"right", true}}),
        Static(0, {40, 190, 170, 36}, "GAME_STAT_TOTAL", {{"left", true}}),
        Static(1004, {210, 190, 110, 36}, "", {{"right", true}}),
        Button(1010, "btn_game_ok", {105, 250, kDialogButtonW, kDialogButtonH}, "OK"),
    };
    stat.stack = "result";
    stat.above = "top_menu_dlg";
    dialogs.push_back(stat);
    // Placed by the board next to the point a hint refers to: the rectangle
    // is an offset from that point, the bubble above it with its pointer's
    // tip (kHintCorner from its left edge) on the point, the centre of a
    // cell. The pointer is longer than half a cell, so that the body leaves
    // the cell visible whichever way the bubble opens.
    SDialogSpec hint{"hint_dlg", "CGameHintDlg", "", {-kHintCorner, -176, 300, 176}, {}};
    hint.controls = {
        // Below the button: the pointer. A bubble opening downwards has its
        // pointer on top and moves its children down by 20 pixels: the text
        // starts low enough to stay below that pointer.
        Static(1002, {16, 16, 268, 62}, "", {{"wordwrap", true}}),
        Button(1001, "btn_game_ok", {75, 86, kDialogButtonW, kDialogButtonH}, "OK"),
    };
    hint.above = "top_menu_dlg";
    dialogs.push_back(hint);
    for (const SMessageSpec& message : GameMessages())
        if (!message.dialogLayer.empty())
            dialogs.push_back({message.dialogLayer, message.cls, "", {0, 0, 800, 600}, {}});
    return dialogs;
}

std::vector<SMessageSpec> GameMessages()
{
    return {
        {"ready_dlg", "CGameReadyDlg", "ready_dlg_letters", "GET READY"},
        {"go_dlg", "CGameGoDlg", "go_dlg_letters", "GO!"},
        {"win_dlg", "CGameWinDlg", "win_dlg_letters", "WELL DONE!"},
        {"lose_dlg", "CGameLoseDlg", "lose_dlg_letters", "TIME IS UP"},
        {"", "", "gameover_dlg_letters", "GAME OVER"},
        {"", "", "no_moves_dlg_letters", "NO MOVES"},
    };
}

} // namespace Demo
