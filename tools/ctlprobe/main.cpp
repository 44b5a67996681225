// ctlprobe: runs the controls' drawing and routing from the command line.
//
//   ctlprobe edge EDGE FLAGS L T R B
//   ctlprobe hit STYLE W H X Y
//   ctlprobe types
//   ctlprobe edit TEXT [--max N] [--clip TEXT] ACTION...
//   ctlprobe slider MIN MAX TRACK pos P|offset O
//   ctlprobe progress MIN MAX VALUE WIDTH
//   ctlprobe fade DURATION STEP
//   ctlprobe dialog
//   ctlprobe list ROWS ROWH HEIGHT
//   ctlprobe menu ITEMS ITEMH
//
// edge: DrawEdge with the default colours on the rectangle, through a
// recording drawing context; one line per queued quad, "x y w h aabbggrr".
// hit: the non-client hit code of a control with the style and size at a
// point in window coordinates.
// types: the module's registrations in order: the name, a tab, the default
// style ("style=0x%08x" or "style=-"), a tab, "constructors=N".
// edit: an edit holding the text (and the length limit) takes the actions
// as key and character messages: left, right, home, end, shift+left,
// shift+right, bs, del, copy, cut, paste, char:X; then it prints
// "text=... caret=N sel=A,B" ("sel=-" without a selection) and "clip=...",
// the clipboard (which starts with --clip's text).
// slider: a horizontal slider whose track is TRACK pixels, starting at the
// minimum, set to the position or thumb offset; prints the thumb offset or
// the position that follows.
// progress: the filled width of a bar of the width.
// fade: a screen fade of the duration (seconds) fades out, updated by the
// step until it stops; prints "steps N events E amount A".
// dialog: a layer written by the place writer and read by the engine's
// loader becomes a dialog of the tool's own class with a static, an edit, a
// default button and a button cloned three times; it prints
// "created <class> id=<id>" per control in creation order and the focus,
// then sends Enter, Tab, Tab and Shift+Tab through the manager, each key
// event in a frame of its own, and prints the commands and the focus.
// list: the scroll range of a list of ROWS rows ROWH pixels high in a client
// HEIGHT pixels high, "MIN MAX", or "hidden" when every row fits.
// menu: the layout of a menu of ITEMS items ITEMH pixels high shown at
// (0, 0): "columns C first N box H", N the items of the first column and H
// the box height.
// Numbers are decimal or 0x hex; a range's MAX is no less than its MIN, a
// width or track not negative, a row's or item's height from 1 to
// kMaxItemHeight.
#include "engine/controls/Clipboard.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/DefaultStyleAttribute.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/DrawContext.h"
#include "engine/controls/Edit.h"
#include "engine/controls/ProgressBar.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Static.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/input/CallbackDrivers.h"
#include "engine/input/InputState.h"
#include "engine/platform/Keys.h"
#include "engine/reflection/Reflector.h"
#include "engine/controls/List.h"
#include "engine/controls/Menu.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/resources/PlaceFile.h"
#include "engine/scene/Scene.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"
#include "tools/common/ToolSupport.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace Engine::Controls;

namespace {

using Tools::Usage;

// A list's or menu's row height: a row of no height is no row, and a list
// of the most rows at this height still measures within 32 bits.
constexpr int32_t kMaxItemHeight = 10000;

const char kUsage[] = "usage: ctlprobe edge EDGE FLAGS L T R B\n"
                      "       ctlprobe hit STYLE W H X Y\n"
                      "       ctlprobe types\n"
                      "       ctlprobe edit TEXT [--max N] [--clip TEXT] ACTION...\n"
                      "       ctlprobe slider MIN MAX TRACK pos P|offset O\n"
                      "       ctlprobe progress MIN MAX VALUE WIDTH\n"
                      "       ctlprobe fade DURATION STEP\n"
                      "       ctlprobe dialog\n"
                      "       ctlprobe list ROWS ROWH HEIGHT\n"
                      "       ctlprobe menu ITEMS ITEMH\n";

// A 32-bit number as the tools read it, from least to most; without
// bounds, a hex word may use all 32 bits (0xFFFFFFFF is -1), as styles and
// flags are written.
bool ParseNumber(const char* text, int32_t& value, int32_t least = INT32_MIN, int32_t most = INT32_MAX)
{
    const bool hexWord =
        least == INT32_MIN && most == INT32_MAX && Tools::HasHexPrefix(text + (text[0] == '+' ? 1 : 0));
    long long parsed = 0;
    if (!Tools::ParseInt(text, parsed, least, hexWord ? int64_t(UINT32_MAX) : int64_t(most)))
        return false;
    value = int32_t(uint32_t(parsed));
    return true;
}

bool ParseNumbers(char** args, int count, int32_t* out, int32_t least = INT32_MIN, int32_t most = INT32_MAX)
{
    for (int i = 0; i < count; ++i) {
        if (!ParseNumber(args[i], out[i], least, most))
            return false;
    }
    return true;
}

// MIN MAX: MAX no less than MIN, whose value bounds it.
bool ParseRange(char** args, int32_t* out)
{
    return ParseNumber(args[0], out[0]) && ParseNumber(args[1], out[1], out[0]);
}

void PrintSprites(const CRecordingDrawContext& context)
{
    for (const SRecordedSprite& s : context.sprites)
        std::printf("%g %g %g %g %08" PRIx32 "\n", double(s.x), double(s.y), double(s.scaleX), double(s.scaleY),
                    s.colors[0]);
}

int Edge(const int32_t* n)
{
    CControlsManager manager(nullptr);
    manager.Init(nullptr);
    CRecordingDrawContext context;
    manager.GetDrawing()->DrawEdge(context, Engine::Geometry::CRect(n[2], n[3], n[4], n[5]), n[0], n[1]);
    PrintSprites(context);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Hit(const int32_t* n)
{
    CControlsManager manager(nullptr);
    manager.Init(nullptr);
    Engine::ref_ptr<CBaseControl> control(new CBaseControl);
    control->Create(&manager, manager.GetDesktop().get_raw(), 0, 0, n[1], n[2], "", uint32_t(n[0]), 0);
    std::printf("%d\n", int(control->HitTestNonClient(n[3], n[4])));
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Types()
{
    static const char kPrefix[] = "Engine::Controls::";
    for (const Engine::Reflection::CTypeInfo* type : Engine::Reflection::GetTypeRegistry().GetRegisteredTypes()) {
        const std::string name = type->GetFullName().c_str();
        if (name.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0)
            continue;
        char style[32] = "style=-";
        if (const auto* attribute = type->GetCustomAttribute<CDefaultStyleAttribute>())
            std::snprintf(style, sizeof(style), "style=0x%08" PRIx32, attribute->GetStyle());
        std::printf("%s\t%s\tconstructors=%zu\n", name.c_str(), style, type->GetConstructors().size());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The action's messages; false for an unknown action.
bool EditAction(CEdit& edit, const char* action)
{
    static const struct
    {
        const char* name;
        int32_t key;
        int32_t flags;
        char16_t character;
    } kActions[] = {{"left", 203, 0, 0},
                    {"right", 205, 0, 0},
                    {"home", 199, 0, 0},
                    {"end", 207, 0, 0},
                    {"shift+left", 203, MOD_SHIFT, 0},
                    {"shift+right", 205, MOD_SHIFT, 0},
                    {"bs", 14, 0, 0},
                    {"del", 211, 0, 0},
                    {"copy", 0, 0, 3},
                    {"cut", 0, 0, 24},
                    {"paste", 0, 0, 22}};
    CControlMessage message;
    if (std::strncmp(action, "char:", 5) == 0) {
        const Engine::CWString character = Engine::DecodeUTF8(action + 5);
        if (character.GetLength() != 1)
            return false;
        message.code = CM_CHAR;
        message.character = character.GetAt(0);
        SendMessage(&edit, message);
        return true;
    }
    for (const auto& a : kActions) {
        if (std::strcmp(action, a.name) != 0)
            continue;
        message.code = a.character ? CM_CHAR : CM_KEYDOWN;
        message.key = a.key;
        message.flags = a.flags;
        message.character = a.character;
        SendMessage(&edit, message);
        return true;
    }
    return false;
}

int Edit(int argc, char** argv)
{
    CControlsManager manager(nullptr);
    manager.Init(nullptr);
    CMemoryClipboard clipboard;
    manager.SetClipboard(&clipboard);
    Engine::ref_ptr<CEdit> edit(new CEdit);
    edit->Create(&manager, manager.GetDesktop().get_raw(), 0, 0, 200, 20, argv[0], 0x68000000, 1);
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--max") == 0) {
            int32_t length = 0;
            if (!ParseNumber(argv[i + 1], length, 0))
                return Usage();
            edit->SetMaxLength(length);
        } else if (std::strcmp(argv[i], "--clip") == 0) {
            clipboard.SetText(Engine::DecodeUTF8(argv[i + 1]));
        } else {
            break;
        }
    }
    for (; i < argc; ++i) {
        if (!EditAction(*edit, argv[i]))
            return Usage();
    }
    char selection[32] = "-";
    if (edit->HasSelection())
        std::snprintf(selection, sizeof(selection), "%d,%d", int(edit->GetSelectionStart()),
                      int(edit->GetSelectionEnd()));
    std::printf("text=%s caret=%d sel=%s\n", edit->GetTextUTF8().c_str() ? edit->GetTextUTF8().c_str() : "",
                int(edit->GetCaret()), selection);
    const Engine::CString clip = Engine::EncodeUTF8(clipboard.GetText());
    std::printf("clip=%s\n", clip.c_str() ? clip.c_str() : "");
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Slider(const int32_t* n, bool byOffset)
{
    CControlsManager manager(nullptr);
    manager.Init(nullptr);
    const int32_t ends = 2 * manager.GetMetric(METRIC_SLIDER_ARROW) + manager.GetMetric(METRIC_SLIDER_THUMB);
    Engine::ref_ptr<CSlider> slider(new CSlider);
    slider->Create(&manager, manager.GetDesktop().get_raw(), 0, 0, n[2] + ends, 16, "", 0x68000000, 1);
    slider->SetRange(n[0], n[1]);
    slider->ApplyPos(n[0]);
    if (byOffset) {
        slider->ApplyThumbOffset(n[3]);
        std::printf("%d\n", int(slider->GetPos()));
    } else {
        slider->ApplyPos(n[3]);
        std::printf("%d\n", int(slider->GetThumbOffset()));
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Progress(const int32_t* n)
{
    Engine::ref_ptr<CProgressBar> bar(new CProgressBar);
    bar->SetRange(n[0], n[1]);
    bar->SetValue(n[2]);
    std::printf("%d\n", int(bar->GetFilledWidth(n[3])));
    return std::fflush(stdout) == 0 ? 0 : 1;
}

class CCountingHandler : public CControlEventHandler
{
public:
    explicit CCountingHandler(int* count) : m_count(count) {}
    bool Handle(Engine::ref_ptr<CBaseControl>, CEventControlParams&) override
    {
        ++*m_count;
        return true;
    }

private:
    int* m_count;
};

int Fade(double duration, double step)
{
    // A fade that cannot end within this many updates is reported as it stands.
    constexpr int kMaxSteps = 1000000;
    Engine::ref_ptr<CScreenFadeControl> fade(new CScreenFadeControl);
    fade->SetFadeDuration(float(duration));
    int events = 0;
    fade->GetFinishedEvent().Add(std::make_unique<CCountingHandler>(&events));
    fade->RequestFadeOut();
    int steps = 0;
    double time = 0;
    do {
        time += step;
        fade->Update(time, step);
        ++steps;
    } while (fade->IsRunning() && steps < kMaxSteps);
    std::printf("steps %d events %d amount %g\n", steps, events, fade->GetFadeAmount());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

class CProbeDialog : public CDialog
{
public:
    bool OnCommand(int32_t id, int32_t) override
    {
        std::printf("command id=%d\n", int(id));
        return true;
    }
};

const bool s_probeDialogRegistered = [] {
    Engine::Reflection::Reflect<CProbeDialog>("Probe::CProbeDialog").WithRefPtr().Base<CDialog>().Ctor<>();
    return true;
}();

struct SProbeObject
{
    const char* className;
    int32_t id;
    float x, y, w, h;
    const char* flag; // a bool property set true, or null
    int32_t clones; // 0: no "clone" property
};

// The layer "dlg" of a place document, written and read back.
Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> WriteProbeLayer()
{
    using namespace Engine;
    static const SProbeObject kObjects[] = {
        {"Probe::CProbeDialog", 0, 100, 100, 300, 200, "visible", 0},
        {"class Engine::Controls::CStatic", 1, 110, 110, 100, 20, nullptr, 0},
        {"Engine::Controls::CEdit", 2, 110, 140, 200, 20, nullptr, 0},
        {"Engine::Controls::CButton", 3, 110, 250, 80, 30, "default", 0},
        {"Engine::Controls::CButton", 100, 200, 250, 80, 30, nullptr, 3},
    };
    PlaceSDK::CPlainPlaceDocument d;
    ref_ptr<Scene::CScene> scene(new Scene::CScene);
    PlaceSDK::CCustomDocProperty& declared = d.doc.m_descriptions;
    declared.AddDeclaration("class", PlaceSDK::GetPropertyType<CString>());
    declared.AddDeclaration("id", PlaceSDK::GetPropertyType<int32_t>());
    declared.AddDeclaration("visible", PlaceSDK::GetPropertyType<bool>());
    declared.AddDeclaration("default", PlaceSDK::GetPropertyType<bool>());
    declared.AddDeclaration("clone", PlaceSDK::GetPropertyType<int32_t>());
    PlaceSDK::CPlaceLayer* layer = d.factory.CreateLayer(&d.doc);
    layer->m_name = "dlg";
    d.factory.AddLayer(&d.doc, layer);
    for (const SProbeObject& o : kObjects) {
        PlaceSDK::CPlaceSpriteObject* object = d.factory.CreateSpriteObject(&d.doc);
        object->m_pRect->position = Geometry::CVector3(o.x, o.y, 0);
        object->m_pRect->size = Geometry::CVector3(o.w, o.h, 0);
        object->m_pRect->anchor = Geometry::CVector3(0, 0, 0);
        object->m_values.Ensure<CString>("class")->Set(o.className);
        object->m_values.Ensure<int32_t>("id")->Set(o.id);
        if (o.flag)
            object->m_values.Ensure<bool>(o.flag)->Set(true);
        if (o.clones)
            object->m_values.Ensure<int32_t>("clone")->Set(o.clones);
        d.factory.AddToLayer(layer, object);
    }
    CMemoryFile file;
    {
        CArchive out(file, true);
        PlaceSDK::WritePlaceFile(out, d.doc, *scene);
    }
    CMemoryFile stored(file.GetBuffer(), int32_t(file.GetSize()));
    ref_ptr<Graphics::PlaceFile::CPlaceFile> place(new Graphics::PlaceFile::CPlaceFile(nullptr, "probe.place"));
    CArchive in(stored, false);
    place->Load(in, true);
    return place;
}

const char* ClassName(CBaseControl* control)
{
    if (dynamic_cast<CProbeDialog*>(control))
        return "Probe::CProbeDialog";
    if (dynamic_cast<CStatic*>(control))
        return "Engine::Controls::CStatic";
    if (dynamic_cast<CEdit*>(control))
        return "Engine::Controls::CEdit";
    if (dynamic_cast<CButton*>(control))
        return "Engine::Controls::CButton";
    return "?";
}

int Dialog()
{
    namespace Callback = Engine::Input::Drivers::Callback;
    Engine::Input::CInputState input;
    input.GetKeyboard().SetDriver(std::make_unique<Callback::CKeyboard>());
    input.GetMouse().SetDriver(std::make_unique<Callback::CMouse>(&input.GetMouse()));
    auto& keyboard = static_cast<Callback::CKeyboard&>(*input.GetKeyboard().GetDriver());
    CControlsManager manager(nullptr);
    manager.SetInputSource(&input);
    manager.Init(nullptr);
    const auto frame = [&] {
        input.Update();
        manager.ProcessInput();
        manager.DispatchPostedMessages();
    };
    frame(); // the first frame only takes the snapshot

    const Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> place = WriteProbeLayer();
    CControlsBuilder builder(&manager);
    const Engine::ref_ptr<CBaseControl> dialog = builder.CreateControlsFromLayer(place->GetLayer("dlg"), nullptr);
    if (!dialog)
        throw Engine::CException("the layer made no dialog");
    std::printf("created %s id=%d\n", ClassName(dialog.get_raw()), int(dialog->GetID()));
    for (int i = 0; i < dialog->GetChildCount(); ++i)
        std::printf("created %s id=%d\n", ClassName(dialog->GetChild(i).get_raw()), int(dialog->GetChild(i)->GetID()));
    const auto printFocus = [&] {
        CBaseControl* focus = manager.GetFocus();
        if (focus)
            std::printf("focus id=%d\n", int(focus->GetID()));
        else
            std::printf("focus -\n");
    };
    printFocus();

    namespace Key = Engine::Platform::Key;
    const auto press = [&](int32_t key) {
        manager.QueueKeyEvent({CControlKeyEvent::KeyDown, key, 0});
        frame();
        manager.QueueKeyEvent({CControlKeyEvent::KeyUp, key, 0});
        frame();
    };
    press(Key::Enter);
    press(Key::Tab);
    printFocus();
    press(Key::Tab);
    printFocus();
    // Shift as the application's window calls give it: to the keyboard
    // driver and to the controls' queue, which reads the modifiers from it.
    keyboard.OnKeyDown(Key::LShift);
    manager.QueueKeyEvent({CControlKeyEvent::KeyDown, Key::LShift, 0});
    frame();
    press(Key::Tab);
    keyboard.OnKeyUp(Key::LShift);
    manager.QueueKeyEvent({CControlKeyEvent::KeyUp, Key::LShift, 0});
    frame();
    printFocus();
    dialog->Close();
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// A list row or menu item 100 pixels wide and of a fixed height, so the
// layout needs no font.
template <class TItem, class TOwner> class CFixedSizeItem : public TItem
{
public:
    CFixedSizeItem(TOwner* owner, int32_t height) : TItem(owner), m_height(height) {}
    Engine::Geometry::CPoint GetSize() override { return Engine::Geometry::CPoint(100, m_height); }

private:
    int32_t m_height;
};

class CProbeListItems : public CList::CListItemFactory
{
public:
    explicit CProbeListItems(int32_t height) : m_height(height) {}
    CList::CListItem* CreateItem(CList* list) override
    {
        return new CFixedSizeItem<CList::CListItem, CList>(list, m_height);
    }
    CList::CListSubItem* CreateSubItem(CList::CListItem* row) override
    {
        return new CList::CListSubItem(row->GetOwner());
    }

private:
    int32_t m_height;
};

int List(const int32_t* n)
{
    CControlsManager manager(nullptr);
    manager.Init(nullptr);
    CProbeListItems items(n[1]);
    Engine::ref_ptr<CList> list(new CList);
    list->SetItemFactory(&items);
    list->Create(&manager, manager.GetDesktop().get_raw(), 0, 0, 200, n[2], "", 0x68000000, 0);
    for (int32_t i = 0; i < n[0]; ++i)
        list->AddItem("", i, 0);
    if (list->IsScrollBarShown())
        std::printf("0 %d\n", int(list->GetScrollMax()));
    else
        std::printf("hidden\n");
    list->Close();
    return std::fflush(stdout) == 0 ? 0 : 1;
}

class CProbeMenuItems : public CMenu::CMenuItemFactory
{
public:
    explicit CProbeMenuItems(int32_t height) : m_height(height) {}
    CMenu::CMenuItem* CreateItem(CMenu* menu) override
    {
        return new CFixedSizeItem<CMenu::CMenuItem, CMenu>(menu, m_height);
    }

private:
    int32_t m_height;
};

int Menu(const int32_t* n)
{
    CControlsManager manager(nullptr);
    manager.Init(nullptr);
    CProbeMenuItems items(n[1]);
    Engine::ref_ptr<CMenu> menu(new CMenu);
    menu->SetItemFactory(&items);
    menu->CreatePopup(&manager, manager.GetDesktop().get_raw());
    for (int32_t i = 0; i < n[0]; ++i)
        menu->AddItem("", i);
    menu->ShowAt(nullptr, 0, 0);
    int first = 0;
    while (first < menu->GetItemCount() && menu->GetItem(first)->GetRect().left == menu->GetItem(0)->GetRect().left)
        ++first;
    std::printf("columns %d first %d box %d\n", int(menu->GetColumnCount()), first,
                int(menu->GetBoxRect().GetHeight()));
    menu->Close(false);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

static int Run(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const char* command = argv[1];
    if (std::strcmp(command, "edge") == 0) {
        int32_t numbers[6];
        if (argc != 8 || !ParseNumbers(argv + 2, 6, numbers))
            return Usage();
        return Tools::RunGuarded([&] { return Edge(numbers); });
    }
    if (std::strcmp(command, "hit") == 0) {
        int32_t numbers[5];
        // STYLE W H X Y, the size not negative.
        if (argc != 7 || !ParseNumber(argv[2], numbers[0]) || !ParseNumbers(argv + 3, 2, numbers + 1, 0) ||
            !ParseNumbers(argv + 5, 2, numbers + 3))
            return Usage();
        return Tools::RunGuarded([&] { return Hit(numbers); });
    }
    if (std::strcmp(command, "types") == 0) {
        if (argc != 2)
            return Usage();
        return Tools::RunGuarded(Types);
    }
    if (std::strcmp(command, "edit") == 0) {
        if (argc < 3)
            return Usage();
        return Tools::RunGuarded([&] { return Edit(argc - 2, argv + 2); });
    }
    if (std::strcmp(command, "slider") == 0) {
        int32_t numbers[4];
        const bool byOffset = argc == 7 && std::strcmp(argv[5], "offset") == 0;
        const bool byPos = argc == 7 && std::strcmp(argv[5], "pos") == 0;
        if (!(byOffset || byPos) || !ParseRange(argv + 2, numbers) || !ParseNumber(argv[4], numbers[2], 0) ||
            !ParseNumber(argv[6], numbers[3]))
            return Usage();
        return Tools::RunGuarded([&] { return Slider(numbers, byOffset); });
    }
    if (std::strcmp(command, "progress") == 0) {
        int32_t numbers[4];
        // MIN MAX VALUE WIDTH: any value, as the bar takes it, on a width.
        if (argc != 6 || !ParseRange(argv + 2, numbers) || !ParseNumber(argv[4], numbers[2]) ||
            !ParseNumber(argv[5], numbers[3], 0))
            return Usage();
        return Tools::RunGuarded([&] { return Progress(numbers); });
    }
    if (std::strcmp(command, "fade") == 0) {
        double duration = 0, step = 0;
        if (argc != 4 || !Tools::ParsePositive(argv[2], duration, 1e9) || !Tools::ParsePositive(argv[3], step, 1e9))
            return Usage();
        return Tools::RunGuarded([&] { return Fade(duration, step); });
    }
    if (std::strcmp(command, "dialog") == 0) {
        if (argc != 2)
            return Usage();
        return Tools::RunGuarded(Dialog);
    }
    if (std::strcmp(command, "list") == 0) {
        int32_t numbers[3];
        if (argc != 5 || !ParseNumber(argv[2], numbers[0], 0, 100000) ||
            !ParseNumber(argv[3], numbers[1], 1, kMaxItemHeight) || !ParseNumber(argv[4], numbers[2], 0))
            return Usage();
        return Tools::RunGuarded([&] { return List(numbers); });
    }
    if (std::strcmp(command, "menu") == 0) {
        int32_t numbers[2];
        if (argc != 4 || !ParseNumber(argv[2], numbers[0], 0, 100000) ||
            !ParseNumber(argv[3], numbers[1], 1, kMaxItemHeight))
            return Usage();
        return Tools::RunGuarded([&] { return Menu(numbers); });
    }
    return Usage();
}

int main(int argc, char** argv)
{
    Tools::SetTool("ctlprobe", kUsage);
    return Tools::RunBatchOr(argc, argv, Run);
}
