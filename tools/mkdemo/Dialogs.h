// The dialogs of the screens as tables: the dialog object (its class,
// picture and place) and its controls (class, id, picture, rectangle
// relative to the dialog, text and style properties). The pictures are
// painted from the same tables, so recesses and boxes sit under their
// controls, and the place documents are written from them.
#pragma once

#include "tools/mkdemo/Layout.h"

#include <string>
#include <utility>
#include <vector>

namespace Demo {

struct SControlSpec
{
    SControlSpec(std::string c, int i, std::string s, Layout::SRect r, std::string t,
                 std::vector<std::pair<std::string, bool>> f)
        : cls(std::move(c)), id(i), sprite(std::move(s)), rect(r), textId(std::move(t)), flags(std::move(f))
    {}

    std::string cls; // registered class name
    int id;
    std::string sprite; // "" for none
    Layout::SRect rect; // relative to the dialog
    std::string textId; // "" for none
    std::vector<std::pair<std::string, bool>> flags; // bool properties besides "visible"
    bool visible = true;
    std::string label; // painted on the button picture
    // Controls that never show together share a word here.
    std::string stack;
};

struct SDialogSpec
{
    SDialogSpec(std::string l, std::string c, std::string s, Layout::SRect r, std::vector<SControlSpec> list = {})
        : layer(std::move(l)), cls(std::move(c)), sprite(std::move(s)), rect(r), controls(std::move(list))
    {}

    std::string layer;
    std::string cls;
    std::string sprite;
    Layout::SRect rect; // on the screen
    std::vector<SControlSpec> controls;
    // The dialogs this one opens over (whose controls it must hide whole),
    // and a word shared by dialogs of one screen that never show together.
    std::string over, stack;
    // The dialogs of the screen that stay in sight round this one while it
    // is open. Its buttons keep off theirs, as off those it opens over.
    std::string above;
    // A light parchment panel, for dialogs the game writes in a dark font.
    bool parchment = false;
};

// The main menu's dialogs, the story map's pager and the wheel dialog.
std::vector<SDialogSpec> MenuDialogs();
SDialogSpec PagerDialog();
SDialogSpec WheelDialog();
// The level screen's dialogs.
std::vector<SDialogSpec> GameDialogs();
// The animated messages: (layer of the letters, the words) by dialog layer.
struct SMessageSpec
{
    std::string dialogLayer, cls, lettersLayer, text;
};
std::vector<SMessageSpec> GameMessages();

} // namespace Demo
