// The default style of a control class as the controls builder finds it:
// on the class, else on the nearest base that carries one.
#include "engine/controls/DefaultStyleAttribute.h"

#include "engine/reflection/Reflector.h"

#include <gtest/gtest.h>

namespace {

using namespace Engine::Reflection;
using Engine::Controls::CDefaultStyleAttribute;

struct SBase
{};
struct SDialog : SBase
{};
struct SButton : SBase
{};
struct SGameDialog : SDialog
{};
struct SGameButton : SButton
{};
struct SPlain : SBase
{};

TEST(DefaultStyleAttribute, FoundOnTheClassOrItsNearestBase)
{
    Reflect<SBase>("StyleTest::SBase");
    Reflect<SDialog>("StyleTest::SDialog").Attribute(new CDefaultStyleAttribute(0)).Base<SBase>();
    Reflect<SButton>("StyleTest::SButton").Attribute(new CDefaultStyleAttribute(0x68000008)).Base<SBase>();
    Reflect<SGameDialog>("StyleTest::SGameDialog").Base<SDialog>();
    Reflect<SGameButton>("StyleTest::SGameButton").Base<SButton>();
    Reflect<SPlain>("StyleTest::SPlain").Base<SBase>();

    struct SCase
    {
        CTypeInfo* type;
        bool found;
        uint32_t style;
    };
    const SCase cases[] = {
        {GetType<SButton>(), true, 0x68000008},
        {GetType<SGameButton>(), true, 0x68000008},
        // A style of 0 is a style: the search stops there.
        {GetType<SGameDialog>(), true, 0},
        {GetType<SPlain>(), false, 0},
    };
    for (const SCase& c : cases) {
        const auto* attribute = c.type->GetCustomAttribute<CDefaultStyleAttribute>();
        ASSERT_EQ(attribute != nullptr, c.found) << c.type->GetFullName();
        if (attribute) {
            EXPECT_EQ(attribute->GetStyle(), c.style) << c.type->GetFullName();
        }
    }
}

} // namespace
