// The place documents as plain tables (layers of objects with their
// picture, rectangle and custom properties), built from the layout and the
// dialog tables, and written through the scene-document library.
#pragma once

#include "tools/mkdemo/Content.h"
#include "tools/mkdemo/Dialogs.h"

#include <string>
#include <variant>
#include <vector>

namespace Demo {

using SPropValue = std::variant<std::string, int, bool, float>;

struct SProp
{
    std::string name;
    SPropValue value;
};

struct SPlaceObject
{
    enum EKind
    {
        Sprite, // with a picture
        Point, // a box or a place only
    };
    std::string name;
    EKind kind = Point;
    std::string sprFile, sprite; // for Sprite
    double x = 0, y = 0, w = 0, h = 0; // left, top, size
    double anchorX = 0, anchorY = 0; // the position is left + w * anchorX
    int frame = 0;
    bool hidden = false;
    std::vector<SProp> props;
};

struct SPlaceLayer
{
    std::string name;
    std::vector<SPlaceObject> objects;
};

struct SPlaceSpec
{
    std::string path; // in the pack
    std::vector<SPlaceLayer> layers;
};

// The place documents of the screens.
std::vector<SPlaceSpec> ScreenPlaces();
// The objects of a dialog table: the dialog object first, then its controls.
SPlaceLayer DialogLayer(const SDialogSpec& dialog, const std::string& sprFile);

// The document's bytes; names in the omit set are left out (layers,
// objects, properties).
std::vector<uint8_t> WritePlace(const SPlaceSpec& spec, const CContent& content);

} // namespace Demo
