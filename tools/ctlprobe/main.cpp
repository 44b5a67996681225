// ctlprobe: runs the controls' drawing and routing from the command line.
//
//   ctlprobe edge EDGE FLAGS L T R B
//   ctlprobe hit STYLE W H X Y
//   ctlprobe types
//   ctlprobe list ROWS ROWH HEIGHT
//   ctlprobe menu ITEMS ITEMH
//
// edge: DrawEdge with the default colours on the rectangle, through a
// recording drawing context; one line per queued quad, "x y w h aabbggrr".
// hit: the non-client hit code of a control with the style and size at a
// point in window coordinates.
// types: the module's registrations in order: the name, a tab, the default
// style ("style=0x%08x" or "style=-"), a tab, "constructors=N".
// list: the scroll range of a list of ROWS rows ROWH pixels high in a client
// HEIGHT pixels high, "MIN MAX", or "hidden" when every row fits.
// menu: the layout of a menu of ITEMS items ITEMH pixels high shown at
// (0, 0): "columns C first N box H", N the items of the first column and H
// the box height.
// Numbers are decimal or 0x hex.
#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/DefaultStyleAttribute.h"
#include "engine/controls/DrawContext.h"
#include "engine/controls/List.h"
#include "engine/controls/Menu.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "tools/common/ToolSupport.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace Engine::Controls;

namespace {

int Usage()
{
    std::fputs("usage: ctlprobe edge EDGE FLAGS L T R B\n"
               "       ctlprobe hit STYLE W H X Y\n"
               "       ctlprobe types\n"
               "       ctlprobe list ROWS ROWH HEIGHT\n"
               "       ctlprobe menu ITEMS ITEMH\n",
               stderr);
    return 2;
}

// Decimal, or hex after "0x"; the whole text must be a 32-bit number.
bool ParseNumber(const char* text, int32_t& value)
{
    const char* digits = text;
    bool negative = false;
    if (*digits == '-' || *digits == '+')
        negative = *digits++ == '-';
    int base = 10;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits += 2;
    }
    if (*digits == '\0' || *digits == '-' || *digits == '+' || *digits == ' ')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long magnitude = std::strtoull(digits, &end, base);
    if (errno != 0 || *end != '\0')
        return false;
    // Hex words may use all 32 bits (0xFFFFFFFF); decimals stay in range.
    const unsigned long long limit = base == 16 && !negative ? 0xFFFFFFFFull : negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (magnitude > limit)
        return false;
    value = negative ? int32_t(-int64_t(magnitude)) : int32_t(uint32_t(magnitude));
    return true;
}

bool ParseNumbers(char** args, int count, int32_t* out)
{
    for (int i = 0; i < count; ++i) {
        if (!ParseNumber(args[i], out[i]))
            return false;
    }
    return true;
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

// Rows of a fixed height, so the layout needs no font.
class CProbeListItems : public CList::CListItemFactory
{
public:
    explicit CProbeListItems(int32_t height) : m_height(height) {}
    CList::CListItem* CreateItem(CList* list) override { return new CItem(list, m_height); }
    CList::CListSubItem* CreateSubItem(CList::CListItem* row) override
    {
        return new CList::CListSubItem(row->GetOwner());
    }

private:
    class CItem : public CList::CListItem
    {
    public:
        CItem(CList* list, int32_t height) : CListItem(list), m_height(height) {}
        Engine::Geometry::CPoint GetSize() override { return Engine::Geometry::CPoint(100, m_height); }

    private:
        int32_t m_height;
    };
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

// Items of a fixed size, so the layout needs no font.
class CProbeMenuItems : public CMenu::CMenuItemFactory
{
public:
    explicit CProbeMenuItems(int32_t height) : m_height(height) {}
    CMenu::CMenuItem* CreateItem(CMenu* menu) override { return new CItem(menu, m_height); }

private:
    class CItem : public CMenu::CMenuItem
    {
    public:
        CItem(CMenu* menu, int32_t height) : CMenuItem(menu), m_height(height) {}
        Engine::Geometry::CPoint GetSize() override { return Engine::Geometry::CPoint(100, m_height); }

    private:
        int32_t m_height;
    };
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

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const char* command = argv[1];
    if (std::strcmp(command, "edge") == 0) {
        int32_t numbers[6];
        if (argc != 8 || !ParseNumbers(argv + 2, 6, numbers))
            return Usage();
        return Tools::RunGuarded("ctlprobe", [&] { return Edge(numbers); });
    }
    if (std::strcmp(command, "hit") == 0) {
        int32_t numbers[5];
        if (argc != 7 || !ParseNumbers(argv + 2, 5, numbers) || numbers[1] < 0 || numbers[2] < 0)
            return Usage();
        return Tools::RunGuarded("ctlprobe", [&] { return Hit(numbers); });
    }
    if (std::strcmp(command, "types") == 0) {
        if (argc != 2)
            return Usage();
        return Tools::RunGuarded("ctlprobe", Types);
    }
    if (std::strcmp(command, "list") == 0) {
        int32_t numbers[3];
        if (argc != 5 || !ParseNumbers(argv + 2, 3, numbers) || numbers[0] < 0 || numbers[0] > 100000 ||
            numbers[1] < 0 || numbers[2] < 0)
            return Usage();
        return Tools::RunGuarded("ctlprobe", [&] { return List(numbers); });
    }
    if (std::strcmp(command, "menu") == 0) {
        int32_t numbers[2];
        if (argc != 4 || !ParseNumbers(argv + 2, 2, numbers) || numbers[0] < 0 || numbers[0] > 100000 ||
            numbers[1] < 0 || numbers[1] > 100000)
            return Usage();
        return Tools::RunGuarded("ctlprobe", [&] { return Menu(numbers); });
    }
    return Usage();
}
