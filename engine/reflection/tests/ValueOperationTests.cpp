// Comparators and calculators of the core registrations, and the dispatch
// through ValuesEqual and SubtractValues.
#include "engine/reflection/ValueOperations.h"

#include "engine/reflection/Calculator.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/Color.h"
#include "engine/reflection/Comparator.h"
#include "engine/reflection/Point.h"
#include "engine/reflection/AXYZ.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Vector2.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using namespace Engine;
using namespace Engine::Reflection;

namespace {

// Runs one operation through the calculator registered for T and checks that the result has the
// type T again, not the int that small integers are promoted to. Refusals reach the caller as
// exceptions from the calculator itself.
template <class T> T Calculate(char op, T a, T b)
{
    const CCalculator* calculator = GetType<T>()->GetCalculator();
    CValue out;
    switch (op) {
    case '+':
        calculator->Add(out, CValue(a), CValue(b));
        break;
    case '-':
        calculator->Subtract(out, CValue(a), CValue(b));
        break;
    case '*':
        calculator->Multiply(out, CValue(a), CValue(b));
        break;
    // Every character other than the three above means division.
    default:
        calculator->Divide(out, CValue(a), CValue(b));
        break;
    }
    EXPECT_EQ(out.GetType(), GetType<T>());
    return CastValue<T>(out);
}

// Both helpers go straight to the comparator of T, without the handling of empty values in
// ValuesEqual.
template <class T> bool Equal(T a, T b)
{
    return GetType<T>()->GetComparator()->Equal(CValue(a), CValue(b));
}

template <class T> bool LessOrEqual(T a, T b)
{
    return GetType<T>()->GetComparator()->LessOrEqual(CValue(a), CValue(b));
}

} // namespace

// Results are reduced modulo the width of the type: 200 + 100 = 300 becomes 300 - 256 = 44, and
// -100 - 100 = -200 becomes 56.
TEST(IntegerArithmetic, WrapsToTheWidthOfTheType)
{
    EXPECT_EQ(Calculate<unsigned char>('+', 200, 100), 44);
    EXPECT_EQ(Calculate<signed char>('+', -100, -100), 56);
    // The product 4294836225 is 65534 * 65536 + 1, which leaves 1. Promoted to a 32-bit int it
    // would overflow, which is undefined, so this case needs unsigned arithmetic.
    EXPECT_EQ(Calculate<unsigned short>('*', 65535, 65535), 1);
    EXPECT_EQ(Calculate<int>('+', INT_MAX, 1), INT_MIN);
    EXPECT_EQ(Calculate<int>('-', INT_MIN, 1), INT_MAX);
    EXPECT_EQ(Calculate<int>('*', INT_MAX, 2), -2);
    EXPECT_EQ(Calculate<long long>('+', LLONG_MAX, 1), LLONG_MIN);
    EXPECT_EQ(Calculate<unsigned int>('-', 0u, 1u), UINT_MAX);
    EXPECT_EQ(Calculate<unsigned long long>('*', 1ull << 63, 2ull), 0ull);
}

// Division has two cases without a usable result: a zero divisor, and the minimum over -1, whose
// quotient is one above the maximum. Both must throw before the division runs, as they are
// undefined in C++ and can stop the process.
TEST(IntegerArithmetic, DivisionTruncatesAndRefusesTraps)
{
    EXPECT_EQ(Calculate<int>('/', -7, 2), -3);
    // Read as signed, the operand would be -2 and the result -1, so this shows that the division
    // is unsigned.
    EXPECT_EQ(Calculate<unsigned int>('/', 0xFFFFFFFEu, 2u), 0x7FFFFFFFu);
    // Promoted to int, the 8-bit minimum over -1 does not trap: it wraps.
    EXPECT_EQ(Calculate<signed char>('/', -128, -1), -128);
    EXPECT_THROW(Calculate<int>('/', 1, 0), CCalculationNotPermittedException);
    EXPECT_THROW(Calculate<unsigned char>('/', 1, 0), CCalculationNotPermittedException);
    EXPECT_THROW(Calculate<int>('/', INT_MIN, -1), CCalculationNotPermittedException);
    EXPECT_THROW(Calculate<long>('/', LONG_MIN, -1), CCalculationNotPermittedException);
    EXPECT_THROW(Calculate<long long>('/', LLONG_MIN, -1), CCalculationNotPermittedException);
}

TEST(FloatArithmetic, OwnPrecisionAndBoolLogic)
{
    EXPECT_EQ(Calculate<float>('+', 0.1f, 0.2f), 0.1f + 0.2f);
    EXPECT_EQ(Calculate<double>('/', 1.0, 4.0), 0.25);
    // Floating-point division by zero gives infinity, where integers throw.
    EXPECT_TRUE(std::isinf(Calculate<double>('/', 1.0, 0.0)));
    EXPECT_EQ(Calculate<long double>('*', 1.5L, 2.0L), 3.0L);
    // For bool, true + true is false, so addition does not saturate. Division by false gives false
    // and does not throw.
    EXPECT_FALSE(Calculate<bool>('+', true, true));
    EXPECT_TRUE(Calculate<bool>('+', true, false));
    EXPECT_FALSE(Calculate<bool>('-', false, false));
    EXPECT_TRUE(Calculate<bool>('*', true, true));
    EXPECT_FALSE(Calculate<bool>('/', true, false));
}

// Points and vectors can be added and subtracted, but multiplying or dividing them is refused.
TEST(ValueArithmetic, GeometryAddsComponentWiseOnly)
{
    EXPECT_EQ(Calculate<Geometry::CPoint>('+', {1, 2}, {10, 20}), Geometry::CPoint(11, 22));
    // Points from data wrap at the 32-bit limits instead of overflowing.
    EXPECT_EQ(Calculate<Geometry::CPoint>('-', {INT32_MIN, 0}, {1, 0}), Geometry::CPoint(INT32_MAX, 0));
    EXPECT_EQ(Calculate<Geometry::CPoint>('+', {0, INT32_MAX}, {0, 1}), Geometry::CPoint(0, INT32_MIN));
    EXPECT_EQ(Calculate<Geometry::CVector2>('-', {1.5f, 2}, {0.5f, 4}), Geometry::CVector2(1, -2));
    EXPECT_EQ(Calculate<Geometry::CAXYZ>('+', {1, 0, 1, 0}, {2, 0, 0, 1}), Geometry::CAXYZ());
    EXPECT_THROW(Calculate<Geometry::CPoint>('*', {1, 2}, {1, 2}), CCalculationNotPermittedException);
    EXPECT_THROW(Calculate<Geometry::CVector2>('/', {1, 2}, {1, 2}), CCalculationNotPermittedException);
    EXPECT_THROW(Calculate<std::string>('-', "a", "b"), CCalculationNotPermittedException);
    // Strings have a calculator that refuses; for CString not even + joins two texts.
    EXPECT_THROW(Calculate<CString>('+', "a", "b"), CCalculationNotPermittedException);
}

// CColor has two entries with different calculators. The one found by native type refuses to add,
// and the one found by name works on each component and clamps the result to the range 0 to 1.
TEST(ValueArithmetic, ColourByTypeHasNoneByNameAddsClamped)
{
    EXPECT_THROW(Calculate<CColor>('+', CColor(), CColor()), CCalculationNotPermittedException);
    CTypeInfo* byName = GetTypeRegistry().FindType("Engine::CColor");
    ASSERT_NE(byName, nullptr);
    CValue out;
    // The third component shows the upper clamp: 1 + 1 = 2 becomes 1.
    byName->GetCalculator()->Add(out, CValue(CColor(0.5f, 0.25f, 1, 0)), CValue(CColor(0.25f, 0.5f, 1, 0)));
    EXPECT_EQ(CastValue<CColor>(out), CColor(0.75f, 0.75f, 1, 0));
    // The second component shows the lower clamp: 0 - 1 = -1 becomes 0.
    byName->GetCalculator()->Subtract(out, CValue(CColor(0.5f, 0, 0, 1)), CValue(CColor(0.25f, 1, 0, 0)));
    EXPECT_EQ(CastValue<CColor>(out), CColor(0.25f, 0, 0, 1));
}

// Types with a total order answer both questions. The empty CString comes before every other text
// and differs from "x".
TEST(Comparison, TotalOrders)
{
    EXPECT_TRUE(Equal(3, 3));
    EXPECT_FALSE(Equal(3, 4));
    EXPECT_TRUE(LessOrEqual(3, 4));
    EXPECT_FALSE(LessOrEqual(4, 3));
    EXPECT_TRUE(LessOrEqual<unsigned char>(200, 255));
    EXPECT_TRUE(Equal<std::string>("ab", "ab"));
    EXPECT_TRUE(LessOrEqual<std::string>("ab", "b"));
    EXPECT_TRUE(Equal(CString("x"), CString("x")));
    EXPECT_FALSE(Equal(CString("x"), CString()));
    EXPECT_TRUE(LessOrEqual(CString(), CString("x")));
    EXPECT_FALSE(LessOrEqual(CString("x"), CString()));
    // Pointers compare by address, never by the objects.
    int values[2] = {7, 7};
    const int* first = &values[0];
    // Both elements hold 7, so only their addresses can tell them apart. Taking them from one
    // array fixes which address is lower.
    const int* second = &values[1];
    EXPECT_FALSE(Equal(first, second));
    EXPECT_TRUE(Equal(first, first));
    EXPECT_TRUE(LessOrEqual(first, second));
    EXPECT_FALSE(LessOrEqual(second, first));
}

// The comparison must be a real <=. Written as !(b < a), it would turn true for NaN, because every
// ordered comparison with NaN is false.
TEST(Comparison, NaNComparesFalse)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Equal(nan, nan));
    EXPECT_FALSE(Equal(nan, 1.0f));
    EXPECT_FALSE(LessOrEqual(nan, 1.0f));
    EXPECT_FALSE(LessOrEqual(1.0f, nan));
    EXPECT_FALSE(Equal<double>(std::nan(""), 0.0));
    EXPECT_TRUE(Equal(0.0f, -0.0f));
}

// These types have a comparator, but its LessOrEqual throws. That is a different exception from
// the one ValuesEqual throws for a type with no comparator at all.
TEST(Comparison, PartialOrdersHaveEqualityOnly)
{
    EXPECT_TRUE(Equal(CColor(1, 0.5f, 0, 1), CColor(1, 0.5f, 0, 1)));
    // Only the fourth component differs, so equality has to look at all four.
    EXPECT_FALSE(Equal(CColor(1, 0.5f, 0, 1), CColor(1, 0.5f, 0, 0.5f)));
    EXPECT_THROW(LessOrEqual(CColor(), CColor()), CComparisonOperatorNotSupportedException);
    EXPECT_TRUE(Equal(Geometry::CPoint(1, 2), Geometry::CPoint(1, 2)));
    EXPECT_THROW(LessOrEqual(Geometry::CPoint(), Geometry::CPoint()), CComparisonOperatorNotSupportedException);
}

// Two empty values are equal, and an empty one differs from any int in either order without an
// exception. Otherwise a comparator decides, and operands of different types can throw instead of
// comparing as unequal.
TEST(ValuesEqual, EmptyValuesAndConversionOfTheOtherOperand)
{
    EXPECT_TRUE(ValuesEqual(CValue(), CValue()));
    EXPECT_FALSE(ValuesEqual(CValue(), CValue(1)));
    EXPECT_FALSE(ValuesEqual(CValue(1), CValue()));
    EXPECT_TRUE(ValuesEqual(CValue(3), CValue(3)));
    EXPECT_FALSE(ValuesEqual(CValue(3), CValue(4)));
    // int's comparator wants an int: a float is not converted.
    EXPECT_THROW(ValuesEqual(CValue(3), CValue(3.0f)), CNoConversionException);
    // A local type that nobody registers, so its entry has no comparator.
    struct SUncomparable
    {};
    EXPECT_THROW(ValuesEqual(CValue(SUncomparable{}), CValue(SUncomparable{})), CComparisonNotPermittedException);
}

// The result takes the type of the operands, so 1 - 2 in uint8_t wraps to 255 instead of becoming
// the int -1.
TEST(SubtractValues, UsesEitherOperandsCalculator)
{
    CValue out;
    SubtractValues(out, CValue(10), CValue(4));
    EXPECT_EQ(CastValue<int>(out), 6);
    SubtractValues(out, CValue(uint8_t(1)), CValue(uint8_t(2)));
    EXPECT_EQ(CastValue<uint8_t>(out), 255);
    // Mixed operands are not brought to a common type: int and double throw, even though each has
    // a calculator.
    EXPECT_THROW(SubtractValues(out, CValue(10), CValue(4.0)), CNoConversionException);
    // An empty operand is refused with its own exception, although the other operand is an int
    // that could supply a calculator.
    EXPECT_THROW(SubtractValues(out, CValue(), CValue(4)), CEmptyValueException);
    struct SNoCalculator
    {};
    EXPECT_THROW(SubtractValues(out, CValue(SNoCalculator{}), CValue(SNoCalculator{})),
                 CCalculationNotPermittedException);
}
