// Constructors, methods, properties and custom attributes of classes
// registered through CReflector, as class registrations of other modules do.
#include "engine/reflection/Reflector.h"

#include "engine/reflection/ReflectionException.h"

#include <gtest/gtest.h>

using namespace Engine::Reflection;

namespace MemberTest {

class CShape : public Engine::CReferenced
{
public:
    float GetX() const { return m_x; }
    void SetX(float x) { m_x = x; }
    int Bump(int by) { return m_count += by; }
    const Engine::CString& GetName() const { return m_name; }
    float m_x = 0.0f;
    int m_count = 0;
    Engine::CString m_name = "shape";
};

class CCircle : public CShape
{
public:
    int Bump(int by) { return m_count += 10 * by; }
};

class CSquare : public CShape
{};

// Records which constructor built it.
class CHolder
{
public:
    CHolder() : m_made("()") {}
    explicit CHolder(int value) : m_made("(int)"), m_value(value) {}
    explicit CHolder(CShape* shape) : m_made("(CShape*)"), m_pShape(shape) {}
    explicit CHolder(CCircle* circle) : m_made("(CCircle*)"), m_pShape(circle) {}
    const char* m_made;
    int m_value = 0;
    CShape* m_pShape = nullptr;
};

// A value type with methods, boxed by value.
struct SCounter
{
    int Add(int by) { return m_total += by; }
    int Peek() const { return m_total; }
    int m_total = 0;
};

class CAttributeA : public CCustomAttribute
{};
class CAttributeB : public CCustomAttribute
{
public:
    explicit CAttributeB(int tag) : m_tag(tag) {}
    int m_tag;
};
class CAttributeA2 : public CAttributeA
{};

// Abstract in C++, registered without the flag.
class CAbstract
{
public:
    virtual ~CAbstract() = default;
    virtual void Run() = 0;
};

// Concrete, with a constructor, but registered as abstract.
class CMarkedAbstract
{};

// A constructor parameter the class does not take: the argument is checked
// and the object default-constructed.
class ITarget
{
public:
    virtual ~ITarget() = default;
};
class CTarget : public ITarget
{};
class CUnrelated
{
public:
    virtual ~CUnrelated() = default;
};
class CTargetFree : public Engine::CReferenced
{
public:
    CTargetFree() : m_madeByDefault(true) {}
    bool m_madeByDefault = false;
};

// Two properties: their methods come setter first.
class CPair
{
public:
    int GetX() const { return m_x; }
    void SetX(int x) { m_x = x; }
    int GetY() const { return m_y; }
    void SetY(int y) { m_y = y; }
    int m_x = 0;
    int m_y = 0;
};

namespace {

void RegisterMemberTestClasses()
{
    static bool s_done = false;
    if (s_done)
        return;
    s_done = true;
    // The derived classes first: their base entries are filled in later.
    Reflect<CCircle>("MemberTest::CCircle")
        .WithRefPtr()
        .Base<CShape>()
        .Method("Bump", &CCircle::Bump)
        .Attribute(new CAttributeA2);
    Reflect<CSquare>("MemberTest::CSquare").WithRefPtr().Attribute(new CAttributeB(2)).Base<CShape>();
    Reflect<CShape>("MemberTest::CShape")
        .WithRefPtr()
        .Attribute(new CAttributeA)
        .Ctor<>()
        .Method("Bump", &CShape::Bump)
        .MemberAttribute(new CAttributeB(7))
        .Method("GetX", &CShape::GetX)
        .Property("X", &CShape::GetX, &CShape::SetX)
        .Property("Name", &CShape::GetName);
    Reflect<CHolder>("MemberTest::CHolder")
        .Ctor<>()
        .Ctor<int>("value")
        .Ctor<CShape*>("pShape")
        .Ctor<CCircle*>("pCircle");
    ReflectValue<SCounter>("MemberTest::SCounter")
        .ValueType(nullptr, nullptr, nullptr, nullptr)
        .Method("Add", &SCounter::Add)
        .Method("Peek", &SCounter::Peek);
    Reflect<CAbstract>("MemberTest::CAbstract");
    Reflect<CMarkedAbstract>("MemberTest::CMarkedAbstract", true).Ctor<>();
    Reflect<ITarget>("MemberTest::ITarget");
    Reflect<CTarget>("MemberTest::CTarget").Base<ITarget>();
    Reflect<CTargetFree>("MemberTest::CTargetFree")
        .WithRefPtr()
        .CtorWith<CDefaultObjectInstanceCreator<CTargetFree>, ITarget*>("pTarget");
    Reflect<CPair>("MemberTest::CPair")
        .Property("X", &CPair::GetX, &CPair::SetX)
        .Property("Y", &CPair::GetY, &CPair::SetY);
}

} // namespace

class ReflectedMembers : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterMemberTestClasses(); }

    static CHolder* Create(const std::vector<CValue>& arguments)
    {
        CValue made;
        GetType<CHolder>()->CreateInstance(made, arguments);
        return CastValue<CHolder*>(made);
    }
};

TEST_F(ReflectedMembers, ConstructorChoiceByScore)
{
    CCircle circle;
    CSquare square;
    CShape* asShape = &circle;
    struct SCase
    {
        std::vector<CValue> arguments;
        const char* made;
    };
    const SCase cases[] = {
        {{}, "()"},
        {{CValue(5)}, "(int)"},
        // Exact type scores 1, a convertible one 0: the CCircle* one wins.
        {{CValue(&circle)}, "(CCircle*)"},
        // A CShape* holding a circle is exact for the CShape* constructor.
        {{CValue(asShape)}, "(CShape*)"},
        // Both pointer constructors fit a CSquare* by conversion (to CCircle*
        // as a null pointer), with equal scores: the first registered wins.
        {{CValue(&square)}, "(CShape*)"},
        // Arguments beyond the parameters are not examined.
        {{CValue(5), CValue(1.5f)}, "(int)"},
    };
    for (const SCase& c : cases) {
        std::unique_ptr<CHolder> holder(Create(c.arguments));
        ASSERT_NE(holder, nullptr);
        EXPECT_STREQ(holder->m_made, c.made) << c.arguments.size();
    }
    std::unique_ptr<CHolder> holder(Create({CValue(42)}));
    EXPECT_EQ(holder->m_value, 42);
}

TEST_F(ReflectedMembers, ConstructorFailures)
{
    // No numeric conversions: a float fits no constructor.
    try {
        Create({CValue(1.5f)});
        FAIL() << "no constructor expected";
    } catch (const CNoMatchingConstructorException& e) {
        EXPECT_EQ(e.GetCode(), 1);
        EXPECT_STREQ(e.what(),
                     "CTypeInfo::CreateInstance : FAILED : no constructor of 'MemberTest::CHolder' fits the arguments");
    }
    CValue out;
    // The abstract flag is the registration's, whatever C++ says: set, it
    // refuses a class that has a constructor; clear on a C++ abstract class.
    EXPECT_TRUE(GetType<CMarkedAbstract>()->IsAbstract());
    EXPECT_EQ(GetType<CMarkedAbstract>()->GetConstructors().size(), 1u);
    EXPECT_THROW(GetType<CMarkedAbstract>()->CreateInstance(out, {}), CNoMatchingConstructorException);
    EXPECT_FALSE(GetType<CAbstract>()->IsAbstract());
    EXPECT_THROW(GetType<CAbstract>()->CreateInstance(out, {}), CNoMatchingConstructorException);
    EXPECT_THROW(Create({CValue()}), CEmptyValueException);
    // Called directly without its argument, a constructor refuses.
    EXPECT_THROW(GetType<CHolder>()->GetConstructors()[1]->Create(out, {}), CNoMatchingConstructorException);
}

TEST_F(ReflectedMembers, CreatorChecksTheArgumentAndDefaultConstructs)
{
    CTypeInfo* type = GetType<CTargetFree>();
    ASSERT_EQ(type->GetConstructors().size(), 1u);
    const CConstructorInfo* constructor = type->GetConstructors()[0];
    ASSERT_EQ(constructor->GetParameters().size(), 1u);
    EXPECT_EQ(constructor->GetParameters()[0].m_name, "pTarget");
    EXPECT_EQ(constructor->GetParameters()[0].m_pType, GetType<ITarget*>());

    CTarget target;
    ITarget* none = nullptr;
    // A null target and one converted from a derived class both create.
    for (const CValue& argument : {CValue(none), CValue(&target)}) {
        CValue made;
        type->CreateInstance(made, {argument});
        Engine::ref_ptr<CTargetFree> object(CastValue<CTargetFree*>(made));
        ASSERT_TRUE(object.IsValid());
        EXPECT_TRUE(object->m_madeByDefault);
    }
    // An argument that is no target fails as its cast does.
    CUnrelated unrelated;
    CValue out;
    EXPECT_THROW(type->CreateInstance(out, {CValue(5)}), CNoMatchingConstructorException);
    EXPECT_THROW(constructor->Create(out, {CValue(5)}), CNoConversionException);
    EXPECT_THROW(constructor->Create(out, {CValue(&unrelated)}), CNoConversionException);
    EXPECT_TRUE(out.IsEmpty());
}

TEST_F(ReflectedMembers, PropertiesAddTheirSetterThenTheirGetter)
{
    CTypeInfo* type = GetType<CPair>();
    std::vector<std::string> methods;
    for (CMethodInfo* method : type->GetMethods())
        methods.push_back(method->GetName());
    EXPECT_EQ(methods, (std::vector<std::string>{"SetX", "GetX", "SetY", "GetY"}));
    ASSERT_EQ(type->GetProperties().size(), 2u);
    EXPECT_EQ(type->GetProperties()[0]->GetName(), "X");
    EXPECT_EQ(type->GetProperties()[0]->GetSetter(), type->GetMethods()[0]);
    EXPECT_EQ(type->GetProperties()[0]->GetGetter(), type->GetMethods()[1]);
    EXPECT_EQ(type->GetProperties()[1]->GetName(), "Y");
    EXPECT_EQ(type->GetProperties()[1]->GetSetter(), type->GetMethods()[2]);
    EXPECT_EQ(type->GetProperties()[1]->GetValueType(), GetType<int>());
}

TEST_F(ReflectedMembers, PointerFormsCreateNullPointers)
{
    CValue out;
    GetType<const CShape*>()->CreateInstance(out, {});
    EXPECT_EQ(out.GetType(), GetType<const CShape*>());
    EXPECT_EQ(CastValue<const CShape*>(out), nullptr);
    GetType<CShape*>()->CreateInstance(out, {});
    EXPECT_EQ(CastValue<CShape*>(out), nullptr);
    EXPECT_EQ(GetType<CShape*>()->GetFullName(), "MemberTest::CShape *");
    EXPECT_EQ(GetTypeRegistry().FindType("MemberTest::CShape *"), nullptr);
}

TEST_F(ReflectedMembers, CreatedObjectsBecomeRefPtrValues)
{
    CValue made;
    GetType<CShape>()->CreateInstance(made, {});
    CValue shared = made.MakeRefPtrValue();
    ASSERT_FALSE(shared.IsEmpty());
    EXPECT_EQ(shared.GetType(), GetType<Engine::ref_ptr<CShape>>());
    EXPECT_EQ(shared.GetType()->GetRefPtrLink(), GetType<CShape>());
    EXPECT_EQ(CastValue<Engine::ref_ptr<CShape>>(shared)->GetX(), 0.0f);
    // Members are invoked on a shared object as on its pointer.
    CPropertyInfo* x = GetType<CShape>()->FindProperty("X");
    x->SetValue(shared, CValue(4.5f));
    CValue out;
    EXPECT_EQ(CastValue<float>(x->GetValue(out, shared)), 4.5f);
    EXPECT_EQ(CastValue<CShape*>(shared.MakePointerValue()), CastValue<CShape*>(made));
    EXPECT_TRUE(made.MakePointerValue().IsEmpty());
}

TEST_F(ReflectedMembers, ConstRulesOfInvocation)
{
    CTypeInfo* shape = GetType<CShape>();
    CMethodInfo* bump = shape->FindMethod("Bump");
    ASSERT_NE(bump, nullptr);
    EXPECT_FALSE(bump->IsConst());
    CShape object;
    CValue out;
    // A non-const pointer runs the non-const function, for both forms.
    bump->Invoke(out, CValue(&object), {CValue(2)});
    bump->InvokeConst(out, CValue(&object), {CValue(3)});
    EXPECT_EQ(CastValue<int>(out), 5);
    // A const object needs a const function.
    const CShape* constObject = &object;
    EXPECT_THROW(bump->Invoke(out, CValue(constObject), {CValue(1)}), CConstIsConstException);
    EXPECT_EQ(object.m_count, 5);
    CMethodInfo* getX = shape->FindMethod("GetX");
    object.m_x = 2.5f;
    EXPECT_EQ(CastValue<float>(getX->InvokeConst(out, CValue(constObject), {})), 2.5f);
    EXPECT_THROW(bump->Invoke(out, CValue(static_cast<CShape*>(nullptr)), {CValue(1)}), CReflectionException);
    EXPECT_THROW(bump->Invoke(out, CValue(&object), {}), CReflectionException);
}

TEST_F(ReflectedMembers, ValueObjectsAreChangedInPlace)
{
    CTypeInfo* counter = GetType<SCounter>();
    CValue object(SCounter{});
    CValue out;
    counter->FindMethod("Add")->Invoke(out, object, {CValue(4)});
    EXPECT_EQ(CastValue<int>(out), 4);
    EXPECT_EQ(CastValue<const SCounter&>(object).m_total, 4);
    // InvokeConst on a value treats it as const.
    EXPECT_THROW(counter->FindMethod("Add")->InvokeConst(out, object, {CValue(1)}), CConstIsConstException);
    counter->FindMethod("Peek")->InvokeConst(out, object, {});
    EXPECT_EQ(CastValue<int>(out), 4);
}

TEST_F(ReflectedMembers, MethodsOfBasesAndConvertedObjects)
{
    CCircle circle;
    CValue out;
    // The circle's own Bump, and its base's one reached by converting the
    // object to CShape*.
    GetType<CCircle>()->FindMethod("Bump")->Invoke(out, CValue(&circle), {CValue(1)});
    EXPECT_EQ(circle.m_count, 10);
    GetType<CShape>()->FindMethod("Bump")->Invoke(out, CValue(&circle), {CValue(1)});
    EXPECT_EQ(circle.m_count, 11);
    // A bare method info has no invocation.
    class CBare : public CMethodInfo
    {
    public:
        CBare() : CMethodInfo("Bare", GetType<CShape>(), GetType<void>(), {}) {}
        bool IsConst() const override { return false; }
    } bare;
    EXPECT_THROW(bare.Invoke(out, CValue(&circle), {}), CInvokeNotImplementedException);
}

TEST_F(ReflectedMembers, PropertiesByName)
{
    CCircle circle;
    CTypeInfo* type = GetType<CCircle>();
    CPropertyInfo* x = type->FindProperty("X");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetValueType(), GetType<float>());
    EXPECT_EQ(x->GetGetter()->GetName(), "GetX");
    EXPECT_EQ(x->GetSetter()->GetName(), "SetX");
    EXPECT_EQ(x->GetSetter()->GetParameters()[0].m_name, "value");
    x->SetValue(CValue(&circle), CValue(3.25f));
    EXPECT_EQ(circle.m_x, 3.25f);
    CValue out;
    EXPECT_EQ(CastValue<float>(x->GetValue(out, CValue(&circle))), 3.25f);
    // A reference result is boxed by value.
    CPropertyInfo* name = type->FindProperty("Name");
    EXPECT_EQ(CastValue<Engine::CString>(name->GetValue(out, CValue(&circle))), "shape");
    EXPECT_THROW(name->SetValue(CValue(&circle), CValue(Engine::CString("x"))), CInvalidFunctionPointerException);
    EXPECT_THROW(x->SetValue(CValue(&circle), CValue(3)), CNoConversionException);
    EXPECT_EQ(type->FindProperty("Missing"), nullptr);
}

TEST_F(ReflectedMembers, SameSignatureIsAddedOnce)
{
    // "GetX" was added by Method and again by Property: one method only.
    int count = 0;
    for (CMethodInfo* method : GetType<CShape>()->GetMethods())
        count += method->GetName() == "GetX";
    EXPECT_EQ(count, 1);
    EXPECT_EQ(GetType<CShape>()->FindProperty("X")->GetGetter(), GetType<CShape>()->FindMethod("GetX"));
}

TEST_F(ReflectedMembers, AttributesByExactClassThroughTheParents)
{
    // A derived class registered before its base still has the base.
    ASSERT_EQ(GetType<CCircle>()->GetBases().size(), 1u);
    EXPECT_EQ(GetType<CCircle>()->GetBases()[0], GetType<CShape>());
    // CSquare inherits CShape's A; CCircle carries only a subclass of A,
    // which does not count, so it too finds CShape's.
    const CAttributeA* fromBase = GetType<CShape>()->GetCustomAttribute<CAttributeA>();
    ASSERT_NE(fromBase, nullptr);
    EXPECT_EQ(GetType<CSquare>()->GetCustomAttribute<CAttributeA>(), fromBase);
    EXPECT_EQ(GetType<CCircle>()->GetCustomAttribute<CAttributeA>(), fromBase);
    EXPECT_NE(GetType<CCircle>()->GetCustomAttribute<CAttributeA2>(), nullptr);
    // Its own wins over the base's.
    EXPECT_EQ(GetType<CSquare>()->GetCustomAttribute<CAttributeB>()->m_tag, 2);
    EXPECT_EQ(GetType<CShape>()->GetCustomAttribute<CAttributeB>(), nullptr);
    // An overriding method finds the attribute of the base's method.
    const CMethodInfo* bump = GetType<CCircle>()->FindMethod("Bump");
    ASSERT_EQ(bump->GetOwnerType(), GetType<CCircle>());
    ASSERT_NE(bump->GetCustomAttribute<CAttributeB>(), nullptr);
    EXPECT_EQ(bump->GetCustomAttribute<CAttributeB>()->m_tag, 7);
    EXPECT_EQ(bump->GetCustomAttribute<CAttributeA>(), nullptr);
}

TEST_F(ReflectedMembers, ParameterListEquality)
{
    CParameterInfo intParameter{"a", GetType<int>(), 0};
    CParameterInfo floatParameter{"b", GetType<float>(), 0};
    EXPECT_TRUE(HaveEqualParameters({}, {}));
    EXPECT_TRUE(HaveEqualParameters({intParameter, floatParameter}, {intParameter, floatParameter}));
    EXPECT_FALSE(HaveEqualParameters({intParameter, floatParameter}, {intParameter, intParameter}));
    EXPECT_FALSE(HaveEqualParameters({intParameter}, {intParameter, intParameter}));
    CParameterInfo flagged = intParameter;
    flagged.m_flags = 1;
    EXPECT_FALSE(HaveEqualParameters({intParameter}, {flagged}));
}

} // namespace MemberTest
