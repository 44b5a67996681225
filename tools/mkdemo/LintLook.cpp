// The lint of what the screens show: every text a screen or a dialog
// draws, laid out by the engine's own text renderer in the font the game
// gives it and measured against the pictures under it; the controls and
// text boxes of a dialog or a screen, which must not overlap unless the
// place document says they never show together ("stack") or that a dialog
// opens over another ("over"), hiding its controls, or above one that stays
// in sight ("above"), and then with no button over one of theirs; and the
// hint bubble, whose body must leave the cells it points at visible on
// every board.
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/FontDescription.h"
#include "engine/core/Locale.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/MemoryFile.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/resources/SprFile.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"
#include "tools/mkdemo/Lint.h"
#include "tools/mkdemo/LintRules.h"
#include "tools/mkdemo/LookRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

namespace Demo {

namespace {

using namespace PlaceSDK;

// The game's screen, on which the pack is judged as the game shows it.
constexpr int kGameScreenW = 800, kGameScreenH = 600;

// Splits a value at any run of whitespace, so "a  b" gives two words and an empty value gives an
// empty list. The place values "stack", "over" and "above" are read this way, which is why a name
// listed in them cannot contain a space.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A place document as the look checks need it.
struct SObject
{
    std::string name;
    // Whole pixels in the place's own coordinates, with scale and anchor already applied. It stays
    // as default-made for an object that has no rect.
    SLookRect rect;
    std::string file, sprite; // a sprite object's picture
    int frame = 0;
    // Only the keys that ReadPlace copies reach these three maps. A check that wants another key
    // must add it there first, or the accessors below answer as if the document did not set it.
    std::map<std::string, std::string> strings;
    std::map<std::string, int> ints;
    std::map<std::string, bool> flags;

    // An object without an id gives 0, an unset flag gives false and an unset string gives "", so
    // callers need not ask first whether a key is there.
    int Id() const { return ints.count("id") ? ints.at("id") : 0; }
    bool Flag(const std::string& key) const { return flags.count(key) && flags.at(key); }
    std::string String(const std::string& key) const { return strings.count(key) ? strings.at(key) : ""; }
};

// The objects keep the document's order, and the checks depend on it: in a dialog's layer the
// first object is the dialog itself and the ones after it are its controls.
struct SLayer
{
    std::string name;
    std::vector<SObject> objects;
};

// A position or size of a place the lint measures (see kLintExtent).
bool Measurable(float value)
{
    // A NaN compares false and so is refused like a huge value. ReadPlace relies on this before it
    // rounds a coordinate to int.
    return std::fabs(value) <= float(kLintExtent);
}

// Loads a place through the engine's reader and copies out what the checks use. It returns false
// when the file is missing, does not load or has an object past the lint's extent. In the last
// case the layers read so far, and the objects before the bad one, are already in the list, so a
// caller that goes on after false works with part of the place.
bool ReadPlace(ILintContext& lint, const std::string& path, std::vector<SLayer>& layers)
{
    std::vector<uint8_t> bytes;
    if (!lint.Read(path, bytes))
        return false; // the place checks name the missing file
    CPlainPlaceDocument bundle;
    Engine::ref_ptr<Engine::Scene::CScene> scene(new Engine::Scene::CScene);
    bool read = true;
    try {
        Engine::CMemoryFile file(bytes.data(), int32_t(bytes.size()));
        Engine::CArchive archive(file, false);
        ReadPlaceFile(archive, bundle.doc, *scene, path.c_str());
    } catch (const Engine::CException&) {
        // No problem is added here. The false result only makes the look checks pass over this
        // place.
        read = false; // and what does not load
    }
    if (read) {
        // The break on a bad object leaves just the inner loop, so the flag is tested again here
        // to stop before the next layer.
        for (CPlaceLayer* layer : bundle.doc.m_layers) {
            if (!read)
                break;
            SLayer out;
            out.name = layer->m_name.c_str() ? layer->m_name.c_str() : "";
            for (CPlaceObject* object : layer->m_objects) {
                SObject o;
                o.name = object->m_name.c_str() ? object->m_name.c_str() : "";
                if (const CPlaceRect* rect = object->GetRect()) {
                    const Engine::Geometry::CVector3 size = rect->GetScaledSize();
                    // The position is where the anchor lies, not the top-left corner. With a
                    // position of 400, a scaled size of 200 and an anchor of 0.5, the left edge is
                    // 400 - 200 * 0.5 = 300.
                    const float left = rect->position.x - size.x * rect->anchor.x;
                    const float top = rect->position.y - size.y * rect->anchor.y;
                    if (!Measurable(left) || !Measurable(top) || !Measurable(size.x) || !Measurable(size.y)) {
                        lint.Problem(path + ": object \"" + o.name + "\" at " + std::to_string(left) + ", " +
                                     std::to_string(top) + " of " + std::to_string(size.x) + " x " +
                                     std::to_string(size.y) + " pixels reaches past " + std::to_string(kLintExtent) +
                                     " pixels");
                        read = false;
                        break;
                    }
                    // Position and size are rounded one by one, halves away from zero, which keeps
                    // an object's width the same wherever it stands.
                    o.rect = LookRect(int(std::lround(left)), int(std::lround(top)), int(std::lround(size.x)),
                                      int(std::lround(size.y)));
                }
                // Objects that are not sprites, or have no sprite set, keep an empty sprite name.
                // Picture takes that as having no picture, and Bounds then falls back to the box.
                if (auto* sprite = dynamic_cast<CPlaceSpriteObject*>(object); sprite && sprite->GetSprite()) {
                    const SprSDK::CSprSprite& picture = *sprite->GetSprite();
                    o.file = picture.m_file && picture.m_file->m_path.c_str() ? picture.m_file->m_path.c_str() : "";
                    o.sprite = picture.m_name.c_str() ? picture.m_name.c_str() : "";
                    o.frame = sprite->GetFrame();
                }
                for (const char* key : {"class", "text_id", "stack", "over", "above"})
                    if (auto* value = object->GetValues().FindAs<Engine::CString>(key))
                        o.strings[key] = value->Get().c_str() ? value->Get().c_str() : "";
                if (auto* value = object->GetValues().FindAs<int32_t>("id"))
                    o.ints["id"] = int(value->Get());
                for (const char* key : {"visible", "left", "right", "top", "bottom", "wordwrap", "check"})
                    if (auto* value = object->GetValues().FindAs<bool>(key))
                        o.flags[key] = value->Get();
                out.objects.push_back(std::move(o));
            }
            layers.push_back(std::move(out));
        }
    }
    // Runs after a failed load too, and only once the copying is done. The layers hold their own
    // strings and numbers, so nothing in them refers to the document or the scene after this.
    Engine::Scene::ReleaseSceneGraph(scene.Get());
    return read;
}

// The first layer of that name wins. The pointer goes into the caller's list and lasts only as
// long as that list is left unchanged.
const SLayer* FindLayer(const std::vector<SLayer>& layers, const std::string& name)
{
    for (const SLayer& layer : layers)
        if (layer.name == name)
            return &layer;
    return nullptr;
}

// A text the lint lays out: where, in which font, how.
struct STextSpec
{
    std::string what; // for the problem lines
    std::string font; // locale font id
    // In the place's coordinates, even for a text in a dialog. CheckText moves the letters onto
    // the ground picture by the origin it is given.
    SLookRect box;
    int layout = 0; // the text renderer's layout flags
    std::u16string text;
    // Turned off where the box is only an anchor point, as with the lines in the menu's corners,
    // or where the box grows with its text, as in the hint bubble.
    bool mustFit = true; // the letters stay inside the box
};

// One object serves all the screens of a run, so a font or a letter's picture loaded for one
// screen is used again for the next. It keeps a reference to the lint context, which must outlive
// it.
class CLookLint
{
public:
    explicit CLookLint(ILintContext& lint) : m_lint(lint) {}

    void CheckMainMenu();
    void CheckHistory();
    void CheckWheel();
    void CheckGame();
    // Every level's relic pieces, which the board draws inside its cells.
    void CheckRelicPieces();

private:
    // The hint bubble: its body beside the cell it points at, its texts.
    void CheckHint(const std::string& where, const std::vector<SLayer>& layers);
    void Problem(const std::string& text) { m_lint.Problem(text); }
    std::u16string String(const std::string& id);
    // The text laid out by the engine's renderer and measured on the ground.
    void CheckText(const std::string& where, const SLookImage& ground, int originX, int originY, const STextSpec& spec);
    // The dialog of a layer: its texts over its picture, its controls apart
    // and inside it. fontFor gives each control's font (empty: no text).
    struct SDialogLook
    {
        // What the place document cannot tell about a dialog. An empty font turns off the text
        // checks and leaves the checks of the control boxes. An empty titleFont means that the
        // title uses the plain font as well.
        std::string layer;
        std::string font, titleFont; // for the title (1010, 1011) and the rest
        // Keyed by control id. The samples are measured in addition to the control's own text_id
        // string, each laid out alone in the control's box.
        std::map<int, std::vector<std::u16string>> samples; // texts the game sets
        std::vector<int> pages; // controls the dialog draws pages of text into
        std::vector<std::string> pageIds; // the ids of those pages, a %d for the page
    };
    void CheckDialog(const std::string& where, const std::vector<SLayer>& layers, const SDialogLook& look);
    // Dialogs and screen texts of one screen apart; a dialog opened over
    // another covers its controls; pictures that must stay whole.
    void CheckScreenBoxes(const std::string& where, const std::vector<SLayer>& layers,
                          const std::vector<SLookBox>& texts, const std::vector<std::pair<std::string, int>>& whole);
    // The pictures of the layers drawn over black, as the screen draws them.
    SLookImage Compose(const std::vector<std::vector<SLayer>*>& documents, const std::vector<std::string>& names);
    bool Picture(const SObject& object, SLookImage& image);
    // Each control's bounds: its picture's opaque pixels, or its box.
    SLookRect Bounds(const SObject& object);
    // A button where it takes clicks (its whole box), named by its id and
    // picture.
    static SLookBox ButtonBox(const SObject& button)
    {
        // The box is the object's rect and not the opaque pixels that Bounds gives, since a click
        // counts on the see-through parts as well.
        return {"control " + std::to_string(button.Id()) + (button.sprite.empty() ? "" : " " + button.sprite),
                button.rect,
                {}};
    }
    Engine::Graphics::CFont* Font(const std::string& id);

    ILintContext& m_lint;
    // Keyed by locale font id. These references keep the fonts alive behind the raw pointers that
    // Font hands out.
    std::map<std::string, Engine::ref_ptr<Engine::Graphics::CFont>> m_fonts;
    // Keyed by sprite file, sprite and frame. CheckText keeps pointers to these images while it
    // adds more, which works because a std::map does not move its elements when it grows. A
    // container that moves them would leave those pointers dangling.
    std::map<std::tuple<std::string, std::string, int>, SLookImage> m_glyphs;
    // Fonts that could not be made, so that each is tried and reported once and not again for
    // every text that uses it.
    std::set<std::string> m_failedFonts;
};

// A missing string comes back empty, and CheckText passes over empty texts, so callers can ask for
// any id without testing it first.
std::u16string CLookLint::String(const std::string& id)
{
    const Engine::CLocaleManager* locale = m_lint.Locale();
    if (!locale || !locale->HasString(id.c_str()))
        return u""; // the locale check names it
    const Engine::CWString& text = locale->FindString(id.c_str());
    return text.c_str() ? std::u16string(text.c_str()) : u"";
}

// Makes a font on first use from two sources: the description in the active locale and the sprite
// file that the font rules name for the id. Without either one the id is marked as failed and the
// result is null, which callers must check.
Engine::Graphics::CFont* CLookLint::Font(const std::string& id)
{
    if (auto it = m_fonts.find(id); it != m_fonts.end())
        return it->second.get_raw();
    if (m_failedFonts.count(id))
        return nullptr;
    const Engine::CLocaleManager* locale = m_lint.Locale();
    const Engine::CFontDescription* description =
        locale && locale->GetActiveLocale() ? locale->GetActiveLocale()->FindFont(id.c_str()) : nullptr;
    std::string file;
    for (const SFontRule& rule : FontRules(false))
        if (rule.id == id)
            file = rule.file;
    Engine::Graphics::CSprFile* sprites = file.empty() ? nullptr : m_lint.SpriteFile(file);
    if (!description || !sprites) {
        m_failedFonts.insert(id); // the font checks name what is missing
        return nullptr;
    }
    try {
        Engine::ref_ptr<Engine::Graphics::CFont> font(
            new Engine::Graphics::CFont(nullptr, sprites, description->sprite, *description));
        // The map takes its own reference before the local one ends, so the raw pointer returned
        // stays valid for as long as this object lives.
        m_fonts[id] = font;
        return font.get_raw();
    } catch (const Engine::CException& e) {
        Problem(file + ": font \"" + id + "\" cannot be made: " + FailureWords(e, "a font"));
        m_failedFonts.insert(id);
        return nullptr;
    }
}

// Lays the text out in the place's coordinates, turns each letter into a picture placed on the
// ground, and measures the contrast between the two. It then reports two separate faults: letters
// too faint for the ground, and letters that leave the box. The origin is the place position of
// the ground's top-left pixel, 0, 0 for a whole screen and the dialog's corner for a dialog.
void CLookLint::CheckText(const std::string& where, const SLookImage& ground, int originX, int originY,
                          const STextSpec& spec)
{
    Engine::Graphics::CFont* font = Font(spec.font);
    if (!font || spec.text.empty())
        return;
    Engine::Graphics::CTextRenderer renderer;
    renderer.SetFont(font);
    // Collecting makes the renderer keep a record of each letter's frame and position, which is
    // read back below. It must be on before the text is drawn.
    renderer.SetCollect(true);
    const std::u16string text = spec.text;
    renderer.DrawTextW(float(spec.box.left), float(spec.box.top), text.c_str(), float(spec.box.right - spec.box.left),
                       float(spec.box.bottom - spec.box.top), 1, 1, spec.layout, 0);
    std::string file;
    for (const SFontRule& rule : FontRules(false))
        if (rule.id == spec.font)
            file = rule.file;
    const Engine::CLocaleManager* locale = m_lint.Locale();
    // Font gave a font, and it does so only after finding the locale and this description, so
    // neither is tested for null again.
    const std::string sprite = locale->GetActiveLocale()->FindFont(spec.font.c_str())->sprite.c_str();
    std::vector<SPlacedGlyph> glyphs;
    for (const Engine::Graphics::SGlyphRecord& record : renderer.GetGlyphList()) {
        const auto key = std::make_tuple(file, sprite, record.frame);
        auto it = m_glyphs.find(key);
        // A letter whose picture cannot be read is left out of the measurement and is not cached;
        // the remaining letters are still judged.
        if (it == m_glyphs.end()) {
            SLookImage image;
            if (!m_lint.FrameImage(file, sprite, record.frame, image))
                continue;
            it = m_glyphs.emplace(key, std::move(image)).first;
        }
        // Rounded down and not cut towards zero, so that -0.5 becomes -1 and letters left of or
        // above zero do not shift by a pixel. With a dialog at 300, a letter at 310.7 lands in
        // column 10 of the ground.
        glyphs.push_back({&it->second, int(std::floor(record.x)) - originX, int(std::floor(record.y)) - originY});
    }
    const STextContrast contrast = MeasureTextContrast(ground, glyphs);
    // With no letter measured there is neither a ratio nor an ink box to judge.
    if (!contrast.drawn)
        return;
    std::string shown = Engine::EncodeUTF8(Engine::CWString(text.c_str())).c_str();
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    // Keeps the problem lines short: above 40 bytes the first 37 stay and three dots follow, 40 in
    // all. Line breaks became spaces just before, since a problem must be one line.
    if (shown.size() > 40)
        shown = shown.substr(0, 37) + "...";
    const std::string quoted = "\"" + shown + "\"";
    char line[160];
    std::snprintf(line, sizeof(line), "contrast %.2f:1 (letters %.3f, ground %.3f)", contrast.ratio, contrast.ink,
                  contrast.ground);
    // The measured bounds are relative to the ground, so the origin is added back. After this they
    // compare with the spec's box and read as place coordinates in the messages.
    SLookRect ink = contrast.inkBounds;
    ink.left += originX, ink.right += originX, ink.top += originY, ink.bottom += originY;
    m_lint.Detail(where + ": " + spec.what + " " + quoted + " (" + ink.Text() + ") in \"" + spec.font + "\": " + line);
    // The limit is printed from its constant with one decimal: a limit of 4.5 would give int(4.5)
    // = 4 and 45 % 10 = 5, so "4.5:1".
    if (contrast.ratio < kLeastTextContrast)
        Problem(where + ": " + spec.what + " " + quoted + " in \"" + spec.font + "\": " + line + ", needs " +
                std::to_string(int(kLeastTextContrast)) + "." + std::to_string(int(kLeastTextContrast * 10) % 10) +
                ":1");
    // An outline may lean a pixel or two past the pen.
    constexpr int kLean = 3;
    // The allowed room is the box widened on all four sides, so a box from 100 to 200 accepts ink
    // from 97 to 203.
    const SLookRect room{spec.box.left - kLean, spec.box.top - kLean, spec.box.right + kLean, spec.box.bottom + kLean};
    if (spec.mustFit && !room.Contains(ink))
        Problem(where + ": " + spec.what + " " + quoted + " (" + ink.Text() + ") spills out of its box (" +
                spec.box.Text() + ")");
}

bool CLookLint::Picture(const SObject& object, SLookImage& image)
{
    // False both for an object without a sprite and for a frame that cannot be read; the image is
    // of use only after true.
    return !object.sprite.empty() && m_lint.FrameImage(object.file, object.sprite, object.frame, image);
}

// The opaque bounds are relative to the picture, so they are moved by the object's corner: opaque
// columns 5 to 45 of a picture at 100 become 105 to 145. Only the left and top of the rect count
// here, as the picture is taken at its own size.
SLookRect CLookLint::Bounds(const SObject& object)
{
    SLookImage picture;
    if (!Picture(object, picture))
        return object.rect;
    SLookRect r = OpaqueBounds(picture);
    r.left += object.rect.left, r.right += object.rect.left, r.top += object.rect.top, r.bottom += object.rect.top;
    return r;
}

// The order of the names is the drawing order, with the documents taken in turn inside each name.
// For "background" and then "top_menu", the backgrounds of all the documents are drawn before any
// top menu. A layer that a document does not have is passed over.
SLookImage CLookLint::Compose(const std::vector<std::vector<SLayer>*>& documents, const std::vector<std::string>& names)
{
    SLookImage screen(kGameScreenW, kGameScreenH, 0xFF000000u);
    for (const std::string& name : names)
        for (const std::vector<SLayer>* layers : documents)
            if (const SLayer* layer = FindLayer(*layers, name))
                for (const SObject& object : layer->objects) {
                    SLookImage picture;
                    if (Picture(object, picture))
                        DrawOver(screen, picture, object.rect.left, object.rect.top);
                }
    return screen;
}

void CLookLint::CheckDialog(const std::string& where, const std::vector<SLayer>& layers, const SDialogLook& look)
{
    const SLayer* layer = FindLayer(layers, look.layer);
    if (!layer || layer->objects.empty())
        return; // the place checks name it
    const SObject& dialog = layer->objects.front();
    const std::string at = where + ": dialog \"" + look.layer + "\"";
    // The ground has the size of the dialog's box and starts black, so text over a part that the
    // picture leaves open is measured against black.
    SLookImage ground(dialog.rect.right - dialog.rect.left, dialog.rect.bottom - dialog.rect.top, 0xFF000000u);
    SLookImage picture;
    const bool pictured = Picture(dialog, picture);
    if (pictured)
        DrawOver(ground, picture, 0, 0);
    // The opaque part of the picture, so a control that sits on a see-through margin counts as
    // reaching out of the dialog.
    const SLookRect panel = pictured ? Bounds(dialog) : dialog.rect;
    std::vector<SLookBox> boxes;
    for (size_t i = 1; i < layer->objects.size(); ++i) {
        const SObject& control = layer->objects[i];
        const std::string cls = control.String("class");
        const std::string name = "control " + std::to_string(control.Id()) + " " + cls;
        const SLookRect bounds = Bounds(control);
        // The words of "stack" go along with the box, so that OverlapProblems can tell which
        // controls never show together.
        boxes.push_back({name, bounds, Words(control.String("stack"))});
        // Without a picture the dialog has no visible edge to reach out of, so its controls are
        // not held to one.
        if (pictured && !panel.Contains(bounds))
            Problem(at + ": " + name + " (" + bounds.Text() + ") reaches out of the dialog (" + panel.Text() + ")");
        // Placed after the box is recorded, so a dialog without a font still has its controls
        // checked for overlap and for staying inside.
        if (look.font.empty())
            continue;
        const int id = control.Id();
        const std::string font = (id == 1010 || id == 1011) && !look.titleFont.empty() ? look.titleFont : look.font;
        std::vector<std::u16string> texts;
        int layout = 0;
        if (std::find(look.pages.begin(), look.pages.end(), id) != look.pages.end()) {
            // Each format takes one page number from 0 to 7: "RULE%d" asks for RULE0 up to RULE7.
            // A page that does not exist is skipped without ending the search, so a gap in the
            // numbers hides none of the later pages. A ninth page would need a higher limit.
            for (const std::string& format : look.pageIds)
                for (int page = 0; page < 8; ++page) {
                    char pageId[64];
                    std::snprintf(pageId, sizeof(pageId), format.c_str(), page);
                    if (m_lint.HasString(pageId))
                        texts.push_back(String(pageId));
                }
            layout = Engine::Graphics::TextLayout_Center | Engine::Graphics::TextLayout_VCenter |
                Engine::Graphics::TextLayout_WordWrap;
        } else if (cls == "CPuzzleStatic" || cls == "CPuzzleEdit" || cls == "CPlayersList") {
            if (!control.String("text_id").empty())
                texts.push_back(String(control.String("text_id")));
            if (look.samples.count(id))
                for (const std::u16string& sample : look.samples.at(id))
                    texts.push_back(sample);
            if (cls == "CPuzzleStatic") {
                // The static's own layout, as the engine's static draws it.
                const bool top = control.Flag("top"), bottom = control.Flag("bottom");
                // Neither flag centres the text upwards and downwards, and "bottom" alone puts it
                // at the bottom. "top", with or without "bottom", adds no layout flag.
                if (!top && !bottom)
                    layout |= Engine::Graphics::TextLayout_VCenter;
                else if (bottom && !top)
                    layout |= Engine::Graphics::TextLayout_Bottom;
                if (control.Flag("wordwrap"))
                    layout |= Engine::Graphics::TextLayout_WordWrap;
                const bool left = control.Flag("left"), right = control.Flag("right");
                // The same rule sideways: neither flag centres, "right" alone aligns to the right,
                // and "left" wins when both are set.
                if (!left && !right)
                    layout |= Engine::Graphics::TextLayout_Center;
                else if (right && !left)
                    layout |= Engine::Graphics::TextLayout_Right;
            }
        }
        // The texts are held to the control's rect from the document and not to the opaque bounds
        // used for the overlap check. The ground begins at the dialog's corner, so that corner is
        // the origin.
        for (const std::u16string& text : texts)
            CheckText(at, ground, dialog.rect.left, dialog.rect.top,
                      {"the text of " + name, font, control.rect, layout, text, true});
    }
    for (const std::string& problem : OverlapProblems(at, boxes))
        Problem(problem);
}

// First gathers the dialogs of the screen, then judges them in pairs by what their documents say
// of each other, then compares them with the screen's texts and the moving pictures. The pairs in
// "whole" are a layer name and the number of pixels its pictures move up and down.
void CLookLint::CheckScreenBoxes(const std::string& where, const std::vector<SLayer>& layers,
                                 const std::vector<SLookBox>& texts,
                                 const std::vector<std::pair<std::string, int>>& whole)
{
    struct SDialog
    {
        std::string name;
        SLookRect rect;
        std::vector<std::string> over, stack, above;
        // Opaque bounds of all the controls, for asking whether a dialog opened above hides them.
        // The buttons are listed a second time below with their whole click boxes.
        std::vector<SLookBox> controls;
        std::vector<SLookBox> buttons; // where each takes its clicks
    };
    std::vector<SDialog> dialogs;
    for (const SLayer& layer : layers) {
        if (layer.objects.empty())
            continue;
        const SObject& top = layer.objects.front();
        const std::string cls = top.String("class");
        // A dialog is known by a class name that ends in "Dlg". The length is tested first because
        // size() - 3 would wrap round for a shorter name.
        if (cls.size() < 3 || cls.compare(cls.size() - 3, 3, "Dlg") != 0 || layer.objects.size() < 2)
            continue; // no dialog, or one with nothing to show
        SDialog dialog;
        dialog.name = layer.name;
        dialog.rect = Bounds(top);
        dialog.over = Words(top.String("over"));
        dialog.stack = Words(top.String("stack"));
        dialog.above = Words(top.String("above"));
        for (size_t i = 1; i < layer.objects.size(); ++i) {
            const SObject& control = layer.objects[i];
            dialog.controls.push_back({"control " + std::to_string(control.Id()), Bounds(control), {}});
            if (control.String("class") == "CPuzzleButton")
                dialog.buttons.push_back(ButtonBox(control));
        }
        dialogs.push_back(std::move(dialog));
    }
    auto names = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    for (size_t i = 0; i < dialogs.size(); ++i) {
        const SDialog& a = dialogs[i];
        // A name in "over" that matches no dialog of this screen finds nothing here and adds no
        // problem.
        for (const std::string& lower : a.over)
            for (const SDialog& b : dialogs)
                if (b.name == lower)
                    for (const std::string& problem : CoverProblems(a.name, a.rect, b.name, b.controls))
                        Problem(where + ": " + problem);
        // Holds for both ways of opening on top. The relation is read from the upper dialog only,
        // so a pair is looked at once unless each names the other.
        for (const SDialog& b : dialogs)
            if (names(a.over, b.name) || names(a.above, b.name))
                for (const std::string& problem : ButtonOverlapProblems(a.name, a.buttons, b.name, b.buttons))
                    Problem(where + ": " + problem);
        // Starting at i + 1 takes each pair once and never compares a dialog with itself. A
        // declared relation in either direction excuses the overlap.
        for (size_t j = i + 1; j < dialogs.size(); ++j) {
            const SDialog& b = dialogs[j];
            if (!a.rect.Overlaps(b.rect) || names(a.over, b.name) || names(b.over, a.name) || names(a.above, b.name) ||
                names(b.above, a.name))
                continue;
            // Two dialogs that open over the same third one, or that share a "stack" word, are
            // taken as never showing together. For example, two dialogs that both say "over"
            // mainmenu_dlg may cover the same part of the screen.
            const bool siblings =
                std::any_of(a.over.begin(), a.over.end(), [&](const std::string& n) { return names(b.over, n); }) ||
                std::any_of(a.stack.begin(), a.stack.end(), [&](const std::string& n) { return names(b.stack, n); });
            if (!siblings)
                Problem(where + ": dialog \"" + a.name + "\" (" + a.rect.Text() + ") overlaps dialog \"" + b.name +
                        "\" (" + b.rect.Text() + ") but neither opens over the other");
        }
    }
    // The screen's texts: apart from each other and from the dialogs that
    // stay open with them (not those opened over the screen).
    for (const std::string& problem : OverlapProblems(where, texts))
        Problem(problem);
    // A dialog with "over" or "above" set opens on top and may hide a text, so only those with
    // neither are held to keep clear.
    for (const SLookBox& text : texts)
        for (const SDialog& dialog : dialogs)
            if (dialog.over.empty() && dialog.above.empty() && text.rect.Overlaps(dialog.rect))
                Problem(where + ": the text box \"" + text.name + "\" (" + text.rect.Text() + ") overlaps dialog \"" +
                        dialog.name + "\" (" + dialog.rect.Text() + ")");
    // Pictures that move over the texts (by their bob) and that a dialog
    // covers whole or leaves alone.
    for (const auto& [layerName, bob] : whole) {
        const SLayer* layer = FindLayer(layers, layerName);
        if (!layer)
            continue;
        for (const SObject& object : layer->objects) {
            SLookRect r = Bounds(object);
            // The box grows by the bob at both ends, to cover every height the picture reaches:
            // rows 100 to 160 with a bob of 6 become 94 to 166. The sides stay as they are.
            r.top -= bob, r.bottom += bob;
            const std::string picture = "picture \"" + object.name + "\" (" + r.Text() + " as it moves)";
            for (const SLookBox& text : texts)
                if (text.rect.Overlaps(r))
                    Problem(where + ": " + picture + " runs over the text box \"" + text.name + "\" (" +
                            text.rect.Text() + ")");
            // Fully covered and fully clear are both accepted. Only a dialog edge that crosses the
            // picture's path is a problem.
            for (const SDialog& dialog : dialogs)
                if (dialog.rect.Overlaps(r) && !dialog.rect.Contains(r))
                    Problem(where + ": dialog \"" + dialog.name + "\" (" + dialog.rect.Text() + ") cuts through the " +
                            picture + ": it covers it whole or keeps clear of it");
        }
    }
}

void CLookLint::CheckMainMenu()
{
    const std::string where = "place/mainmenu.place";
    std::vector<SLayer> layers;
    if (!ReadPlace(m_lint, where, layers))
        return;
    // Behind the texts: the wall, the pillars and the vines (the doors have
    // slid open by the time the menu takes input); the logo is drawn over
    // them, bobbing 6 pixels up and down.
    const SLookImage scene = Compose({&layers}, {"back", "front", "front2"});
    std::vector<SLookBox> texts;
    if (const SLayer* front = FindLayer(layers, "front"))
        for (const SObject& box : front->objects)
            if (box.name == "player_name") {
                texts.push_back({"player_name", box.rect, {}});
                // Both forms of the welcome are measured, with a sample name and without one, as
                // their letters fall on different parts of the scene.
                for (const std::u16string& line :
                     {String("MENU_WELCOME") + u"TRAVELLER!", String("MENU_WELCOME_NO_NAME")})
                    CheckText(
                        where, scene, 0, 0,
                        {"the welcome line", "menu_player_font", box.rect, Engine::Graphics::TextLayout_Center, line});
            }
    // The copyright lines in the bottom corners.
    CheckText(where, scene, 0, 0,
              {"the copyright line", "menu_rules_font", LookRect(797, 597, 0, 0),
               Engine::Graphics::TextLayout_Right | Engine::Graphics::TextLayout_Bottom, String("COPYRIGHT"), false});
    // This line is optional, so a pack without the string passes.
    if (m_lint.HasString("COPYRIGHT_LEFT"))
        CheckText(where, scene, 0, 0,
                  {"the edition line", "menu_rules_font", LookRect(3, 597, 0, 0), Engine::Graphics::TextLayout_Bottom,
                   String("COPYRIGHT_LEFT"), false});
    // The 6 is the logo's bob in pixels, by which its box is widened up and down.
    CheckScreenBoxes(where, layers, texts, {{"logo", 6}});
    const std::u16string name = u"TRAVELLER";
    CheckDialog(where, layers,
                {"editname_dlg", "menu_rules_font", "", {{1003, {name}}, {1004, {u"Name is already in use"}}}, {}, {}});
    // Control 1011 is one of the two title ids, so its sample is measured in the title font, while
    // 1012 uses the plain one.
    CheckDialog(
        where, layers,
        {"continue_dlg", "menu_rules_font", "menu_title_font", {{1011, {u"123456"}}, {1012, {u"7-3"}}}, {}, {}});
    CheckDialog(where, layers, {"options_dlg", "menu_rules_font", "menu_title_font", {}, {}, {}});
    // Control 1004 shows the rules and the credits in the same box, so the pages of both are laid
    // out in it.
    CheckDialog(where, layers,
                {"rules_dlg", "menu_rules_font", "menu_title_font", {}, {1004}, {"RULE%d", "CREDITS%d"}});
    CheckDialog(where, layers,
                {"players_dlg",
                 "menu_rules_font",
                 "menu_title_font",
                 {{1004, {name, String("MENU_CREATE_NEW_PLAYER")}}},
                 {},
                 {}});
    // No font is given, so only the places of this dialog's controls are checked.
    CheckDialog(where, layers, {"mainmenu_dlg", "", "", {}, {}, {}});
}

void CLookLint::CheckHistory()
{
    const std::string where = "place/history.place";
    std::vector<SLayer> layers;
    if (!ReadPlace(m_lint, where, layers))
        return;
    const SLookImage scene = Compose({&layers}, {"frames"});
    std::vector<SLookBox> texts;
    if (const SLayer* items = FindLayer(layers, "items"))
        for (const SObject& o : items->objects)
            if (o.name == "text_area") {
                texts.push_back({"text_area", o.rect, {}});
                std::vector<std::string> ids = {"HISTORY-MAP"};
                // The ids are built from a level counted from 0 and a page from 0 to 7, so the
                // first is HISTORY0-0. Only those that exist are added, and they all share one
                // text box.
                for (int level = 0; level < m_lint.LevelCount(); ++level)
                    for (int page = 0; page < 8; ++page)
                        if (m_lint.HasString("HISTORY" + std::to_string(level) + "-" + std::to_string(page)))
                            ids.push_back("HISTORY" + std::to_string(level) + "-" + std::to_string(page));
                for (const std::string& id : ids)
                    CheckText(where, scene, 0, 0,
                              {"the story text " + id, "history_main_font", o.rect,
                               Engine::Graphics::TextLayout_WordWrap | Engine::Graphics::TextLayout_VCenter,
                               String(id)});
            }
    CheckScreenBoxes(where, layers, texts, {});
}

void CLookLint::CheckWheel()
{
    const std::string where = "place/wheel.place";
    std::vector<SLayer> layers;
    if (!ReadPlace(m_lint, where, layers))
        return;
    // The level number shows while the doors are shut.
    const SLookImage scene = Compose({&layers}, {"back", "back2", "door_bg", "door_outlines", "door", "wheel"});
    std::vector<SLookBox> texts;
    if (const SLayer* wheel = FindLayer(layers, "wheel"))
        for (const SObject& o : wheel->objects)
            if (o.name == "level_number_area") {
                texts.push_back({"level_number_area", o.rect, {}});
                std::u16string format = String("WHEEL_LEVEL_NUMBER");
                // The game's number is filled in by a sample: "Level %d" is measured as "Level 7".
                // A string without the mark is measured as it is.
                if (const size_t at = format.find(u"%d"); at != std::u16string::npos)
                    format.replace(at, 2, u"7");
                CheckText(where, scene, 0, 0,
                          {"the level number", "wheel_main_font", o.rect, Engine::Graphics::TextLayout_Center, format});
            }
    // The final text has a scene of its own, so it is measured on that layer alone and may use the
    // whole screen.
    const SLookImage final = Compose({&layers}, {"final"});
    CheckText(where, final, 0, 0,
              {"the final text", "wheel_final_font", LookRect(0, 0, kGameScreenW, kGameScreenH),
               Engine::Graphics::TextLayout_Center | Engine::Graphics::TextLayout_VCenter, String("FINAL_TEXT")});
    CheckScreenBoxes(where, layers, texts, {});
}

void CLookLint::CheckGame()
{
    const std::string where = "place/game.place";
    std::vector<SLayer> layers, level;
    if (!ReadPlace(m_lint, where, layers))
        return;
    // The result is not tested on purpose of what follows: without this place the top bar is still
    // checked, over whatever layers were read and black elsewhere.
    ReadPlace(m_lint, "place/level1.place", level);
    const SLookImage scene = Compose({&level, &layers}, {"background", "top_menu"});
    std::vector<SLookBox> texts;
    if (const SLayer* top = FindLayer(layers, "top_menu"))
        for (const SObject& o : top->objects) {
            std::u16string label = String("GAME_LEVEL_NUMBER");
            // Each pass replaces the first mark still left, so "%d-%d" turns into "7-%d" and then
            // into "7-3".
            for (const char16_t* number : {u"7", u"3"})
                if (const size_t at = label.find(u"%d"); at != std::u16string::npos)
                    label.replace(at, 2, number);
            const int centred = Engine::Graphics::TextLayout_Center | Engine::Graphics::TextLayout_VCenter;
            if (o.name == "level_number_area")
                CheckText(where, scene, 0, 0,
                          {"the level label", "game_score_font", o.rect, Engine::Graphics::TextLayout_Center, label});
            else if (o.name == "score_area")
                CheckText(where, scene, 0, 0, {"the score", "game_main_font", o.rect, centred, u"123456"});
            else if (o.name == "life_count")
                CheckText(where, scene, 0, 0, {"the lives", "game_main_font", o.rect, centred, u"3"});
            else
                continue;
            // Reached only by the three areas named above, since any other object has already gone
            // on to the next. Their boxes are the ones that must keep clear of each other and of
            // the dialogs.
            texts.push_back({o.name, o.rect, {}});
        }
    CheckScreenBoxes(where, layers, texts, {});
    CheckDialog(where, layers, {"gamemenu_dlg", "game_hint_font", "", {}, {}, {}});
    CheckDialog(where, layers,
                {"stat_dlg",
                 "game_score_font",
                 "",
                 {{1001, {u"123"}}, {1002, {u"12:34"}}, {1003, {u"987"}}, {1004, {u"12345"}}},
                 {},
                 {}});
    CheckDialog(where, layers, {"top_menu_dlg", "", "", {}, {}, {}});
    CheckHint(where, layers);
}

void CLookLint::CheckRelicPieces()
{
    // Levels are counted from 1 here, as in the file names, whereas the context's own level calls
    // count from 0.
    for (int level = 1; level <= m_lint.LevelCount(); ++level) {
        const std::string where = "place/level" + std::to_string(level) + ".place";
        std::vector<SLayer> layers;
        if (!ReadPlace(m_lint, where, layers))
            continue;
        const SLayer* tiles = FindLayer(layers, "relic_tiles");
        if (!tiles)
            continue; // the place checks name it
        for (const SObject& o : tiles->objects) {
            SLookImage image;
            // The frame count is not asked for: the loop ends when FrameImage returns false for a
            // frame. It also stops at the first frame with a problem, so a piece is reported once
            // however many of its frames are cut.
            for (int frame = 0; !o.sprite.empty() && m_lint.FrameImage(o.file, o.sprite, frame, image); ++frame) {
                const std::string problem = CutOffProblem(
                    where + ": the relic piece \"" + o.name + "\" (" + o.file + " \"" + o.sprite + "\")", image);
                if (!problem.empty()) {
                    Problem(problem);
                    break;
                }
            }
        }
    }
}

// Works in three steps: the bubble's shape is judged by itself, then against the board of every
// sub-level, and last the hint texts are measured on a bubble put together from its nine tiles.
// All of the tiles are needed, so one that cannot be read ends the whole check.
void CLookLint::CheckHint(const std::string& where, const std::vector<SLayer>& layers)
{
    const SLayer* layer = FindLayer(layers, "hint_dlg");
    if (!layer || layer->objects.empty())
        return;
    const SObject& dialog = layer->objects.front();
    std::map<std::string, SLookImage> tiles;
    for (const char* name : {"tip_left_top", "tip_top", "tip_right_top", "tip_left", "tip_center", "tip_right",
                             "tip_left_bottom", "tip_bottom", "tip_right_bottom"})
        if (!m_lint.FrameImage("spr/game.spr", name, 0, tiles[name]))
            return; // the sprite checks name it
    SBubbleShape shape;
    // The dialog's place is an offset from the point the board hands it.
    shape.original = dialog.rect;
    // The bottom tiles may reach below the bubble's body. With a corner tile 40 rows high and a
    // "tip_bottom" opaque down to row 12, the body ends 40 - 12 = 28 rows above the bubble's lower
    // edge.
    shape.bottomRow = tiles["tip_left_bottom"].height;
    shape.bodyRows = OpaqueBounds(tiles["tip_bottom"]).bottom;
    const SObject* text = nullptr;
    for (size_t i = 1; i < layer->objects.size(); ++i) {
        const SObject& control = layer->objects[i];
        SLookRect r = control.rect;
        // Children are kept relative to the bubble's corner, because the bubble moves with the
        // cell it points at. The buttons in "beneath" stay in screen coordinates, since those
        // dialogs do not move.
        r.left -= dialog.rect.left, r.right -= dialog.rect.left, r.top -= dialog.rect.top, r.bottom -= dialog.rect.top;
        if (control.Id() == 1002)
            text = &control;
        if (control.Id() == 1001 || control.Id() == 1002)
            shape.children.push_back({control.Id() == 1002 ? "text" : "button", r, {}});
    }
    // The buttons of the dialogs it opens above (the top bar's).
    for (const std::string& name : Words(dialog.String("above")))
        if (const SLayer* below = FindLayer(layers, name))
            for (size_t i = 1; i < below->objects.size(); ++i)
                if (below->objects[i].String("class") == "CPuzzleButton")
                    shape.beneath.push_back(ButtonBox(below->objects[i]));
    for (const std::string& problem : BubbleShapeProblems(shape))
        Problem(where + ": " + problem);
    // Every sub-level's board where the level screen puts it: its
    // "field_area" is the board's top-left.
    for (int level = 0; level < m_lint.LevelCount(); ++level)
        for (int sub = 0; sub < m_lint.SubLevelCount(level); ++sub) {
            SBubbleBoard board;
            // The file names count from 1 and the context from 0, so level 0 with sub-level 0 is
            // place/level1-1.place.
            board.where = "place/level" + std::to_string(level + 1) + "-" + std::to_string(sub + 1) + ".place";
            std::vector<SLayer> place;
            if (!ReadPlace(m_lint, board.where, place) ||
                !m_lint.BoardCells(level, sub, board.rows, board.cellWidth, board.cellHeight))
                continue; // the place and board checks name what is missing
            const SLayer* field = FindLayer(place, "field");
            const SObject* area = nullptr;
            if (field)
                for (const SObject& o : field->objects)
                    if (o.name == "field_area")
                        area = &o;
            // Without this area the board's position on the screen is unknown, so there is nothing
            // to compare the bubble with.
            if (!area)
                continue;
            board.left = area->rect.left, board.top = area->rect.top;
            for (const std::string& problem : BubbleBoardProblems(shape, board, kGameScreenW, kGameScreenH))
                Problem(problem);
        }
    // The bubble drawn at its designed size, as it opens upwards to the right.
    const int W = dialog.rect.right - dialog.rect.left, H = dialog.rect.bottom - dialog.rect.top;
    SLookImage bubble(W, H, 0xFF000000u);
    auto tile = [&](const char* name, int x, int y, int w, int h) { DrawOver(bubble, tiles[name], x, y, w, h); };
    const int lt = tiles["tip_left_top"].width, rt = tiles["tip_right_top"].width;
    const int l = tiles["tip_left"].width, r = tiles["tip_right"].width;
    const int lb = tiles["tip_left_bottom"].width, rb = tiles["tip_right_bottom"].width;
    const int top = tiles["tip_top"].height, bottom = tiles["tip_bottom"].height;
    // The middle band fills what the top and bottom rows leave: a height of 120 with rows of 20
    // and 40 gives 60, from row 20 to row 80. The whole bottom row starts at yBottom, taken from
    // its left corner tile.
    const int middle = H - top - bottom, yBottom = H - tiles["tip_left_bottom"].height;
    tile("tip_left_top", 0, 0, -1, -1);
    tile("tip_top", lt, 0, W - lt - rt, -1);
    tile("tip_right_top", W - rt, 0, -1, -1);
    tile("tip_left", 0, top, -1, middle);
    tile("tip_right", W - r, top, -1, middle);
    // The edges and the centre are given the size of the gap between their neighbours, while the
    // corners are passed -1 for both sizes.
    tile("tip_center", l, top, W - l - r, middle);
    tile("tip_left_bottom", 0, yBottom, -1, -1);
    tile("tip_bottom", lb, yBottom, W - lb - rb, -1);
    tile("tip_right_bottom", W - rb, yBottom, -1, -1);
    // Tested only here, so that the shape and the boards are checked even when the bubble has no
    // text control.
    if (!text)
        return;
    // The bubble grows to fit its text: only the letters' contrast counts.
    for (int number = 0; number < 32; ++number)
        if (m_lint.HasString("HINT" + std::to_string(number)))
            CheckText(where + ": hint bubble", bubble, dialog.rect.left, dialog.rect.top,
                      {"HINT" + std::to_string(number), "game_hint_font", text->rect,
                       Engine::Graphics::TextLayout_Center | Engine::Graphics::TextLayout_VCenter |
                           Engine::Graphics::TextLayout_WordWrap,
                       String("HINT" + std::to_string(number)), false});
}

} // namespace

// The three menu screens are checked in either scope; the game screen and the relic pieces need
// level content and are left out when only the screens are asked for. One CLookLint does it all,
// so a font that fails is reported once for the whole run.
void CheckLook(ILintContext& lint, bool screensOnly)
{
    CLookLint look(lint);
    look.CheckMainMenu();
    look.CheckHistory();
    look.CheckWheel();
    if (!screensOnly) {
        look.CheckGame();
        look.CheckRelicPieces();
    }
}

} // namespace Demo
