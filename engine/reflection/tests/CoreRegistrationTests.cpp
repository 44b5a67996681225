// The reflection module's own registrations: their names, order and what
// each installs.
#include "engine/reflection/CoreRegistration.h"

#include "engine/core/Referenced.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/Color.h"
#include "engine/reflection/ConstructorInfo.h"
#include "engine/reflection/Reflector.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Vector2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Reflection;

// Compares names in registration order. The registry is shared by the whole process and other
// tests add types to it, so only the first twenty-five entries are checked; Engine::CColor stands
// second and again last, because it is registered twice.
TEST(CoreRegistration, TwentyFiveRegistrationsInTheirFixedOrder)
{
    std::vector<std::string> names;
    for (CTypeInfo* type : GetTypeRegistry().GetRegisteredTypes())
        names.push_back(type->GetFullName());
    const std::vector<std::string> expected = {"Engine::CReferenced",
                                               "Engine::CColor",
                                               "Engine::Geometry::CAXYZ",
                                               "Engine::Geometry::CVector2",
                                               "Engine::Geometry::CVector3",
                                               "Engine::Geometry::CVector4",
                                               "Engine::Geometry::CPoint",
                                               "char",
                                               "signed char",
                                               "unsigned char",
                                               "int",
                                               "unsigned int",
                                               "long int",
                                               "long long int",
                                               "unsigned long int",
                                               "unsigned long long int",
                                               "short int",
                                               "unsigned short int",
                                               "bool",
                                               "float",
                                               "double",
                                               "long double",
                                               "std::string",
                                               "Engine::CString",
                                               "Engine::CColor"};
    // Must be fatal: the next line takes expected.size() names from the start and would run past
    // the end of a shorter list.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + expected.size()), expected);
    // Calling the module's registration again changes nothing.
    RegisterReflectionTypes();
    // The names were collected before the repeated call, so a single extra entry would make the
    // sizes differ.
    EXPECT_EQ(GetTypeRegistry().GetRegisteredTypes().size(), names.size());
}

TEST(CoreRegistration, NamesAndPointerForms)
{
    CTypeRegistry& registry = GetTypeRegistry();
    EXPECT_EQ(registry.FindType("long long int"), GetType<long long>());
    // Lookup goes by the exact registered spelling, so the shorter C++ spelling of the same type
    // finds nothing.
    EXPECT_EQ(registry.FindType("long long"), nullptr);
    EXPECT_EQ(registry.FindType("std::string"), GetType<std::string>());
    EXPECT_EQ(registry.FindType("string"), nullptr);
    EXPECT_EQ(GetType<std::string>()->GetNamespace(), "std");
    // In C++ long and long long are distinct types even where they have the same size, so each
    // needs its own entry.
    EXPECT_NE(registry.FindType("long int"), registry.FindType("long long int"));
    // A pointer type's name follows the pointee's registered name, hence short int, with const in
    // front and a space before the star.
    EXPECT_EQ(GetType<const unsigned short*>()->GetFullName(), "const unsigned short int *");
    EXPECT_EQ(GetType<int*>()->GetFullName(), "int *");
    EXPECT_EQ(registry.FindType("Engine::CString"), GetType<CString>());
    EXPECT_TRUE(registry.FindType("Engine::CReferenced")->IsAbstract());
    EXPECT_TRUE(GetType<CReferenced>()->HasRefPtr());
    EXPECT_EQ(GetType<ref_ptr<CReferenced>>()->GetRefPtrLink(), GetType<CReferenced>());
}

TEST(CoreRegistration, DefaultValues)
{
    // One out value takes results of different types in turn; each is read before the next call
    // replaces it.
    CValue out;
    EXPECT_FALSE(CastValue<bool>(GetType<bool>()->CreateInstance(out, {})));
    EXPECT_EQ(CastValue<long double>(GetType<long double>()->CreateInstance(out, {})), 0.0L);
    EXPECT_TRUE(CastValue<CString>(GetType<CString>()->CreateInstance(out, {})).IsEmpty());
    EXPECT_EQ(CastValue<Geometry::CVector2>(GetType<Geometry::CVector2>()->CreateInstance(out, {})),
              Geometry::CVector2());
    // Caught by hand so that the exception's code can be read; EXPECT_THROW would check only its
    // class.
    try {
        GetType<bool>()->CreateInstance(out, {CValue(true)});
        FAIL() << "no one-argument constructor expected";
    } catch (const CNoMatchingConstructorException& e) {
        EXPECT_EQ(e.GetCode(), 1);
    }
    // CReferenced is registered as abstract, and even an empty argument list matches no
    // constructor.
    EXPECT_THROW(GetType<CReferenced>()->CreateInstance(out, {}), CNoMatchingConstructorException);
}

TEST(CoreRegistration, ColourRegisteredTwice)
{
    // The name leads to the first entry, the native type to the second one.
    CTypeInfo* byName = GetTypeRegistry().FindType("Engine::CColor");
    CTypeInfo* byType = GetType<CColor>();
    ASSERT_NE(byName, nullptr);
    EXPECT_NE(byName, byType);
    EXPECT_TRUE(byName->GetAliases().empty());
    EXPECT_EQ(byType->GetAliases(), std::vector<std::string>{"Engine::CColor"});
    EXPECT_EQ(byType->GetFullName(), "Engine::CColor");
    // A value made through the first entry's constructor takes the type the
    // native type reaches.
    CValue out;
    byName->CreateInstance(out, {});
    // The CValue constructor looks its type up with GetType<CColor>(), so the entry that made the
    // value leaves no trace in it.
    EXPECT_EQ(out.GetType(), byType);
    EXPECT_EQ(CastValue<CColor>(out), CColor());
}

namespace {

struct SLateBase
{
    virtual ~SLateBase() = default;
};
struct SEarlyDerived : SLateBase
{};

} // namespace

TEST(CoreRegistration, DerivedRegisteredBeforeItsBase)
{
    // Base refers to a class that has not been reflected yet; the entry kept in the bases has to
    // be the same one that the next line gives its name.
    Reflect<SEarlyDerived>("Test::SEarlyDerived").Base<SLateBase>();
    Reflect<SLateBase>("Test::SLateBase");
    ASSERT_EQ(GetType<SEarlyDerived>()->GetBases().size(), 1u);
    EXPECT_EQ(GetType<SEarlyDerived>()->GetBases()[0], GetType<SLateBase>());
    EXPECT_EQ(GetType<SEarlyDerived>()->GetBases()[0]->GetFullName(), "Test::SLateBase");
    SEarlyDerived derived;
    // The upcast needs a path from SEarlyDerived* to SLateBase*, so the link made before the base
    // was registered must serve conversions too.
    EXPECT_EQ(CastValue<SLateBase*>(CValue(&derived)), &derived);
}
