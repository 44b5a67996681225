// Enumerations registered through CReflector, as the controls register their
// frame-drawing flags: names, value names, the default value and the order.
#include "engine/reflection/Reflector.h"

#include "engine/reflection/CastValue.h"
#include "engine/reflection/Comparator.h"
#include "engine/reflection/ReflectionException.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Engine::Reflection;

namespace EnumTest {

struct CDrawing
{
    enum EFlags
    {
        C_CAPTIONCLOSE = 0,
        C_PUSHED = 0x200,
    };
};

// Numbers above INT32_MAX order as the negative numbers they are in 32 bits.
enum class EWide : uint32_t
{
    Low = 1,
    High = 0xFFFFFFFFu,
};

namespace {

void RegisterEnumerations()
{
    static bool s_done = false;
    if (s_done)
        return;
    s_done = true;
    ReflectEnum<CDrawing::EFlags>("EnumTest::CDrawing::EFlags")
        .AddEnumValue("EnumTest::CDrawing::C_CAPTIONCLOSE", 0)
        .AddEnumValue("EnumTest::CDrawing::C_SECOND_NAME", 0)
        .AddEnumValue("C_PUSHED", 0x200);
    ReflectEnum<EWide>("EnumTest::EWide");
}

} // namespace

class ReflectedEnumerations : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterEnumerations(); }
};

TEST_F(ReflectedEnumerations, NamesAndValueNames)
{
    CTypeInfo* type = GetType<CDrawing::EFlags>();
    EXPECT_EQ(GetTypeRegistry().FindType("EnumTest::CDrawing::EFlags"), type);
    EXPECT_EQ(type->GetNamespace(), "EnumTest::CDrawing");
    EXPECT_EQ(type->GetName(), "EFlags");
    EXPECT_FALSE(type->IsAbstract());
    EXPECT_FALSE(type->HasRefPtr());
    EXPECT_EQ(type->GetPointerType()->GetFullName(), "EnumTest::CDrawing::EFlags *");
    // The text after the last "::"; a number keeps its first name.
    const std::map<int32_t, std::string> expected = {{0, "C_CAPTIONCLOSE"}, {0x200, "C_PUSHED"}};
    EXPECT_EQ(type->GetEnumValues(), expected);
    // No void* converter: an enumeration is not an object.
    EXPECT_THROW(ConvertValue(type->GetPointerType(), CValue(static_cast<void*>(nullptr))), CNoConversionException);
}

TEST_F(ReflectedEnumerations, DefaultValueIsZeroAndNamed)
{
    CTypeInfo* type = GetType<CDrawing::EFlags>();
    CValue made;
    type->CreateInstance(made, {});
    EXPECT_EQ(made.GetType(), type);
    const CDrawing::EFlags value = CastValue<CDrawing::EFlags>(made);
    EXPECT_EQ(value, CDrawing::C_CAPTIONCLOSE);
    ASSERT_EQ(type->GetEnumValues().count(value), 1u);
    EXPECT_EQ(type->GetEnumValues().at(value), "C_CAPTIONCLOSE");
}

TEST_F(ReflectedEnumerations, OrderedAsSigned32BitNumbers)
{
    const CComparator* flags = GetType<CDrawing::EFlags>()->GetComparator();
    const CComparator* wide = GetType<EWide>()->GetComparator();
    ASSERT_NE(flags, nullptr);
    ASSERT_NE(wide, nullptr);
    const CValue zero(CDrawing::C_CAPTIONCLOSE), pushed(CDrawing::C_PUSHED);
    EXPECT_TRUE(flags->Equal(zero, CValue(CDrawing::C_CAPTIONCLOSE)));
    EXPECT_FALSE(flags->Equal(zero, pushed));
    EXPECT_TRUE(flags->LessOrEqual(zero, pushed));
    EXPECT_FALSE(flags->LessOrEqual(pushed, zero));
    const CValue low(EWide::Low), high(EWide::High);
    EXPECT_TRUE(wide->LessOrEqual(high, low));
    EXPECT_FALSE(wide->LessOrEqual(low, high));
    // Another type's value is converted first, and there is no conversion.
    EXPECT_THROW(flags->Equal(zero, CValue(0)), CNoConversionException);
}

} // namespace EnumTest
