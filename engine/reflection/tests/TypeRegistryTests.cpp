/*
 * Exercises the type registry through its two lookups, by native type and by registered name,
 * which can lead to different entries for one type. A type gets an empty entry when it is first
 * asked for, and registration then fills in its name, pointer forms and name-map entry. The
 * registry is shared by the whole process, so the tests use types of their own or the common
 * hierarchy, and what one test registers stays there for the next.
 */
#include "engine/reflection/TypeRegistry.h"

#include "engine/reflection/PropertyInfo.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeNames.h"
#include "engine/reflection/Value.h"
#include "engine/reflection/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Engine::Reflection;
using namespace ReflectionTest;

namespace {

// Must stay without a registered name, since the tests expect its entry to be empty and not found
// by name.
struct CNeverRegistered
{};
// CTwinA and CTwinB are distinct native types that compete for one registered name.
struct CTwinA
{};
struct CTwinB
{};
// Kept apart from the shared hierarchy because its test replaces the current entry, which would
// disturb other tests.
struct CReRegistered
{
    int value = 0;
};
struct CNamedTwice
{};

struct CStaticallyRegistered
{};

// Registered from a static initialiser, as every class registration is: the
// registry comes into being on this first use, whatever runs first.
const bool s_staticRegistration = (RegisterTestType<CStaticallyRegistered>("Test::CStaticallyRegistered"), true);

// A property with just a name and an owner, enough for the tests that count or list properties. It
// reports no parents.
class CTestProperty : public CPropertyInfo
{
public:
    CTestProperty(const std::string& name, CTypeInfo* owner) : CPropertyInfo(name, owner, nullptr, nullptr, nullptr) {}
    void GetParents(std::vector<const CCustomAttributeProvider*>&) const override {}
};

} // namespace

// Separators inside angle brackets do not count, at whatever nesting depth. In "Engine::CMap<A::B,
// C::D>" the last one outside is the one after Engine, while "CList<Engine::CString>" has none and
// so gets an empty namespace.
TEST(TypeNames, SplitAtTheLastSeparatorOutsideAngleBrackets)
{
    struct SCase
    {
        const char* full;
        const char* nameSpace;
        const char* name;
    };
    const SCase cases[] = {
        {"Engine::Geometry::CPoint", "Engine::Geometry", "CPoint"},
        {"std::string", "std", "string"},
        {"long long int", "", "long long int"},
        {"CList<Engine::CString>", "", "CList<Engine::CString>"},
        {"Engine::CMap<A::B, C::D>", "Engine", "CMap<A::B, C::D>"},
        {"Engine::CList<X<Y::Z>>::CNode", "Engine::CList<X<Y::Z>>", "CNode"},
        {"", "", ""},
    };
    for (const SCase& c : cases) {
        // Stale contents show that both outputs are written even when a part is empty.
        std::string name = "stale", nameSpace = "stale";
        SplitQualifiedTypeName(c.full, name, nameSpace);
        EXPECT_EQ(nameSpace, c.nameSpace) << c.full;
        EXPECT_EQ(name, c.name) << c.full;
    }
    EXPECT_EQ(ReplaceCommaMarkers("CMap<int COMMA Engine::CString COMMA bool>"), "CMap<int, Engine::CString, bool>");
    // The marker is replaced together with the blanks around it; a bare word without them stays.
    EXPECT_EQ(ReplaceCommaMarkers("COMMA"), "COMMA");
}

// The first name sets the namespace and name of the entry. A later one leaves both alone and is
// added to the aliases, with its comma markers replaced too.
TEST(TypeRegistry, FirstRegistrationNameSplitsLaterOnesBecomeAliases)
{
    CTypeInfo* type = GetType<CNamedTwice>();
    type->ApplyRegistrationName("Test::CPair<Engine::CA COMMA Engine::CB>");
    type->ApplyRegistrationName("Test::CPairAlias<A COMMA B>");
    EXPECT_EQ(type->GetNamespace(), "Test");
    EXPECT_EQ(type->GetName(), "CPair<Engine::CA, Engine::CB>");
    EXPECT_EQ(type->GetFullName(), "Test::CPair<Engine::CA, Engine::CB>");
    ASSERT_EQ(type->GetAliases().size(), 1u);
    EXPECT_EQ(type->GetAliases()[0], "Test::CPairAlias<A, B>");
}

// The registration ran during static initialisation, so both lookups must already agree on one
// finished entry.
TEST(TypeRegistry, RegistrationBeforeMainIsFound)
{
    ASSERT_TRUE(s_staticRegistration);
    CTypeInfo* type = GetTypeRegistry().FindType("Test::CStaticallyRegistered");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, GetType<CStaticallyRegistered>());
    EXPECT_TRUE(type->IsComplete());
}

// Asking for an unregistered type does not fail: it creates an entry with an empty name and no
// operations, and asking again returns the same one. Callers must therefore check for null
// operations rather than for a null type.
TEST(TypeRegistry, UnknownTypesGetAnEmptyEntry)
{
    CTypeInfo* type = GetTypeRegistry().GetType(typeid(CNeverRegistered));
    EXPECT_EQ(type, GetType<CNeverRegistered>());
    EXPECT_EQ(type->GetFullName(), "");
    EXPECT_EQ(type->GetComparator(), nullptr);
    EXPECT_EQ(type->GetCalculator(), nullptr);
    EXPECT_EQ(type->FindFormatter(), nullptr);
    EXPECT_TRUE(type->GetConstructors().empty());
    EXPECT_FALSE(type->IsComplete());
    // FindType creates nothing, so an unknown name gives null.
    EXPECT_EQ(GetTypeRegistry().FindType("CNeverRegistered"), nullptr);
}

// An empty CValue has the type void, not a null type.
TEST(TypeRegistry, VoidAndVoidPointer)
{
    CTypeInfo* voidType = GetTypeRegistry().GetVoidType();
    EXPECT_EQ(voidType, GetType<void>());
    EXPECT_EQ(voidType->GetFullName(), "");
    EXPECT_EQ(voidType->GetPointerType(), GetType<void*>());
    // A pointer name is the pointee's name followed by " *", and the name of void is empty.
    EXPECT_EQ(GetType<void*>()->GetFullName(), " *");
    EXPECT_EQ(GetType<void*>()->GetPointeeType(), voidType);
    EXPECT_EQ(CValue().GetType(), voidType);
}

// Pointer entries report their own full name, including const, and not that of the pointee.
TEST(TypeRegistry, MissingFormatterAndParserNameTheType)
{
    RegisterTestClasses();
    try {
        GetType<CAlpha>()->GetFormatter();
        FAIL() << "no formatter expected";
    } catch (const CReflectionException& e) {
        EXPECT_STREQ(e.what(), "Can't find formatter for type 'ReflectionTest::CAlpha'");
    }
    try {
        GetType<const CAlpha*>()->GetParser();
        FAIL() << "no parser expected";
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.what(), "Can't find parser for type 'const ReflectionTest::CAlpha *'");
    }
}

// A name belongs to the first native type that claims it. The refused second claim must leave the
// name map pointing at CTwinA.
TEST(TypeRegistry, DuplicateNamesForTwoNativeTypesAreRefused)
{
    RegisterTestType<CTwinA>("Test::CTwin");
    // The same native type again under the same name is silent.
    EXPECT_NO_THROW(GetTypeRegistry().RegisterTypeName(GetType<CTwinA>()));
    try {
        RegisterTestType<CTwinB>("Test::CTwin");
        FAIL() << "duplicate expected";
    } catch (const CReflectionException& e) {
        EXPECT_STREQ(e.what(), "Duplicate type name found 'Test::CTwin'");
    }
    EXPECT_EQ(GetTypeRegistry().FindType("Test::CTwin"), GetType<CTwinA>());
}

// Pointer entries are reached by native type or from their pointee, since the name map does not
// hold them. It also wants the full name: "CAlpha" without its namespace finds nothing.
TEST(TypeRegistry, PointerFormsAreNamedButNotFoundByName)
{
    RegisterTestClasses();
    CTypeInfo* type = GetType<CAlpha>();
    EXPECT_EQ(GetTypeRegistry().FindType("ReflectionTest::CAlpha"), type);
    EXPECT_EQ(type->GetPointerType(), GetType<CAlpha*>());
    EXPECT_EQ(type->GetConstPointerType(), GetType<const CAlpha*>());
    EXPECT_EQ(GetType<CAlpha*>()->GetFullName(), "ReflectionTest::CAlpha *");
    EXPECT_EQ(GetType<const CAlpha*>()->GetFullName(), "const ReflectionTest::CAlpha *");
    EXPECT_EQ(GetType<const CAlpha*>()->GetPointeeType(), type);
    EXPECT_TRUE(GetType<const CAlpha*>()->IsConst());
    EXPECT_FALSE(GetType<CAlpha*>()->IsConst());
    EXPECT_EQ(GetTypeRegistry().FindType("ReflectionTest::CAlpha *"), nullptr);
    EXPECT_EQ(GetTypeRegistry().FindType("CAlpha"), nullptr);
}

// Registering a finished type again does not reset its entry but puts a new one in its place for
// lookups by native type. The first entry keeps its properties and its place in the name map, so
// pointers and values that refer to it stay usable.
TEST(TypeRegistry, SecondRegistrationStartsFromAFreshEntry)
{
    CTypeInfo* first = RegisterTestType<CReRegistered>("Test::CReRegistered");
    first->AddProperty(new CTestProperty("Old", first));
    // Created before the second registration, to show that a value keeps the entry that was
    // current when it was made.
    const CValue before(CReRegistered{});
    EXPECT_EQ(before.GetType(), first);

    CTypeInfo* second = GetTypeRegistry().RegisterType(typeid(CReRegistered), true);
    ASSERT_NE(second, first);
    second->ApplyRegistrationName("Test::CReRegistered");
    GetTypeRegistry().RegisterPointerForms(second, typeid(CReRegistered*), typeid(const CReRegistered*));
    GetTypeRegistry().RegisterTypeName(second);

    EXPECT_EQ(second->GetFullName(), "Test::CReRegistered");
    // The new entry already carries the name of the old one, so applying the same name again lands
    // among the aliases.
    ASSERT_EQ(second->GetAliases().size(), 1u);
    EXPECT_EQ(second->GetAliases()[0], "Test::CReRegistered");
    EXPECT_TRUE(second->GetProperties().empty());
    // By name the first entry, by native type the second; the old one lives on.
    EXPECT_EQ(GetTypeRegistry().FindType("Test::CReRegistered"), first);
    EXPECT_EQ(GetType<CReRegistered>(), second);
    EXPECT_EQ(first->GetProperties().size(), 1u);
    // A value made now takes the current entry, while the earlier one still refers to the first.
    EXPECT_EQ(CValue(CReRegistered{}).GetType(), second);
    EXPECT_EQ(before.GetType(), first);
    // A forced new entry leaves the old one readable for those pointing at it.
    CTypeInfo* third = GetTypeRegistry().CreateType(typeid(CReRegistered));
    EXPECT_NE(third, second);
    EXPECT_EQ(GetType<CReRegistered>(), third);
    EXPECT_EQ(second->GetFullName(), "Test::CReRegistered");
    // An unfinished entry is filled in, not replaced.
    EXPECT_EQ(GetTypeRegistry().RegisterType(typeid(CNeverRegistered), true), GetType<CNeverRegistered>());
}

TEST(TypeRegistry, BasesAndInheritedProperties)
{
    RegisterTestClasses();
    EXPECT_TRUE(GetType<CDelta>()->IsDerivedFrom(GetType<CAlpha>()));
    EXPECT_TRUE(GetType<CDelta>()->IsDerivedFrom(GetType<CBeta>()));
    // Derivation is strict: a type is not derived from itself. It is also transitive, as CDelta
    // reaches CAlpha through CBeta.
    EXPECT_FALSE(GetType<CDelta>()->IsDerivedFrom(GetType<CDelta>()));
    EXPECT_FALSE(GetType<CAlpha>()->IsDerivedFrom(GetType<CDelta>()));
    EXPECT_TRUE(GetType<CMulti>()->IsDerivedFrom(GetType<CAlpha>()));
    // Registered before its base, CDelta still has the filled-in base entry.
    ASSERT_EQ(GetType<CDelta>()->GetBases().size(), 1u);
    EXPECT_EQ(GetType<CDelta>()->GetBases()[0]->GetFullName(), "ReflectionTest::CBeta");

    std::vector<const CCustomAttributeProvider*> parents;
    GetType<CMulti>()->GetParents(parents);
    // The parents of a type are its direct bases, in the order they were added.
    EXPECT_EQ(parents, (std::vector<const CCustomAttributeProvider*>{GetType<CLeft>(), GetType<CAlpha>()}));
}

// The properties of the bases come first, then the type's own, each group in the order added.
TEST(TypeRegistry, AllPropertiesListBasesFirst)
{
    struct CBase
    {};
    struct CDerived
    {};
    CTypeInfo* base = GetType<CBase>();
    CTypeInfo* derived = GetType<CDerived>();
    // The two structs are unrelated in C++; this link alone makes the properties of base
    // inherited.
    derived->AddBase(base);
    base->AddProperty(new CTestProperty("p1", base));
    base->AddProperty(new CTestProperty("p2", base));
    derived->AddProperty(new CTestProperty("p3", derived));
    std::vector<CPropertyInfo*> all;
    derived->GetAllProperties(all);
    std::vector<std::string> names;
    for (CPropertyInfo* p : all)
        names.push_back(p->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"p1", "p2", "p3"}));
}

// The list includes pointer forms as well, although FindType cannot reach them.
TEST(TypeRegistry, EnumerationHoldsCurrentEntries)
{
    RegisterTestClasses();
    const std::vector<CTypeInfo*> all = GetTypeRegistry().GetAllTypes();
    EXPECT_NE(std::find(all.begin(), all.end(), GetType<CBeta>()), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), GetType<const CBeta*>()), all.end());
}
