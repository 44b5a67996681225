// The lint of the place documents: each read through the scene-document
// library, then checked for what the screens look up by name and for the
// content rules of dialogs (registered classes, visible controls, four
// button frames, no "child" on a dialog, check boxes marked "check").
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "particles/LumoLibrary.h"
#include "particles/LumoMemoryIO.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"
#include "tools/mkdemo/Lint.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace Demo {

// Compares place documents with tables of rules and reports what does not match as problem lines
// through the ILintContext, going on after a finding instead of stopping. CheckPlaces is the way
// in: it sends the levels through CheckLevel and the screens through the table from PlaceRules.
// One CPlaceLint serves one document: Load has to succeed first, then Check walks the rule's
// objects, dialogs and effect layers and ends with the pictures. The class list below feeds
// ControlClasses, against which CheckDialog tests the controls. It is built on the first call and
// lives until the program ends, so the returned reference stays valid.
const std::vector<std::string>& GameControlClasses()
{
    static const std::vector<std::string> classes = {"CPuzzleDlg",
                                                     "CPuzzleMessageDlg",
                                                     "CMainMenuDlg",
                                                     "CPuzzleStatic",
                                                     "CGameStatDlg",
                                                     "CContinueMenuDlg",
                                                     "CRulesDlg",
                                                     "COptionsDlg",
                                                     "CEditNameDlg",
                                                     "CPlayersDlg",
                                                     "CGameMenuDlg",
                                                     "CGameMatchHintDlg",
                                                     "CGameHintDlg",
                                                     "CGameLockRemovedHintDlg",
                                                     "CHistoryPagerDlg",
                                                     "CWheelDlg",
                                                     "CPuzzleMessageLettersDlg",
                                                     "CGameWinDlg",
                                                     "CGameReadyDlg",
                                                     "CGameGoDlg",
                                                     "CGameLoseDlg",
                                                     "CGameTopMenuDlg",
                                                     "CPuzzleEdit",
                                                     "CPlayersList",
                                                     "CPuzzleButton",
                                                     "CPuzzleVolumeSlider",
                                                     "CPuzzleScroll"};
    return classes;
}

namespace {

using namespace PlaceSDK;

// The dialog and control classes a place document may name: the game's
// registered classes and the engine's controls.
const std::set<std::string>& ControlClasses()
{
    // The lambda lets a const static be filled in two steps, once, on the first call. The set
    // holds the dialog classes too, so membership alone does not make a class fit for a control;
    // CheckDialog also asks IsDialogClass.
    static const std::set<std::string> classes = [] {
        std::set<std::string> names(GameControlClasses().begin(), GameControlClasses().end());
        names.insert({"Engine::Controls::CButton", "Engine::Controls::CComboBox", "Engine::Controls::CDialog",
                      "Engine::Controls::CEdit", "Engine::Controls::CList", "Engine::Controls::CMenu",
                      "Engine::Controls::CProgressBar", "Engine::Controls::CScreenFadeControl",
                      "Engine::Controls::CSlider", "Engine::Controls::CStatic"});
        return names;
    }();
    return classes;
}

bool IsDialogClass(const std::string& name)
{
    // The length test comes first because size() - 3 is unsigned and would wrap for shorter names,
    // and compare throws for a start beyond the end. "CWheelDlg" has 9 characters, so the
    // comparison starts at 6 and matches. "Engine::Controls::CDialog" ends in "log" and does not
    // count as a dialog here.
    return name.size() > 3 && name.compare(name.size() - 3, 3, "Dlg") == 0;
}

// Controls whose registered default style lacks the visible bit.
bool NeedsVisible(const std::string& name)
{
    // Classes left out of this list, such as CPuzzleStatic and the engine's controls, may lack
    // "visible" without a problem being reported.
    return name == "CPuzzleButton" || name == "CPuzzleEdit" || name == "CPlayersList" ||
        name == "CPuzzleVolumeSlider" || name == "CPuzzleScroll";
}

// Reads the "class" value and cuts a leading "class ", so "class CWheelDlg" and "CWheelDlg" both
// give "CWheelDlg". An object without the value gives "", which is in no class list, so
// CheckDialog reports it like a wrong name.
std::string ClassName(CPlaceObject& object)
{
    auto* value = object.GetValues().FindAs<Engine::CString>("class");
    if (!value)
        return "";
    std::string name = value->Get().c_str() ? value->Get().c_str() : "";
    if (name.compare(0, 6, "class ") == 0)
        name = name.substr(6);
    return name;
}

// Returns a pointer to tell three cases apart: null when the value is absent, otherwise the stored
// true or false. CheckDialog needs this, since "child" counts by its mere presence while "visible"
// and "check" count by their value. The pointer is for immediate use and must not be kept beyond
// the object.
const bool* BoolProperty(CPlaceObject& object, const char* name)
{
    auto* value = object.GetValues().FindAs<bool>(name);
    return value ? &value->Get() : nullptr;
}

// The fallback stands in for an absent value. CheckDialog passes 0 for "id", a number no dialog
// rule asks for, so a control without an id never satisfies a required one.
int IntProperty(CPlaceObject& object, const char* name, int fallback)
{
    auto* value = object.GetValues().FindAs<int32_t>(name);
    return value ? int(value->Get()) : fallback;
}

// An absent value and a null string both become "", so callers need to test only empty().
std::string StringProperty(CPlaceObject& object, const char* name)
{
    auto* value = object.GetValues().FindAs<Engine::CString>(name);
    return value && value->Get().c_str() ? value->Get().c_str() : "";
}

// What CheckDialog demands of one dialog layer, whose first object is the dialog and whose other
// objects are its controls. Controls beyond those listed are allowed.
struct SDialogRule
{
    // The class is compared with the name ClassName returns, so it is written without the "class "
    // prefix.
    std::string layer, cls;
    // Ids that have to occur among the controls. An id named in classes belongs here too, because
    // the class test passes over ids that are not there.
    std::vector<int> ids;
    std::vector<std::pair<int, std::string>> classes; // controls the dialog code casts to a class
};

// One lookup by layer and object name. The rules are written as brace lists, so the order of the
// fields matters; frames is read only when sprite is set, and rules without a picture carry 0.
struct SObjectRule
{
    std::string layer, object; // "" object: the layer alone; "#N": at least N objects
    bool sprite; // must be a sprite object with a picture
    int frames; // at least
};

// Everything Check demands of one document. Check itself does not read the path, which is why
// CheckLevel can pass a rule with an empty one for the boards of a level.
struct SPlaceRule
{
    std::string path;
    std::vector<SObjectRule> objects;
    std::vector<SDialogRule> dialogs;
    std::vector<std::string> effectLayers;
};

// Builds the table for the documents with fixed names; the numbered level documents get their
// rules in CheckLevel. A name a screen looks up has to be changed here and in the place document
// together.
std::vector<SPlaceRule> PlaceRules()
{
    std::vector<SPlaceRule> rules;
    rules.push_back(
        {"place/loading.place",
         {{"bg", "", false, 0}, {"line_bg", "#1", true, 1}, {"line", "", false, 0}, {"line2", "line2", true, 1}},
         {},
         {}});
    // The layers in the last list need no entry among the objects, as CheckEffects looks each of
    // them up and reports it when it is missing.
    SPlaceRule menu{"place/mainmenu.place",
                    {{"back", "", false, 0},
                     {"door", "left_eye", true, 1},
                     {"door", "right_eye", true, 1},
                     {"door", "door_left", true, 1},
                     {"door", "door_right", true, 1},
                     {"front", "player_name", false, 0},
                     {"front2", "", false, 0},
                     {"logo", "", false, 0}},
                    {{"mainmenu_dlg", "CMainMenuDlg", {1001, 1002, 1003, 1004, 1005}, {}},
                     {"editname_dlg", "CEditNameDlg", {1001, 1002, 1003, 1004, 1010}, {{1003, "CPuzzleEdit"}}},
                     {"continue_dlg", "CContinueMenuDlg", {1001, 1002, 1003, 1010, 1011, 1012}, {}},
                     {"options_dlg",
                      "COptionsDlg",
                      {1001, 1002, 1003, 1004, 1010, 1020, 1021},
                      {{1003, "CPuzzleButton"},
                       {1004, "CPuzzleButton"},
                       {1020, "CPuzzleVolumeSlider"},
                       {1021, "CPuzzleVolumeSlider"}}},
                     {"rules_dlg", "CRulesDlg", {999, 1001, 1002, 1004, 1005, 1006, 1007, 1010, 1011}, {}},
                     {"players_dlg", "CPlayersDlg", {1001, 1002, 1004, 1010}, {{1004, "CPlayersList"}}}},
                    {"fire", "hole_particles", "lumo_back", "lumo_front"}};
    rules.push_back(menu);
    SPlaceRule history{"place/history.place",
                       {{"frames", "frames", true, 1},
                        {"map", "map", true, 1},
                        {"items", "text_area", false, 0},
                        {"mag", "#1", false, 0},
                        {"mag2", "mag", true, 1}},
                       {{"pager_dlg", "CHistoryPagerDlg", {1000, 1001, 1002, 1003}, {}}},
                       {"lumo"}};
    // The two series count differently: point1 to point7 with one frame each, then level0 to
    // level5 with at least two frames each.
    for (int i = 1; i <= 7; ++i)
        history.objects.push_back({"points", "point" + std::to_string(i), true, 1});
    for (int i = 0; i < 6; ++i)
        history.objects.push_back({"levels", "level" + std::to_string(i), true, 2});
    rules.push_back(history);
    // "#7" asks for seven or more objects in the layer and checks the pictures of the first seven,
    // whatever their names are.
    rules.push_back({"place/wheel.place",
                     {{"back", "", false, 0},
                      {"back2", "", false, 0},
                      {"actors", "regent", true, 5},
                      {"actors", "indian", true, 16},
                      {"door_bg", "door_bg", true, 1},
                      {"door_outlines", "left", true, 1},
                      {"door_outlines", "right", true, 1},
                      {"door", "left_door", true, 1},
                      {"door", "right_door", true, 1},
                      {"wheel", "wheel", true, 1},
                      {"wheel", "level_number_area", false, 0},
                      {"outlines", "#7", true, 1},
                      {"relics", "#7", true, 1},
                      {"front", "ray", true, 1},
                      {"front", "ray_big", true, 1},
                      {"final", "#1", true, 1}},
                     {{"wheel_dlg", "CWheelDlg", {1001, 1002}, {}}},
                     {}});
    // The level screen's common document.
    SPlaceRule game{"place/game.place",
                    {{"top_menu", "top_menu_bg", true, 1},
                     {"top_menu", "time_indicator", true, 1},
                     {"top_menu", "time_indicator_fill_area", false, 0},
                     {"top_menu", "life", true, 2},
                     {"top_menu", "life_count", false, 0},
                     {"top_menu", "tool", false, 0},
                     {"top_menu", "level_number_area", false, 0},
                     {"top_menu", "score_area", false, 0},
                     // The ready message reads letters 0 to 2 as its first word.
                     {"ready_dlg_letters", "#3", true, 1},
                     {"go_dlg_letters", "#1", true, 1},
                     {"win_dlg_letters", "#1", true, 1},
                     {"lose_dlg_letters", "#1", true, 1},
                     {"gameover_dlg_letters", "#1", true, 1},
                     {"no_moves_dlg_letters", "#1", true, 1}},
                    {{"top_menu_dlg", "CGameTopMenuDlg", {1001}, {}},
                     {"gamemenu_dlg", "CGameMenuDlg", {1001, 1002}, {}},
                     {"ready_dlg", "CGameReadyDlg", {}, {}},
                     {"go_dlg", "CGameGoDlg", {}, {}},
                     {"win_dlg", "CGameWinDlg", {}, {}},
                     {"lose_dlg", "CGameLoseDlg", {}, {}},
                     {"stat_dlg", "CGameStatDlg", {1001, 1002, 1003, 1004, 1010}, {}},
                     {"hint_dlg", "CGameHintDlg", {1001, 1002}, {}}},
                    {}};
    // Adds bonus1 to bonus16. Only their presence is required, so they may be objects without a
    // picture.
    for (int i = 1; i <= 16; ++i)
        game.objects.push_back({"top_menu", "bonus" + std::to_string(i), false, 0});
    rules.push_back(game);
    return rules;
}

// Holds one loaded document and checks it. Make a new one for each path, and call the checks only
// after Load has returned true; before that there are no layers to look at and every lookup would
// report a missing layer.
class CPlaceLint
{
public:
    CPlaceLint(ILintContext& lint, const std::string& path) : m_lint(lint), m_path(path) {}

    // False means that the reason has already been reported, so the caller only has to skip the
    // document.
    bool Load();
    void Check(const SPlaceRule& rule);
    // Clouds drift by their "velocity", which must be above 0.
    void CheckClouds();
    // The board, width x height pixels, fits the box "field_area".
    void CheckBoardFits(int width, int height);

private:
    // Puts the document's path before the text, so the checks need to name only the place inside
    // the document.
    void Problem(const std::string& text) { m_lint.Problem(m_path + ": " + text); }
    // Reports a missing layer itself; callers just return on null and must not report it again.
    CPlaceLayer* Layer(const std::string& name);
    // The picture of a sprite object; checks that its sprite file has it.
    bool Picture(CPlaceObject& object, const std::string& where, int frames);
    void CheckObject(const SObjectRule& rule);
    void CheckDialog(const SDialogRule& rule);
    void CheckPictures();
    void CheckEffects(const std::string& layer);

    // Kept by reference, so the context has to outlive this object.
    ILintContext& m_lint;
    std::string m_path;
    CPlainPlaceDocument m_bundle;
    // Reading a document needs a scene beside it, and ReadPlaceFile is given both. This one exists
    // from construction, so the destructor has a scene to release even when Load failed or was
    // never called.
    Engine::ref_ptr<Engine::Scene::CScene> m_scene{new Engine::Scene::CScene};

public:
    // The destructor's body runs before the members are destroyed, so the scene graph is released
    // while the document and the scene both still exist.
    ~CPlaceLint() { Engine::Scene::ReleaseSceneGraph(m_scene.Get()); }
};

bool CPlaceLint::Load()
{
    std::vector<uint8_t> bytes;
    if (!m_lint.Read(m_path, bytes)) {
        m_lint.Problem(m_path + ": the file is missing");
        return false;
    }
    // An engine exception while reading becomes one problem line, so a damaged document does not
    // end the run for the others. Other kinds of exception pass through to the caller.
    try {
        Engine::CMemoryFile file(bytes.data(), int32_t(bytes.size()));
        Engine::CArchive archive(file, false);
        ReadPlaceFile(archive, m_bundle.doc, *m_scene, m_path.c_str());
    } catch (const Engine::CException& e) {
        m_lint.Problem(m_path + ": does not load: " + FailureWords(e, "a place file"));
        return false;
    }
    return true;
}

CPlaceLayer* CPlaceLint::Layer(const std::string& name)
{
    // Names are compared exactly, with case, and the first match wins. The null test must come
    // first, because comparing a std::string with a null pointer is undefined; unnamed layers are
    // skipped that way.
    for (CPlaceLayer* layer : m_bundle.doc.m_layers)
        if (layer->m_name.c_str() && name == layer->m_name.c_str())
            return layer;
    Problem("layer \"" + name + "\" is missing");
    return nullptr;
}

// Fails when the object is no sprite object or has no sprite set; otherwise the file, the picture
// name and the wanted number of frames go to the lint context, whose negative answer counts as
// failure. The callers here ignore the result and go on with their other checks.
bool CPlaceLint::Picture(CPlaceObject& object, const std::string& where, int frames)
{
    auto* sprite = dynamic_cast<CPlaceSpriteObject*>(&object);
    if (!sprite || !sprite->GetSprite()) {
        Problem(where + " has no picture");
        return false;
    }
    const SprSDK::CSprSprite& picture = *sprite->GetSprite();
    const std::string file = picture.m_file && picture.m_file->m_path.c_str() ? picture.m_file->m_path.c_str() : "";
    return m_lint.Frames(file, picture.m_name.c_str() ? picture.m_name.c_str() : "", frames) >= 0;
}

void CPlaceLint::CheckObject(const SObjectRule& rule)
{
    CPlaceLayer* layer = Layer(rule.layer);
    // A rule without an object name is met as soon as the layer exists, even if it is empty.
    if (!layer || rule.object.empty())
        return;
    if (rule.object[0] == '#') {
        // The text after "#" has to be a number, as std::stoi throws otherwise: "#7" gives 7.
        const size_t least = size_t(std::stoi(rule.object.substr(1)));
        if (layer->m_objects.size() < least)
            Problem("layer \"" + rule.layer + "\" has " + std::to_string(layer->m_objects.size()) + " objects, needs " +
                    std::to_string(least));
        // A layer that is too short still gets its existing pictures checked. With 5 objects where
        // 7 are needed, the shortage is reported and the loop stops at min(7, 5) = 5 instead of
        // reading past the end.
        if (rule.sprite)
            for (size_t i = 0; i < std::min(least, layer->m_objects.size()); ++i)
                Picture(*layer->m_objects[i], "object " + std::to_string(i) + " of layer \"" + rule.layer + "\"",
                        rule.frames);
        return;
    }
    // Only the first object of that name is checked; later ones with the same name are not
    // compared with the rule.
    for (CPlaceObject* object : layer->m_objects)
        if (object->m_name.c_str() && rule.object == object->m_name.c_str()) {
            if (rule.sprite)
                Picture(*object, "object \"" + rule.object + "\" of layer \"" + rule.layer + "\"", rule.frames);
            return;
        }
    Problem("object \"" + rule.object + "\" of layer \"" + rule.layer + "\" is missing");
}

void CPlaceLint::CheckDialog(const SDialogRule& rule)
{
    CPlaceLayer* layer = Layer(rule.layer);
    if (!layer)
        return;
    // Without this return, front() would be called on an empty list, which is undefined.
    if (layer->m_objects.empty()) {
        Problem("dialog layer \"" + rule.layer + "\" is empty");
        return;
    }
    CPlaceObject& dialog = *layer->m_objects.front();
    const std::string where = "dialog \"" + rule.layer + "\"";
    const std::string cls = ClassName(dialog);
    if (cls != rule.cls)
        Problem(where + " has class \"" + cls + "\", the screen builds a " + rule.cls);
    // An absent value and a stored false are treated alike here.
    const bool* visible = BoolProperty(dialog, "visible");
    if (!visible || !*visible)
        Problem(where + ": the dialog object has no \"visible\" set, it would never show");
    // The presence of the value is the problem, so a "child" stored as false is reported as well.
    if (BoolProperty(dialog, "child"))
        Problem(where + ": the dialog object carries \"child\"");
    std::set<int> ids;
    std::map<int, std::string> classes;
    // Starts at 1 because object 0 is the dialog itself.
    for (size_t i = 1; i < layer->m_objects.size(); ++i) {
        CPlaceObject& control = *layer->m_objects[i];
        const std::string name = ClassName(control);
        const int id = IntProperty(control, "id", 0);
        // The id is recorded before the class is tested, so a control with a wrong class is not
        // reported as missing too.
        ids.insert(id);
        // emplace keeps the first entry, so when two controls share an id, the class of the first
        // is the one compared below.
        classes.emplace(id, name);
        const std::string at = where + " control " + std::to_string(id) + " (\"" +
            (control.m_name.c_str() ? control.m_name.c_str() : "") + "\")";
        // The set also contains the dialog classes, so a dialog placed among the controls has to
        // be refused separately. The remaining checks depend on the class and are skipped after
        // this.
        if (!ControlClasses().count(name) || IsDialogClass(name)) {
            Problem(at + ": \"" + name + "\" is no registered control class");
            continue;
        }
        const bool* shown = BoolProperty(control, "visible");
        if (NeedsVisible(name) && (!shown || !*shown))
            Problem(at + ": a " + name + " without \"visible\" stays invisible and dead");
        const std::string text = StringProperty(control, "text_id");
        // A control without "text_id" is fine; only a given id has to exist.
        if (!text.empty() && !m_lint.HasString(text))
            Problem(at + ": string \"" + text + "\" is missing from Locale.xml");
        const bool* check = BoolProperty(control, "check");
        // An ordinary button needs four frames, one marked "check" only one.
        if (name == "CPuzzleButton")
            Picture(control, at, check && *check ? 1 : 4);
        // The options dialog checks its two boxes: only check boxes keep a check.
        if (rule.cls == "COptionsDlg" && (id == 1003 || id == 1004) && !(check && *check))
            Problem(at + ": a check box without \"check\" cannot show its state");
        // The rules dialog takes its page pictures from the sprite file of 1005's picture.
        if (rule.cls == "CRulesDlg" && id == 1005)
            Picture(control, at, 1);
    }
    for (int id : rule.ids)
        if (!ids.count(id))
            Problem(where + " has no control " + std::to_string(id));
    // Ids that are not there were reported by the loop above. The count test avoids a second
    // report and keeps operator[] from adding an empty entry.
    for (const auto& [id, cls] : rule.classes)
        if (classes.count(id) && classes[id] != cls)
            Problem(where + " control " + std::to_string(id) + " is a \"" + classes[id] + "\", the dialog needs a " +
                    cls);
}

void CPlaceLint::CheckPictures()
{
    // Every picture a document names must be in its sprite file.
    CPlaceObjectIterator it(&m_bundle.doc);
    // Covers objects that no rule names. It asks for one frame only, as the higher counts are
    // checked by the rules, and passes over objects without a sprite.
    while (it.Next()) {
        auto* sprite = dynamic_cast<CPlaceSpriteObject*>(it.Current());
        if (sprite && sprite->GetSprite())
            Picture(*sprite, "object \"" + std::string(sprite->m_name.c_str() ? sprite->m_name.c_str() : "") + "\"", 1);
    }
}

// Follows each object of an effect layer to its file and then to the emitter in it, leaving an
// object at its first problem and going on with the next. A layer without objects passes.
void CPlaceLint::CheckEffects(const std::string& name)
{
    CPlaceLayer* layer = Layer(name);
    if (!layer)
        return;
    for (CPlaceObject* object : layer->m_objects) {
        const std::string file = StringProperty(*object, "lumo_file");
        const std::string emitter = StringProperty(*object, "lumo_emitter");
        const std::string at =
            "effect \"" + std::string(object->m_name.c_str() ? object->m_name.c_str() : "") + "\" of \"" + name + "\"";
        if (file.empty() || emitter.empty()) {
            Problem(at + " has no \"lumo_file\" or \"lumo_emitter\"");
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!m_lint.Read(file, bytes)) {
            Problem(at + ": effect file \"" + file + "\" is missing");
            continue;
        }
        // Declared before effects, so the library is destroyed after the file that was read
        // through it.
        const std::unique_ptr<LumoParticles::ILumoParticleLibrary> library = LumoParticles::MakeParticleLibrary();
        LumoParticles::CMemoryLumoIO io(bytes);
        std::unique_ptr<LumoParticles::ILumoFile> effects;
        try {
            effects.reset(library->ReadFrom(&io));
        } catch (const std::exception& e) {
            Problem(at + ": effect file \"" + file + "\" does not load: " + FailureWords(e, "an effect file"));
            continue;
        }
        // Reading can also fail by returning null instead of throwing. The test comes first so
        // that FindEmitter is called only on a file that exists.
        if (!effects)
            Problem(at + ": effect file \"" + file + "\" does not load");
        else if (!effects->FindEmitter(emitter.c_str()))
            Problem(at + ": emitter \"" + emitter + "\" is not in \"" + file + "\"");
    }
}

void CPlaceLint::CheckClouds()
{
    // Searches the layers directly rather than through Layer(), which would report a problem: a
    // level without clouds is allowed.
    for (CPlaceLayer* layer : m_bundle.doc.m_layers) {
        if (!layer->m_name.c_str() || std::string(layer->m_name.c_str()) != "clouds")
            continue;
        for (CPlaceObject* object : layer->m_objects) {
            auto* velocity = object->GetValues().FindAs<float>("velocity");
            // Written as !(v > 0) so that a NaN is reported along with 0 and negative values.
            if (!velocity || !(velocity->Get() > 0))
                Problem("cloud \"" + std::string(object->m_name.c_str() ? object->m_name.c_str() : "") +
                        "\" has no positive \"velocity\"");
        }
    }
}

void CPlaceLint::CheckBoardFits(int width, int height)
{
    CPlaceLayer* layer = Layer("field");
    if (!layer)
        return;
    // Ends silently when there is no "field_area", as CheckLevel runs Check first and its rule
    // already requires that object.
    for (CPlaceObject* object : layer->m_objects) {
        if (!object->m_name.c_str() || std::string(object->m_name.c_str()) != "field_area" || !object->GetRect())
            continue;
        const Engine::Geometry::CVector3 size = object->GetRect()->GetScaledSize();
        // The half pixel allows for fractions in the scaled size. A board 480 wide passes in a box
        // of 479.6, since 480 is not above 480.1, but is reported for 479.4, where the limit is
        // 479.9.
        if (float(width) > size.x + 0.5f || float(height) > size.y + 0.5f)
            Problem("the board of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels does not fit \"field_area\" (" + std::to_string(int(size.x)) + " x " +
                    std::to_string(int(size.y)) + ")");
        return;
    }
}

// Runs the rule's parts in turn; none depends on the result of another, so one run shows the
// problems of all of them. Clouds and board size are left out, as they apply to level documents
// only and CheckLevel asks for them itself.
void CPlaceLint::Check(const SPlaceRule& rule)
{
    for (const SObjectRule& object : rule.objects)
        CheckObject(object);
    for (const SDialogRule& dialog : rule.dialogs)
        CheckDialog(dialog);
    for (const std::string& layer : rule.effectLayers)
        CheckEffects(layer);
    CheckPictures();
}

} // namespace

namespace {

// A level's scenery: its layers, one relic tile per relic piece of the
// level, clouds that move.
void CheckLevel(ILintContext& lint, int level)
{
    // Levels count from 0 in the code and from 1 in the file names: level 0 is
    // "place/level1.place", and its first board "place/level1-1.place".
    const std::string n = std::to_string(level + 1);
    // The number of relic tiles follows the level's relic pieces but never falls below one: a
    // count of 0 gives "#1", a count of 4 gives "#4".
    SPlaceRule rule{"place/level" + n + ".place",
                    {{"background", "", false, 0},
                     {"canvas", "", false, 0},
                     {"relic", "relic", true, 1},
                     {"relic_tiles", "#" + std::to_string(std::max(1, lint.RelicCount(level))), true, 1},
                     {"relic_done", "relic_done", true, 1}},
                    {},
                    {}};
    CPlaceLint place(lint, rule.path);
    // If the level's scenery does not load, its boards are not looked at. A board that does not
    // load is merely skipped, and the next one is still checked.
    if (!place.Load())
        return;
    place.Check(rule);
    place.CheckClouds();
    for (int s = 0; s < lint.SubLevelCount(level); ++s) {
        CPlaceLint sub(lint, "place/level" + n + "-" + std::to_string(s + 1) + ".place");
        if (!sub.Load())
            continue;
        sub.Check({"", {{"field", "field", true, 1}, {"field", "field_area", false, 0}}, {}, {}});
        int width = 0, height = 0;
        // The size is compared only when the context can give one; otherwise width and height hold
        // no real board.
        if (lint.BoardSize(level, s, width, height))
            sub.CheckBoardFits(width, height);
    }
}

} // namespace

// Checks the levels and then the screens. With screensOnly the level documents are left out, and
// so is the common document of the level screen, which only levels use.
void CheckPlaces(ILintContext& lint, bool screensOnly)
{
    if (!screensOnly)
        for (int level = 0; level < lint.LevelCount(); ++level)
            CheckLevel(lint, level);
    for (const SPlaceRule& rule : PlaceRules()) {
        if (screensOnly && rule.path == "place/game.place")
            continue;
        // Made anew for each rule, so the document and scene of one path are released before the
        // next is read.
        CPlaceLint place(lint, rule.path);
        if (place.Load())
            place.Check(rule);
    }
}

} // namespace Demo
