/*
 * Checks how CValue owns, copies, casts and replaces its content. The tests build values, read
 * them back through CastValue, and compare box addresses, type pointers or reference counts to
 * tell a shared box from a copied one. Type links come from registration, so tests that rely on
 * them call RegisterTestClasses or RegisterTracked before making their values.
 */
#include "engine/reflection/Value.h"

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <string>

using namespace Engine::Reflection;
using namespace ReflectionTest;
using Engine::CString;

namespace {

// Counts its own destructions, to see who keeps it alive.
class CTracked : public Engine::CReferenced
{
public:
    // The counter stays the caller's and must outlive the object, because the destructor writes
    // through it.
    explicit CTracked(int* destroyed) : m_destroyed(destroyed) {}
    ~CTracked() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

// Links the class type and its ref_ptr type in both directions, so that either can be reached from
// the other. Call it before asking for a ref_ptr value of CTracked.
void RegisterTracked()
{
    // The flag lasts for the whole process, so a repeated test run does not register the type
    // again.
    static bool s_done = false;
    if (s_done)
        return;
    s_done = true;
    CTypeInfo* type = RegisterTestType<CTracked>("Test::CTracked");
    CTypeInfo* refType = GetType<Engine::ref_ptr<CTracked>>();
    refType->SetIsRefPtr(true);
    refType->SetRefPtrLink(type);
    type->SetHasRefPtr(true);
    type->SetRefPtrLink(refType);
}

} // namespace

// Typed constructors never make a pointer value by accident.
static_assert(!std::is_constructible<CValue, const char (&)[4]>::value, "string literal");
// An array would decay to int*, and the value would then hold an address instead of the three
// numbers.
static_assert(!std::is_constructible<CValue, int (&)[3]>::value, "array");
static_assert(!std::is_constructible<CValue, std::nullptr_t>::value, "nullptr");
static_assert(!std::is_constructible<CValue, const Engine::ref_ptr<CAlpha>&>::value, "ref_ptr");
static_assert(std::is_constructible<CValue, const char*>::value, "an explicit char pointer is a value");

TEST(BoxedValue, EmptyValueCopiesAndAssigns)
{
    const CValue empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetPointeeType(), nullptr);
    const CValue copy(empty);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetType(), GetType<void>());

    // Self-assignment through an alias: an assignment that dropped its own box before copying from
    // the source would lose the 42.
    CValue v(42);
    CValue& self = v;
    v = self;
    EXPECT_EQ(CastValue<int>(v), 42);
    EXPECT_EQ(v.GetType(), GetType<int>());
    v = empty;
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(v.GetType(), GetType<void>());

    CValue moved(std::move(copy));
    // A moved-from value is empty and reports void, not the int it held before.
    CValue source(7);
    CValue target(std::move(source));
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_EQ(source.GetType(), GetType<void>());
    EXPECT_EQ(CastValue<int>(target), 7);
}

TEST(BoxedValue, CopiesOwnTheirBoxes)
{
    CValue a(5);
    CValue b(a);
    EXPECT_NE(a.GetBox(), b.GetBox());
    // The write goes into b's box alone, so a still reads 5 while b reads 6.
    CastValue<int&>(b) = 6;
    EXPECT_EQ(CastValue<int>(a), 5);
    EXPECT_EQ(CastValue<int>(b), 6);
    EXPECT_FALSE(a.GetBox()->IsNull()); // also for zero
    EXPECT_FALSE(CValue(0).GetBox()->IsNull());
    EXPECT_EQ(a.GetObject(), nullptr);
}

TEST(BoxedValue, StringCopySharesTheBufferUntilWritten)
{
    const CValue source(CString("shared text"));
    const CValue copy(source);
    const CString& original = CastValue<const CString&>(source);
    // One reference belongs to source's string and one to copy's; the temporary CString is already
    // gone at this point.
    EXPECT_EQ(original.GetRefCount(), 2);
    EXPECT_EQ(original.GetChars(), CastValue<const CString&>(copy).GetChars());

    // The constness of a CValue does not reach its content: copy is const, yet the cast gives a
    // writable string. The assignment gives copy a text of its own and leaves source alone.
    CastValue<CString&>(copy) = "changed";
    EXPECT_EQ(CastValue<CString>(source), CString("shared text"));
    EXPECT_EQ(CastValue<CString>(copy), CString("changed"));
}

TEST(BoxedValue, ReferenceWritesAreSeenByLaterReads)
{
    CValue v(10);
    const CValue before(v);
    int& ref = CastValue<int&>(v);
    // Both casts return the address of the boxed int itself, which is why a write through ref
    // shows up in later reads of v.
    EXPECT_EQ(&ref, &CastValue<int&>(v));
    EXPECT_EQ(&ref, &CastValue<const int&>(v));
    ref = 11;
    EXPECT_EQ(CastValue<int>(v), 11);
    EXPECT_EQ(CastValue<int>(before), 10);
}

TEST(BoxedValue, ExactHoldersOnly)
{
    const CValue v(3);
    // No numeric conversion takes place: an int 3 is not readable as float, long or unsigned int.
    EXPECT_THROW(CastValue<float>(v), CNoConversionException);
    EXPECT_THROW(CastValue<const long&>(v), CNoConversionException);
    EXPECT_THROW(CastValue<unsigned int>(v), CReflectionException);
    try {
        CastValue<double>(v);
    } catch (const CNoConversionException& e) {
        EXPECT_EQ(e.GetCode(), 1);
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        EXPECT_EQ(std::string(e.what()).rfind("ConvertValue : FAILED : no conversion from ", 0), 0u) << e.what();
    }
    const CValue empty;
    // An empty value has its own exception, also for a pointer target, where it does not turn into
    // a null pointer.
    EXPECT_THROW(CastValue<int>(empty), CEmptyValueException);
    EXPECT_THROW(CastValue<const CAlpha*>(empty), CEmptyValueException);
}

TEST(BoxedValue, PointerValuesReportTheDynamicPointee)
{
    RegisterTestClasses();
    // A null pointer value still knows its declared type, but has no object from which a pointee
    // type could be read.
    const CValue null(static_cast<CBeta*>(nullptr));
    EXPECT_EQ(null.GetType(), GetType<CBeta*>());
    EXPECT_EQ(null.GetPointeeType(), nullptr);
    EXPECT_TRUE(null.GetBox()->IsNull());
    EXPECT_EQ(null.GetObject(), nullptr);
    EXPECT_EQ(CastValue<CBeta*>(null), nullptr);

    CDelta delta;
    const CValue v(static_cast<CBeta*>(&delta));
    EXPECT_EQ(v.GetType(), GetType<CBeta*>());
    // The declared type stays CBeta*, while the pointee type follows the real object, here a
    // CDelta.
    EXPECT_EQ(v.GetPointeeType(), GetType<CDelta>());
    EXPECT_EQ(v.GetObject(), static_cast<CBeta*>(&delta));
    EXPECT_FALSE(v.GetBox()->IsNull());
    EXPECT_EQ(CValue(static_cast<const CBeta*>(&delta)).GetPointeeType(), GetType<CDelta>());

    CStranger stranger;
    const CValue s(static_cast<CAlpha*>(&stranger));
    EXPECT_EQ(s.GetPointeeType(), GetTypeRegistry().GetType(typeid(CStranger)));
    int number = 4;
    EXPECT_EQ(CValue(&number).GetPointeeType(), GetType<int>());

    // The pointer itself is boxed: a reference view writes the stored pointer.
    CValue p(static_cast<CBeta*>(nullptr));
    CastValue<CBeta*&>(p) = &delta;
    EXPECT_EQ(CastValue<CBeta* const&>(p), &delta);
}

TEST(BoxedValue, RefPtrBoxKeepsAFreshObjectAlive)
{
    RegisterTracked();
    int destroyed = 0;
    CTracked* object = new CTracked(&destroyed);
    {
        const CValue pointer(object);
        CValue held = pointer.MakeRefPtrValue();
        ASSERT_FALSE(held.IsEmpty());
        EXPECT_EQ(held.GetType(), GetType<Engine::ref_ptr<CTracked>>());
        EXPECT_EQ(held.GetObject(), object);
        // The single reference is held's: the plain pointer value adds none. Copying held then
        // raises the count to 2.
        EXPECT_EQ(object->GetRefCount(), 1);
        EXPECT_FALSE(held.GetBox()->IsNull());
        const CValue copy(held);
        EXPECT_EQ(object->GetRefCount(), 2);
        EXPECT_EQ(CastValue<Engine::ref_ptr<CTracked>>(copy).get_raw(), object);
        // Const pointers and classes without a ref_ptr type give nothing.
        EXPECT_TRUE(CValue(static_cast<const CTracked*>(object)).MakeRefPtrValue().IsEmpty());
        CAlpha alpha;
        EXPECT_TRUE(CValue(&alpha).MakeRefPtrValue().IsEmpty());
        EXPECT_TRUE(CValue(3).MakeRefPtrValue().IsEmpty());
        EXPECT_EQ(destroyed, 0);
    }
    // Leaving the block destroys copy and held, and the last release deletes the object, so it
    // must not be used from here on.
    EXPECT_EQ(destroyed, 1);
}

TEST(BoxedValue, AssignReusesABoxOfTheSameKind)
{
    RegisterTestClasses();
    CValue value(1.5f);
    const CValue::CInstanceBoxBase* box = value.GetBox();
    // This reference points into the box, so reading 2.5 through it shows that Assign wrote in
    // place.
    const float& seen = CastValue<const float&>(value);
    value.Assign(2.5f);
    EXPECT_EQ(value.GetBox(), box);
    EXPECT_EQ(seen, 2.5f);
    EXPECT_EQ(value.GetType(), GetType<float>());
    // Another kind replaces the box and the type words.
    CDelta delta;
    value.Assign(&delta);
    EXPECT_EQ(value.GetType(), GetType<CDelta*>());
    EXPECT_EQ(value.GetPointeeType(), GetType<CDelta>());
    // The kind is unchanged, but the pointee type must still be refreshed: it goes from CDelta to
    // null.
    value.Assign(static_cast<CDelta*>(nullptr));
    EXPECT_EQ(value.GetPointeeType(), nullptr);
    CValue empty;
    empty.Assign(3);
    EXPECT_EQ(CastValue<int>(empty), 3);
}
