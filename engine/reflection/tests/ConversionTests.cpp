/*
 * Exercises ConvertValue, TryConvertValue and CastValue, mostly on pointers into small class
 * hierarchies: copies, upcasts, checked downcasts, cross-casts and const. Three outcomes are kept
 * apart: an empty input throws, a missing path gives an empty value from TryConvertValue but
 * CNoConversionException from ConvertValue, and a path whose runtime check fails gives a non-empty
 * value holding a null pointer. The later tests cover state that outlives one call, namely
 * conversions kept inside a value and chains that must follow later registrations.
 */
#include "engine/reflection/Conversion.h"

#include "engine/reflection/BaseConverters.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/Converter.h"
#include "engine/reflection/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace Engine::Reflection;
using namespace ReflectionTest;

class ValueConversion : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestClasses(); }
};

TEST_F(ValueConversion, SameTypeGivesAnIndependentCopy)
{
    const CValue v(12);
    CValue copy = ConvertValue(GetType<int>(), v);
    EXPECT_EQ(copy.GetType(), GetType<int>());
    EXPECT_NE(copy.GetBox(), v.GetBox());
    // Writes through the reference view into the copy's own box; a shared box would make v read 13
    // as well.
    CastValue<int&>(copy) = 13;
    EXPECT_EQ(CastValue<int>(v), 12);
}

TEST_F(ValueConversion, EmptyInputAndMissingPaths)
{
    // Even the Try form throws for an empty input; its empty result is reserved for a missing
    // path.
    EXPECT_THROW(TryConvertValue(GetType<int>(), CValue()), CEmptyValueException);
    EXPECT_THROW(ConvertValue(GetType<CAlpha*>(), CValue()), CEmptyValueException);
    // No numeric conversions are registered.
    EXPECT_TRUE(TryConvertValue(GetType<float>(), CValue(1)).IsEmpty());
    EXPECT_THROW(ConvertValue(GetType<float>(), CValue(1)), CNoConversionException);
    // Types without a connection.
    int number = 0;
    EXPECT_TRUE(TryConvertValue(GetType<CAlpha*>(), CValue(&number)).IsEmpty());
    // Two bases of one class connect through it: a cross-cast that checks
    // the object and gives a null pointer for a plain CLeft.
    CLeft left;
    const CValue cross = TryConvertValue(GetType<CAlpha*>(), CValue(&left));
    ASSERT_FALSE(cross.IsEmpty());
    EXPECT_EQ(CastValue<CAlpha*>(cross), nullptr);
}

TEST_F(ValueConversion, UpcastsReachEveryAncestor)
{
    CDelta delta;
    const CValue v(&delta);
    const CValue beta = ConvertValue(GetType<CBeta*>(), v);
    EXPECT_EQ(beta.GetType(), GetType<CBeta*>());
    EXPECT_EQ(CastValue<CBeta*>(beta), &delta);
    const CValue alpha = ConvertValue(GetType<CAlpha*>(), v); // through CBeta*
    EXPECT_EQ(alpha.GetType(), GetType<CAlpha*>());
    // The static type is now CAlpha*, but the pointee type comes from typeid of the object, so it
    // still names CDelta.
    EXPECT_EQ(alpha.GetPointeeType(), GetType<CDelta>());
    EXPECT_EQ(CastValue<CAlpha*>(v), static_cast<CAlpha*>(&delta));
    // Adding const on the way.
    EXPECT_EQ(CastValue<const CAlpha*>(v), static_cast<const CAlpha*>(&delta));
    EXPECT_EQ(CastValue<const CBeta*>(CValue(static_cast<const CDelta*>(&delta))), &delta);
}

TEST_F(ValueConversion, DowncastsCheckTheDynamicClass)
{
    CDelta delta;
    const CValue fromAlpha(static_cast<CAlpha*>(&delta));
    const CValue d = ConvertValue(GetType<CDelta*>(), fromAlpha);
    EXPECT_EQ(d.GetType(), GetType<CDelta*>());
    EXPECT_EQ(CastValue<CDelta*>(d), &delta);

    COther other;
    const CValue wrong = TryConvertValue(GetType<CDelta*>(), CValue(static_cast<CAlpha*>(&other)));
    ASSERT_FALSE(wrong.IsEmpty()); // a null pointer of the target type, not "no conversion"
    EXPECT_EQ(wrong.GetType(), GetType<CDelta*>());
    EXPECT_EQ(CastValue<CDelta*>(wrong), nullptr);
    EXPECT_EQ(wrong.GetPointeeType(), nullptr);
}

TEST_F(ValueConversion, ARepeatedConversionFollowsEachObjectsOwnClass)
{
    // One chain, objects of changing classes: every result is the one a
    // fresh checked cast gives, whatever ran through the chain before.
    CDelta first, second;
    COther other;
    CBeta beta;
    CMulti multi;
    CLeft left;
    struct SCase
    {
        CTypeInfo* target;
        CValue value;
        // Address of the target class's subobject, which is what GetObject returns; for CAlpha
        // inside multi it differs from &multi, so the cast to CAlpha* must come before the change
        // to void*.
        void* expected;
    };
    // Hits, misses and a null pointer alternate on the CAlpha* to CDelta* chain, and first returns
    // after them, so an answer remembered from an earlier object would show up as a wrong address.
    const SCase cases[] = {
        {GetType<CDelta*>(), CValue(static_cast<CAlpha*>(&first)), &first},
        {GetType<CDelta*>(), CValue(static_cast<CAlpha*>(&other)), nullptr},
        {GetType<CDelta*>(), CValue(static_cast<CAlpha*>(&second)), &second},
        {GetType<CDelta*>(), CValue(static_cast<CAlpha*>(&beta)), nullptr},
        {GetType<CDelta*>(), CValue(static_cast<CAlpha*>(nullptr)), nullptr},
        {GetType<CDelta*>(), CValue(static_cast<CAlpha*>(&first)), &first},
        {GetType<CAlpha*>(), CValue(static_cast<CLeft*>(&multi)), static_cast<CAlpha*>(&multi)},
        {GetType<CAlpha*>(), CValue(&left), nullptr},
        {GetType<CAlpha*>(), CValue(static_cast<CLeft*>(&multi)), static_cast<CAlpha*>(&multi)},
        {GetType<CMulti*>(), CValue(static_cast<CAlpha*>(&multi)), &multi},
        {GetType<CMulti*>(), CValue(static_cast<CAlpha*>(&first)), nullptr},
    };
    // The second round repeats each case when its chain has already been used, also by objects of
    // other classes.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const CValue result = ConvertValue(cases[i].target, cases[i].value);
            EXPECT_EQ(result.GetType(), cases[i].target) << i;
            EXPECT_EQ(result.GetObject(), cases[i].expected) << "case " << i << ", round " << round;
        }
    }
}

TEST_F(ValueConversion, ConstnessIsNeverRemoved)
{
    CDelta delta;
    const CValue constDelta(static_cast<const CDelta*>(&delta));
    EXPECT_TRUE(TryConvertValue(GetType<CDelta*>(), constDelta).IsEmpty());
    EXPECT_THROW(ConvertValue(GetType<CDelta*>(), constDelta), CNoConversionException);
    // Even where a path through the const-pointer converters would exist.
    EXPECT_TRUE(TryConvertValue(GetType<CBeta*>(), constDelta).IsEmpty());
    EXPECT_THROW(CastValue<CDelta*>(constDelta), CNoConversionException);
    EXPECT_EQ(CastValue<const CBeta*>(constDelta), &delta);
}

TEST_F(ValueConversion, MultipleInheritanceAdjustsThePointer)
{
    CMulti multi;
    const CValue v(&multi);
    CAlpha* alpha = CastValue<CAlpha*>(v);
    EXPECT_EQ(alpha, static_cast<CAlpha*>(&multi));
    // CAlpha does not sit at the start of CMulti, so a conversion that merely relabelled the
    // address would fail the check above.
    EXPECT_NE(static_cast<void*>(alpha), static_cast<void*>(&multi));
    EXPECT_EQ(CastValue<CLeft*>(v), static_cast<CLeft*>(&multi));
    // And back from the second base.
    EXPECT_EQ(CastValue<CMulti*>(CValue(alpha)), &multi);
}

TEST_F(ValueConversion, ReferencesThroughAConversionStayValid)
{
    CDelta delta;
    CValue v(&delta);
    // The reference binds to a CAlpha* stored in a converted value that v keeps, not to a
    // temporary, so it must not be read once v has been assigned.
    CAlpha* const& first = CastValue<CAlpha* const&>(v);
    // Further conversions of the same value do not disturb the first.
    const CBeta* const& second = CastValue<const CBeta* const&>(v);
    // A new box could take over the memory of a kept one had that been released, which would
    // change what first or second reads.
    CValue unrelated(1);
    EXPECT_EQ(first, static_cast<CAlpha*>(&delta));
    EXPECT_EQ(second, &delta);
    // Reading the same type again reuses the kept conversion.
    EXPECT_EQ(&CastValue<CAlpha* const&>(v), &first);
    v = CValue(2); // assignment ends them
    EXPECT_EQ(CastValue<int>(v), 2);
}

TEST_F(ValueConversion, OlderEntryOfTheSameNativeTypeKeepsItsType)
{
    struct CTwice
    {};
    CTypeInfo* first = RegisterTestType<CTwice>("Test::CTwiceConverted");
    const CValue old{CTwice()};
    CTypeInfo* second = GetTypeRegistry().RegisterType(typeid(CTwice), true);
    ASSERT_NE(first, second);
    const CValue converted = ConvertValue(second, old);
    // Both entries stand for one native type, so the result is a plain copy: a new box, with the
    // type of the source rather than the requested one.
    EXPECT_EQ(converted.GetType(), first);
    EXPECT_NE(converted.GetBox(), old.GetBox());
}

namespace {
struct CLateBase
{
    // The virtual destructor makes the class polymorphic, which a checked downcast needs.
    virtual ~CLateBase() = default;
};
struct CLateDerived : CLateBase
{};

// Answers every downcast with a fixed object, to tell which converter ran.
class CFixedAnswer final : public CConverter
{
public:
    explicit CFixedAnswer(CLateDerived* answer) : m_answer(answer) {}
    CValue& Convert(CValue& out, const CValue&) const override
    {
        out = CValue(m_answer);
        return out;
    }

private:
    CLateDerived* m_answer;
};
} // namespace

TEST_F(ValueConversion, KeptChainsFollowConvertersRegisteredLater)
{
    RegisterTestType<CLateBase>("Test::CLateBase");
    RegisterTestType<CLateDerived>("Test::CLateDerived");
    CLateDerived derived;
    const CValue base(static_cast<CLateBase*>(&derived));
    // Asks before any converter exists, so that a remembered failure would be caught by the next
    // check.
    EXPECT_TRUE(TryConvertValue(GetType<CLateDerived*>(), base).IsEmpty());
    AddBaseWithConverters<CLateDerived, CLateBase>();
    EXPECT_EQ(CastValue<CLateDerived*>(ConvertValue(GetType<CLateDerived*>(), base)), &derived);
    CLateDerived other;
    // The pair already has a converter, so the result &other shows that the newer one takes over
    // even in a chain that has been used.
    GetTypeRegistry().RegisterConverter(GetType<CLateBase*>(), GetType<CLateDerived*>(), new CFixedAnswer(&other));
    EXPECT_EQ(CastValue<CLateDerived*>(ConvertValue(GetType<CLateDerived*>(), base)), &other);
}
