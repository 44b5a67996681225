// The place documents of the screens: the loading screen, the main menu,
// the story map and the wheel screen, laid out from the same constants the
// pictures are drawn with.
#include "tools/mkdemo/Places.h"

#include "tools/mkdemo/Build.h"
#include "tools/mkdemo/LevelMaps.h"
#include "tools/mkdemo/Layout.h"

#include <cmath>

namespace Demo {

namespace {

using namespace Layout;

const char* const kEffects = "lumo/game.elumo";

// The anchor stays at 0, so the object's position is its top left corner; callers that need
// another pivot set the anchor on the returned object.
SPlaceObject Sprite(const std::string& name, const std::string& file, const std::string& sprite, double x, double y,
                    double w, double h)
{
    SPlaceObject o;
    o.name = name;
    o.kind = SPlaceObject::Sprite;
    o.sprFile = file;
    o.sprite = sprite;
    o.x = x, o.y = y, o.w = w, o.h = h;
    return o;
}

SPlaceObject Sprite(const std::string& name, const std::string& file, const std::string& sprite, const SRect& r)
{
    return Sprite(name, file, sprite, r.x, r.y, r.w, r.h);
}

// The kind stays at its default, Point, so WritePlace creates a point object and asks for no
// sprite file.
SPlaceObject Box(const std::string& name, double x, double y, double w, double h)
{
    SPlaceObject o;
    o.name = name;
    o.x = x, o.y = y, o.w = w, o.h = h;
    return o;
}

SPlaceObject Box(const std::string& name, const SRect& r)
{
    return Box(name, r.x, r.y, r.w, r.h);
}

// An effect emitter placed at a point.
SPlaceObject Effect(const std::string& name, const std::string& emitter, double cx, double cy)
{
    // An 8 by 8 box with the point in its middle: an emitter at (330, 260) gets the corner (326,
    // 256).
    SPlaceObject o = Box(name, cx - 4, cy - 4, 8, 8);
    // The constant is wrapped in a string on purpose: under the older variant rules a bare
    // character pointer would turn into the bool alternative.
    o.props = {{"lumo_file", std::string(kEffects)}, {"lumo_emitter", emitter}};
    return o;
}

// Layers reach the document in the order of this table, here as in the other places, since
// WritePlace adds them one after the other.
SPlaceSpec Loading()
{
    const std::string spr = "spr/common.spr";
    return {"place/loading.place",
            {
                {"bg", {Sprite("bg", spr, "loading_bg", 0, 0, kScreenW, kScreenH)}},
                {"line_bg", {Sprite("line_bg", spr, "loading_fill", kLoadingFill)}},
                {"line", {Sprite("line", spr, "loading_frame", kLoadingBar)}},
                {"line2", {Sprite("line2", spr, "spinner", kSpinner)}},
            }};
}

SPlaceSpec MainMenu()
{
    const std::string spr = "spr/mainmenu.spr";
    const SRect d = kDoorway;
    SPlaceSpec spec{"place/mainmenu.place", {}};
    // The torches stand 70 outside the doorway's two edges at the same height, so they follow the
    // doorway when the layout moves it.
    spec.layers.push_back(
        {"fire",
         {Effect("torch_left", "fire", d.x - 70, d.y + 72), Effect("torch_right", "fire", d.x + d.w + 70, d.y + 72)}});
    spec.layers.push_back(
        {"hole_particles",
         {Effect("dust1", "dirty", 330, 260), Effect("dust2", "dirty", 470, 340), Effect("dust3", "dirty", 400, 420)}});
    // Each glint sits over the middle of its eye, 30 above the upper edge; dividing by 2.0 keeps
    // the half of an odd width.
    spec.layers.push_back({"lumo_back",
                           {Effect("glint_left", "match_stick", kEyeLeft.x + kEyeLeft.w / 2.0, kEyeLeft.y - 30),
                            Effect("glint_right", "match_stick", kEyeRight.x + kEyeRight.w / 2.0, kEyeRight.y - 30)}});
    spec.layers.push_back({"lumo_front",
                           {Effect("spark_left", "relic_fly", kLogo.x + 60, kLogo.y + 60),
                            Effect("spark_right", "relic_fly", kLogo.x + kLogo.w - 60, kLogo.y + 60)}});
    spec.layers.push_back({"back", {Sprite("back", spr, "back", 0, 0, kScreenW, kScreenH)}});
    // Both eyes use one sprite, which WritePlace enters in the library once.
    spec.layers.push_back(
        {"door",
         {Sprite("left_eye", spr, "eye", kEyeLeft), Sprite("right_eye", spr, "eye", kEyeRight),
          Sprite("door_left", spr, "door_left", kDoorLeft), Sprite("door_right", spr, "door_right", kDoorRight)}});
    spec.layers.push_back({"front",
                           {Sprite("pillar_left", spr, "pillar_left", kPillarLeft),
                            Sprite("pillar_right", spr, "pillar_right", kPillarRight),
                            Sprite("name_plate", spr, "name_plate", kNamePlate), Box("player_name", kPlayerName),
                            Box("publisher_logo", kPublisherLogo)}});
    spec.layers.push_back({"front2", {Sprite("vines", spr, "vines", 0, 0, kScreenW, kScreenH)}});
    spec.layers.push_back({"logo", {Sprite("logo", spr, "logo", kLogo)}});
    // Each menu dialog becomes a layer of its own behind the screen's layers in the list, with its
    // pictures taken from the menu's sprite file.
    for (const SDialogSpec& dialog : MenuDialogs())
        spec.layers.push_back(DialogLayer(dialog, spr));
    return spec;
}

SPlaceSpec History()
{
    const std::string spr = "spr/history.spr";
    SPlaceSpec spec{"place/history.place", {}};
    spec.layers.push_back({"frames", {Sprite("frames", spr, "frames", kStoryFrame)}});
    spec.layers.push_back({"map", {Sprite("map", spr, "map", kMapArea)}});
    // Points are named from 1 (point1 to point7), while the routes below are named from 0 (level0
    // to level5): seven points have six routes between them.
    SPlaceLayer points{"points", {}};
    // The table holds the centres of the points, so half the size is taken off to get the corner.
    for (int i = 0; i < 7; ++i)
        points.objects.push_back(Sprite("point" + std::to_string(i + 1), spr, "point",
                                        kMapPoints[i][0] - kPointSize / 2.0, kMapPoints[i][1] - kPointSize / 2.0,
                                        kPointSize, kPointSize));
    spec.layers.push_back(points);
    SPlaceLayer routes{"levels", {}};
    for (int k = 0; k < 6; ++k) {
        int left, top, w, h;
        // Fills the four numbers by reference; the route's sprite is placed at exactly that
        // rectangle.
        RouteRect(k, left, top, w, h);
        routes.objects.push_back(
            Sprite("level" + std::to_string(k), spr, "route" + std::to_string(k), left, top, w, h));
    }
    spec.layers.push_back(routes);
    spec.layers.push_back({"items", {Box("text_area", kStoryText)}});
    // The magnifier's glass as strips of a circle, relative to its corner:
    // each strip as wide as the circle at its edge farther from the centre,
    // so that no corner shows past the glass's ring.
    SPlaceLayer tiles{"mag", {}};
    // With a radius of 60, say, glass is 59. The strip at y = 6 has its edges 54 and 48 from the
    // centre, so far is 54 and half is the root of 3481 - 2916, about 23.8. It runs from x 37 to
    // 83, a box 46 wide.
    const int r = kLensRadius, strip = 6;
    const double glass = r - 1.0;
    for (int y = 0; y < 2 * r; y += strip) {
        const double far = std::max(std::abs(double(y - r)), std::abs(double(y + strip - r)));
        // A strip whose far edge lies outside the glass would give a negative number under the
        // root; the clamp turns it into zero width.
        const double half = std::sqrt(std::max(0.0, glass * glass - far * far));
        // Rounded inwards on both sides, so that whole pixels never reach past the circle.
        const int x0 = int(std::ceil(r - half)), x1 = int(std::floor(r + half));
        // Strips of no width are left out, but the number in the name still comes from y: with a
        // radius of 60 the first box is tile1, not tile0.
        if (x1 > x0)
            tiles.objects.push_back(Box("tile" + std::to_string(y / strip), x0, y, x1 - x0, strip));
    }
    spec.layers.push_back(tiles);
    // The lens is placed at the origin because the strips above are measured from the same corner.
    spec.layers.push_back({"mag2", {Sprite("mag", spr, "lens", 0, 0, kLensSprite, kLensSprite)}});
    spec.layers.push_back({"lumo", {Effect("sparkle", "relic_fly", kMapArea.x + 560, kMapArea.y + 300)}});
    spec.layers.push_back(DialogLayer(PagerDialog(), spr));
    return spec;
}

// A relic or its glow: placed at the wheel's centre (about which it turns)
// with its picture over the socket of sector k on the unturned wheel.
SPlaceObject OnWheel(const std::string& name, const std::string& spr, const std::string& sprite, int k, int size)
{
    // Angle 0 points straight up and grows clockwise, as y runs downwards. Sectors 0 to 5 lie on
    // the socket circle; any k from 6 on goes to the wheel's centre and ignores the angle.
    const double a = SocketAngle(k);
    const double cx = k < 6 ? kWheelX + std::sin(a) * kRelicSocketR : kWheelX;
    const double cy = k < 6 ? kWheelY - std::cos(a) * kRelicSocketR : kWheelY;
    SPlaceObject o = Sprite(name, spr, sprite, cx - size / 2.0, cy - size / 2.0, size, size);
    // The anchor may lie far outside 0 to 1. A picture of size 50 whose centre is 100 straight
    // above the wheel's has its top 125 above it, so anchorY is 125 / 50 = 2.5 and anchorX is 0.5.
    // WritePlace then computes top + 50 * 2.5, the wheel's centre again.
    o.anchorX = (kWheelX - o.x) / size;
    o.anchorY = (kWheelY - o.y) / size;
    return o;
}

SPlaceSpec Wheel()
{
    const std::string spr = "spr/wheel.spr";
    SPlaceSpec spec{"place/wheel.place", {}};
    spec.layers.push_back({"back", {Sprite("back", spr, "chamber", 0, 0, kScreenW, kScreenH)}});
    spec.layers.push_back({"back2", {Sprite("beams", spr, "beams", 0, 0, kScreenW, kScreenH)}});
    spec.layers.push_back(
        {"actors", {Sprite("regent", spr, "regent", kRegent), Sprite("indian", spr, "indian", kIndian)}});
    // A square of 380 around the wheel's centre; the anchor of 0.5 makes that centre its position,
    // as for the wheel itself below.
    SPlaceObject portal = Sprite("door_bg", spr, "door_bg", kWheelX - 190, kWheelY - 190, 380, 380);
    portal.anchorX = portal.anchorY = 0.5;
    spec.layers.push_back({"door_bg", {portal}});
    // The outlines take the same rectangles as the doors in the next layer, so a change to a
    // door's rectangle moves both.
    spec.layers.push_back(
        {"door_outlines",
         {Sprite("left", spr, "door_outline", kWheelDoorLeft), Sprite("right", spr, "door_outline", kWheelDoorRight)}});
    spec.layers.push_back({"door",
                           {Sprite("left_door", spr, "wheel_door_left", kWheelDoorLeft),
                            Sprite("right_door", spr, "wheel_door_right", kWheelDoorRight)}});
    SPlaceObject wheel = Sprite("wheel", spr, "wheel", kWheelX - kWheelR, kWheelY - kWheelR, 2 * kWheelR, 2 * kWheelR);
    wheel.anchorX = wheel.anchorY = 0.5;
    spec.layers.push_back({"wheel", {wheel, Box("level_number_area", kLevelNumber)}});
    // Two layers filled side by side, so that the outlines all come before the relics in the
    // document.
    SPlaceLayer outlines{"outlines", {}}, relics{"relics", {}};
    // Sectors 0 to 5 and, with k = 6, the one in the middle. The glow is 24 larger than the relic
    // around the same centre, which leaves 12 on each side.
    for (int k = 0; k < 7; ++k) {
        outlines.objects.push_back(OnWheel("outline" + std::to_string(k + 1), spr, "relic_glow", k, kRelicSize + 24));
        relics.objects.push_back(
            OnWheel("relic" + std::to_string(k + 1), spr, "relic" + std::to_string(k + 1), k, kRelicSize));
    }
    spec.layers.push_back(outlines);
    spec.layers.push_back(relics);
    // Both rays are centred on x = 400: 320 + 160 / 2 and 250 + 300 / 2.
    spec.layers.push_back(
        {"front", {Sprite("ray", spr, "ray", 320, 0, 160, 420), Sprite("ray_big", spr, "ray_big", 250, 0, 300, 560)}});
    spec.layers.push_back({"final", {Sprite("final", spr, "final", 0, 0, kScreenW, kScreenH)}});
    spec.layers.push_back(DialogLayer(WheelDialog(), spr));
    return spec;
}

SPlaceSpec Game()
{
    const std::string spr = "spr/game.spr";
    SPlaceSpec spec{"place/game.place", {}};
    SPlaceLayer top{
        "top_menu",
        {Sprite("top_menu_bg", spr, "top_menu_bg", kTopBar), Sprite("time_indicator", spr, "time_indicator", kClock),
         Box("time_indicator_fill_area", kClockFill), Sprite("life", spr, "life", kLife), Box("life_count", kLifeCount),
         Box("tool", kTool), Box("level_number_area", kLevelBox), Box("score_area", kScoreBox)}};
    // The row of collected bonuses under the board: a bonus lands with its
    // cell-sized picture at its slot's corner, whole inside the screen's frame.
    for (int i = 0; i < 16; ++i)
        top.objects.push_back(
            Box("bonus" + std::to_string(i + 1), kBonusRow.x + i * kBonusRow.w, kBonusRow.y, kBonusRow.w, kBonusRow.h));
    spec.layers.push_back(top);
    for (const SDialogSpec& dialog : GameDialogs())
        spec.layers.push_back(DialogLayer(dialog, spr));
    // One sprite object per letter, the words centred across the screen.
    for (const SMessageSpec& message : GameMessages()) {
        // The letters of one message go into a layer named by the message, numbered from 0 without
        // counting the spaces.
        SPlaceLayer letters{message.lettersLayer, {}};
        // Measures the text before placing it; these steps have to match those of the loop below,
        // or the words drift off the centre. With letters 48 wide, two words of two letters take 4
        // * 40 + 28 = 188, and on a screen 800 wide they start at 306.
        double width = 0;
        for (char c : message.text)
            width += c == ' ' ? 28 : kLetterW - 8;
        double x = (kScreenW - width) / 2;
        int index = 0;
        for (char c : message.text) {
            if (c == ' ') {
                x += 28;
                // A space only moves the pen: it makes no object and uses up no number.
                continue;
            }
            // The exclamation mark has a spelled-out sprite name, letter_bang; any other character
            // is appended as it stands and needs a sprite of that name.
            const std::string sprite = std::string("letter_") + (c == '!' ? std::string("bang") : std::string(1, c));
            letters.objects.push_back(
                Sprite("letter" + std::to_string(index++), spr, sprite, x, 250, kLetterW, kLetterH));
            // Steps 8 less than the picture's width, so neighbouring pictures overlap by 8.
            x += kLetterW - 8;
        }
        spec.layers.push_back(letters);
    }
    return spec;
}

// The scenery of a level and the placement of each of its sub-levels.
std::vector<SPlaceSpec> Levels()
{
    const std::string spr = "spr/levels.spr";
    std::vector<SPlaceSpec> specs;
    // Levels count from 0 here and in LevelSpecs, but from 1 in the paths and sprite names.
    for (int level = 0; level < kLevelCount; ++level) {
        const std::string n = std::to_string(level + 1);
        SPlaceSpec spec{"place/level" + n + ".place", {}};
        spec.layers.push_back({"background", {Sprite("background", spr, "background" + n, 0, 0, kScreenW, kScreenH)}});
        SPlaceObject cloudA = Sprite("cloud_a", spr, "cloud_a", 60, 70, 200, 90);
        // The f suffix matters: it picks the float alternative, and with it the type the property
        // is declared with.
        cloudA.props = {{"velocity", 12.0f}};
        SPlaceObject cloudB = Sprite("cloud_b", spr, "cloud_b", 420, 40, 200, 90);
        cloudB.props = {{"velocity", 7.5f}};
        spec.layers.push_back({"clouds", {cloudA, cloudB}});
        SPlaceObject leaf = Sprite("leaf", spr, "leaf", 690, 520, 120, 60);
        leaf.props = {{"angle_speed", 40.0f}, {"angle_amp", 6.0f}};
        spec.layers.push_back({"active_background", {leaf}});
        spec.layers.push_back({"canvas", {Sprite("canvas", spr, "canvas", 0, 0, kScreenW, kScreenH)}});
        spec.layers.push_back({"relic", {Sprite("relic", spr, "relic_empty" + n, kRelic)}});
        // The relic's rectangle cut into quarters in reading order: t % 2 is the column and t / 2
        // the row, so tile 3 is the lower right one.
        SPlaceLayer tiles{"relic_tiles", {}};
        for (int t = 0; t < 4; ++t)
            tiles.objects.push_back(Sprite("tile" + std::to_string(t), spr, "relic" + n + "_tile" + std::to_string(t),
                                           kRelic.x + (t % 2) * kRelic.w / 2, kRelic.y + (t / 2) * kRelic.h / 2,
                                           kRelic.w / 2, kRelic.h / 2));
        spec.layers.push_back(tiles);
        spec.layers.push_back({"relic_done", {Sprite("relic_done", spr, "relic_done" + n, kRelicDone)}});
        specs.push_back(spec);
        // LevelSpecs needs an entry for every level below kLevelCount, since the index is not
        // checked.
        const std::vector<SSubLevelSpec>& subs = LevelSpecs()[size_t(level)];
        for (size_t sub = 0; sub < subs.size(); ++sub) {
            // The board sits centred in the field; its area is the map's size.
            int x, y, w, h;
            BoardRect(subs[sub], x, y, w, h);
            // The first sub-level of level 2 becomes place/level2-1.place. It holds only the field
            // and its area; the scenery stays in place/level2.place.
            specs.push_back({"place/level" + n + "-" + std::to_string(sub + 1) + ".place",
                             {{"field", {Sprite("field", spr, "field", kField), Box("field_area", x, y, w, h)}}}});
        }
    }
    return specs;
}

} // namespace

// Turns a dialog table into one layer whose first object bears the layer's own name. The sprite
// file comes from the caller, so the same table can be used with any screen's pictures.
SPlaceLayer DialogLayer(const SDialogSpec& dialog, const std::string& sprFile)
{
    SPlaceLayer layer{dialog.layer, {}};
    // The pictures carry a shadow margin: the objects take the pictures' size.
    SPlaceObject top = dialog.sprite.empty() ? Box(dialog.layer, dialog.rect)
                                             : Sprite(dialog.layer, sprFile, dialog.sprite, dialog.rect.x,
                                                      dialog.rect.y, dialog.rect.w + 10, dialog.rect.h + 10);
    // A dialog is written as visible always, while each control below brings its own setting.
    top.props = {{"class", dialog.cls}, {"visible", true}};
    // For the lint: which dialogs this one hides, which it never shows
    // with, which it leaves in sight round it.
    if (!dialog.over.empty())
        top.props.push_back({"over", dialog.over});
    if (!dialog.stack.empty())
        top.props.push_back({"stack", dialog.stack});
    if (!dialog.above.empty())
        top.props.push_back({"above", dialog.above});
    layer.objects.push_back(top);
    for (const SControlSpec& c : dialog.controls) {
        // Controls are measured from the dialog's corner: one at (20, 30) in a dialog at (100, 50)
        // lands at (120, 80).
        const double x = dialog.rect.x + c.rect.x, y = dialog.rect.y + c.rect.y;
        // Button pictures are 8 larger than the control's rectangle on the right and at the
        // bottom, so a button of 60 by 20 gets an object of 68 by 28. The check picture, and the
        // pictures of other classes, have the rectangle's own size.
        const bool button = c.cls == "CPuzzleButton" && c.sprite != "check";
        SPlaceObject o = c.sprite.empty() ? Box("control" + std::to_string(c.id), x, y, c.rect.w, c.rect.h)
            : button ? Sprite("control" + std::to_string(c.id), sprFile, c.sprite, x, y, c.rect.w + 8, c.rect.h + 8)
                     : Sprite("control" + std::to_string(c.id), sprFile, c.sprite, x, y, c.rect.w, c.rect.h);
        // The id goes in as an int and visible as a bool, and WritePlace declares them so; a flag
        // below that reuses a name from here has to keep its type.
        o.props = {{"class", c.cls}, {"id", c.id}, {"visible", c.visible}};
        if (!c.textId.empty())
            o.props.push_back({"text_id", c.textId});
        // Each flag becomes a property under its own name, whether it is on or off.
        for (const auto& [flag, on] : c.flags)
            o.props.push_back({flag, on});
        if (!c.stack.empty())
            o.props.push_back({"stack", c.stack});
        layer.objects.push_back(o);
    }
    return layer;
}

// The five fixed screens first, then for each level its scenery followed by its sub-levels. The
// temporary vector lives until the loop ends, so its entries can be moved out.
std::vector<SPlaceSpec> ScreenPlaces()
{
    std::vector<SPlaceSpec> specs = {Loading(), MainMenu(), History(), Wheel(), Game()};
    for (SPlaceSpec& spec : Levels())
        specs.push_back(std::move(spec));
    return specs;
}

#ifndef MKDEMO_HAVE_PLACE
// Stands in for the writer in PlaceWriter.cpp when the library is not there, so that BuildPlaces
// still links. Both define the same function: MKDEMO_HAVE_PLACE has to be set exactly when that
// file is built.
std::vector<uint8_t> WritePlace(const SPlaceSpec&, const CContent&)
{
    return {};
}
#endif

void BuildPlaces(CContent& content)
{
#ifndef MKDEMO_HAVE_PLACE
    // Leaves before the loop, so that no empty files get into the content.
    return;
#endif
    // The omit set works here on whole documents by their path; WritePlace applies it again to the
    // names inside.
    for (const SPlaceSpec& spec : ScreenPlaces())
        if (!content.Omitted(spec.path))
            content.AddFile(spec.path, WritePlace(spec, content));
}

} // namespace Demo
