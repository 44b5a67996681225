// The game's classes in the reflection registry: names, bases, default
// styles, construction by the controls builder, pointer conversions and the
// value boxes of their pointers.
#include "engine/controls/Button.h"
#include "engine/controls/DefaultStyleAttribute.h"
#include "engine/controls/Dialog.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/Conversion.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
#include "game/dialogs/GameClassTable.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/GameWinDlg.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/PuzzleMessageLettersDlg.h"
#include "game/dialogs/tests/DialogsFixture.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using Engine::Reflection::CastValue;
using Engine::Reflection::ConvertValue;
using Engine::Reflection::CTypeInfo;
using Engine::Reflection::CValue;
using Engine::Reflection::GetType;
using Engine::Reflection::GetTypeRegistry;
using Game::CPuzzleButton;
using Game::CPuzzleDlg;

namespace {

// The names the registry holds that the table names, in registration order.
std::vector<std::string> RegisteredGameClasses()
{
    // The set only answers whether a name belongs to the table; the order of the result comes from
    // the walk over the registry below. Filling the result from the table instead would make the
    // order check of the first test compare the table with itself.
    std::set<std::string> table;
    for (const Game::SGameClassRow& row : Game::GetGameClassTable())
        table.insert(row.name);
    std::vector<std::string> names;
    for (CTypeInfo* type : GetTypeRegistry().GetRegisteredTypes())
        if (table.count(type->GetFullName()))
            names.push_back(type->GetFullName());
    return names;
}

class GameRegistry : public GameTest::CDialogsFixture
{};

} // namespace

// Walks the table once and checks each row against the registry, gathering the names found; that
// list is then compared with the registry's own order. The remaining checks pin down how names are
// spelled: bare for the classes, with a space and a star for pointers.
TEST(GameClasses, AreRegisteredByBareNameInTheTablesOrder)
{
    auto& registry = GetTypeRegistry();
    std::vector<std::string> registered;
    for (const Game::SGameClassRow& row : Game::GetGameClassTable()) {
        CTypeInfo* type = registry.FindType(row.name);
        // Checks both directions: a row flagged as registered must be found, and a row not flagged
        // must be absent. Rows of the second kind leave the loop before the type pointer is used.
        EXPECT_EQ(type != nullptr, row.registered) << row.name;
        if (!type)
            continue;
        registered.push_back(row.name);
        EXPECT_TRUE(type->GetNamespace().empty()) << row.name;
        EXPECT_TRUE(type->IsDerivedFrom(GetType<Engine::Controls::CBaseControl>())) << row.name;
        EXPECT_EQ(type->GetConstructors().size(), 1u) << row.name;
    }
    // Counts the rows of the table whether registered or not, so adding or removing a row means
    // changing this number too.
    EXPECT_EQ(Game::GetGameClassTable().size(), 27u);
    // Compares whole sequences, so two classes registered in swapped order fail here even though
    // each was found by name above.
    EXPECT_EQ(RegisteredGameClasses(), registered);
    EXPECT_EQ(registry.FindType("CPuzzleButton"), GetType<CPuzzleButton>());
    // The engine's namespace is not searched on behalf of a game class, and a qualified name does
    // not fall back to the bare one.
    EXPECT_EQ(registry.FindType("Engine::Controls::CPuzzleButton"), nullptr);
    EXPECT_EQ(registry.FindType("CPuzzleList"), nullptr);
    EXPECT_EQ(GetType<CPuzzleButton*>()->GetFullName(), "CPuzzleButton *");
    EXPECT_EQ(GetType<const CPuzzleButton*>()->GetFullName(), "const CPuzzleButton *");
}

TEST(GameClasses, TheDialogBaseIsTheCompleteEngineDialog)
{
    CTypeInfo* type = GetType<CPuzzleDlg>();
    ASSERT_EQ(type->GetBases().size(), 1u);
    CTypeInfo* base = type->GetBases()[0];
    EXPECT_EQ(base, GetType<Engine::Controls::CDialog>());
    EXPECT_EQ(base->GetFullName(), "Engine::Controls::CDialog");
    EXPECT_TRUE(base->IsComplete());
    EXPECT_EQ(base->GetBases().size(), 1u);
    // The list holds the direct base alone: CBaseControl, which the first test reaches through
    // IsDerivedFrom, does not appear in it.
    EXPECT_EQ(GetType<CPuzzleButton>()->GetBases(), std::vector<CTypeInfo*>{GetType<Engine::Controls::CButton>()});
}

// Looks each class up by name and reads the style attribute that the type answers with, whether it
// is the class's own or a base's.
TEST(GameClasses, DefaultStylesComeFromTheClassOrItsNearestBase)
{
    const struct
    {
        const char* name;
        uint32_t style;
    } cases[] = {{"CPuzzleDlg", 0},
                 {"CPuzzleMessageDlg", 0},
                 {"CGameWinDlg", 0},
                 {"CGameHintDlg", 0},
                 {"CPuzzleStatic", 0x60000000u},
                 {"CPuzzleEdit", 0x40000000u},
                 {"CPuzzleButton", 0x40000000u},
                 {"CPuzzleVolumeSlider", 0x40000000u},
                 {"CPuzzleScroll", 0x40000000u}};
    for (const auto& c : cases) {
        CTypeInfo* type = GetTypeRegistry().FindType(c.name);
        ASSERT_TRUE(type) << c.name;
        const auto* attribute = type->GetCustomAttribute<Engine::Controls::CDefaultStyleAttribute>();
        // A style of 0 and a missing attribute are different things: the four dialogs must answer
        // with an attribute whose value is 0, so the pointer is checked before the value.
        ASSERT_TRUE(attribute) << c.name;
        EXPECT_EQ(attribute->GetStyle(), c.style) << c.name;
        EXPECT_FALSE(type->IsAbstract()) << c.name;
    }
}

// Sends class names through the same builder that makes dialogs from documents. Two spellings must
// give the game's button, and two names the registry does not know must fail with a message.
TEST_F(GameRegistry, TheBuilderMakesAButtonByBareOrClassPrefixedName)
{
    for (const char* name : {"CPuzzleButton", "class CPuzzleButton"}) {
        // The button's id is the 7 that FindChildByID asks for below; the cast then proves the
        // class, since an engine button would give null.
        auto dialog = Build({{"dialog", "CPuzzleDlg", 0, 0, 200, 100, 0, 0}, {"ok", name, 10, 10, 50, 20, 7, 4}});
        auto* button = dynamic_cast<CPuzzleButton*>(dialog->FindChildByID(7));
        ASSERT_TRUE(button) << name;
        // The child bit alone from the game's style, the visible bit from
        // the document's default.
        EXPECT_EQ(button->GetStyle() & 0x48000000u, 0x40000000u) << name;
        dialog->Close();
    }
    // The registry has no type of this name, as the first test shows, and the builder reports that
    // with the text about derivation. The message quotes the name just as the document gave it.
    EXPECT_EQ(EngineTest::ThrownMessage([&] {
                  Build({{"dialog", "CPuzzleDlg", 0, 0, 200, 100, 0, 0},
                         {"ok", "Engine::Controls::CPuzzleButton", 10, 10, 50, 20, 7, 4}});
              }),
              "Class 'Engine::Controls::CPuzzleButton' must be derived from Controls::CBaseControl");
    EXPECT_EQ(EngineTest::ThrownMessage([&] {
                  Build({{"dialog", "CPuzzleList", 0, 0, 200, 100, 0, 0}});
              }),
              "Class 'CPuzzleList' must be derived from Controls::CBaseControl");
}

// Covers single conversions: down to a class the object has, down to one it has not, up without an
// explicit ConvertValue, and the two directions of const.
TEST(GamePointers, ConvertDownByTheObjectsClassAndNeverDropConst)
{
    Engine::ref_ptr<CPuzzleButton> game(new CPuzzleButton);
    Engine::ref_ptr<Engine::Controls::CButton> plain(new Engine::Controls::CButton);

    // The cast to CButton hides the game class from the static type, so the conversion can succeed
    // only by looking at the object itself.
    const CValue down =
        ConvertValue(GetType<CPuzzleButton*>(), CValue(static_cast<Engine::Controls::CButton*>(game.get_raw())));
    EXPECT_EQ(CastValue<CPuzzleButton*>(down), game.get_raw());
    const CValue none = ConvertValue(GetType<CPuzzleButton*>(), CValue(plain.get_raw()));
    // A failed downcast is a value that holds a null pointer, not an empty value. The assertion
    // comes first because the cast below reads what the value holds.
    ASSERT_FALSE(none.IsEmpty());
    EXPECT_EQ(CastValue<CPuzzleButton*>(none), nullptr);
    // Up two steps, through the engine button.
    EXPECT_EQ(CastValue<Engine::Controls::CBaseControl*>(CValue(game.get_raw())), game.get_raw());

    Engine::ref_ptr<CPuzzleDlg> dialog(new CPuzzleDlg);
    const CValue constant(static_cast<const CPuzzleDlg*>(dialog.get_raw()));
    try {
        // Reaching the line after the cast means that const was lost without an exception, so the
        // failure is reported from inside the try block.
        CastValue<CPuzzleDlg*>(constant);
        ADD_FAILURE() << "a const pointer became a non-const one";
    } catch (const Engine::Reflection::CNoConversionException& e) {
        EXPECT_EQ(e.GetCode(), 1);
    }
    // Adding const is allowed, and the address stays the same.
    EXPECT_EQ(CastValue<const CPuzzleDlg*>(CValue(dialog.get_raw())), dialog.get_raw());
}

TEST(GamePointers, ChainThroughTheReflectedBasesBothWays)
{
    // No converter leads from the go message to the engine dialog in one
    // step: the search chains the reflected bases, keeping the address.
    Engine::ref_ptr<Game::CGameGoDlg> go(new Game::CGameGoDlg);
    const CValue up = ConvertValue(GetType<Engine::Controls::CDialog*>(), CValue(go.get_raw()));
    Engine::Controls::CDialog* asDialog = CastValue<Engine::Controls::CDialog*>(up);
    EXPECT_EQ(asDialog, go.get_raw());
    // After the step up the value still reports the object's own class as its pointee, not the
    // CDialog it was converted to.
    EXPECT_EQ(up.GetPointeeType(), GetType<Game::CGameGoDlg>());
    const CValue down = ConvertValue(GetType<Game::CGameGoDlg*>(), CValue(asDialog));
    EXPECT_EQ(CastValue<Game::CGameGoDlg*>(down), go.get_raw());
    // Down to a class the object is not: null, not a failure.
    EXPECT_EQ(CastValue<Game::CGameWinDlg*>(CValue(asDialog)), nullptr);
    // Null pointers stay null, and non-empty, both ways.
    const CValue nullDown =
        ConvertValue(GetType<CPuzzleDlg*>(), CValue(static_cast<Engine::Controls::CDialog*>(nullptr)));
    ASSERT_FALSE(nullDown.IsEmpty());
    EXPECT_EQ(CastValue<CPuzzleDlg*>(nullDown), nullptr);
}

// Goes from name to type to object with no compile-time mention of the class, which is the way the
// builder has to work.
TEST(GamePointers, EveryRegisteredClassIsMadeByNameAsAPointerValue)
{
    for (const Game::SGameClassRow& row : Game::GetGameClassTable()) {
        if (!row.registered)
            continue;
        CTypeInfo* type = GetTypeRegistry().FindType(row.name);
        ASSERT_TRUE(type) << row.name;
        CValue made;
        // The empty argument list fits the single constructor that the first test counts for each
        // registered class.
        type->CreateInstance(made, {});
        EXPECT_EQ(made.GetPointeeType(), type) << row.name;
        // The new object arrives as a bare pointer in the value; the ref_ptr takes a reference, so
        // the object is released at the end of each round.
        Engine::ref_ptr<Engine::Controls::CBaseControl> control(CastValue<Engine::Controls::CBaseControl*>(made));
        EXPECT_TRUE(control) << row.name;
    }
}

// Follows the reference count while boxes are made and dropped. With a count of 1 at the start it
// reads 3 with box and clone, 2 after the box goes and 1 after the clone goes.
TEST(GamePointers, ARefPtrBoxAndItsCloneHoldTwoReferences)
{
    Engine::ref_ptr<CPuzzleDlg> dialog(new CPuzzleDlg);
    // Taken before the value is made: the later total of exactly two more shows that a value made
    // from a plain pointer holds no reference of its own.
    const int before = dialog->GetRefCount();
    const CValue value(dialog.get_raw());
    // MakeRefPtrBox and Clone hand over boxes that the caller must delete, hence the unique_ptr
    // around each.
    std::unique_ptr<CValue::CInstanceBoxBase> box(value.GetBox()->MakeRefPtrBox());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetObject(), dialog.get_raw());
    EXPECT_EQ(box->GetStaticType(), GetType<Engine::ref_ptr<CPuzzleDlg>>());
    std::unique_ptr<CValue::CInstanceBoxBase> clone(box->Clone());
    EXPECT_EQ(dialog->GetRefCount(), before + 2);
    box.reset();
    EXPECT_EQ(dialog->GetRefCount(), before + 1);
    clone.reset();
    EXPECT_EQ(dialog->GetRefCount(), before);

    const CValue constant(static_cast<const CPuzzleDlg*>(dialog.get_raw()));
    // A pointer to const gets no counting box; callers have to expect null here.
    EXPECT_EQ(constant.GetBox()->MakeRefPtrBox(), nullptr);
}
