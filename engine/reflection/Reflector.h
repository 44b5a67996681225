// CReflector<T>: the building blocks of a registration. A class registration
// is one fluent statement in the order its author wants, e.g.
//
//   Reflect<CDialog>("Engine::Controls::CDialog")
//       .WithRefPtr()
//       .Base<CControl>()
//       .Ctor<IAnimatableTarget*>("pTarget")
//       .Method("GetX", &CDialog::GetX)
//       .Property("X", &CDialog::GetX, &CDialog::SetX)
//       .Attribute(new CDefaultStyleAttribute(0x68000000));
//
//   ReflectEnum<CControlsDrawing::CFrameControlDrawingFlags>(
//       "Engine::Controls::CControlsDrawing::CFrameControlDrawingFlags")
//       .AddEnumValue("Engine::Controls::CControlsDrawing::C_DFCS_CAPTIONCLOSE", 0);
//
// Constructing a reflector registers T (replacing a complete earlier entry),
// names it (the first name splits into namespace and name, later ones become
// aliases), sets the abstract flag the registration gives (false unless
// asked: it is data for CreateInstance, and later registrations need it clear
// on some classes that are abstract in C++), registers T* and const T* with
// their null-pointer constructors and the address comparator, and enters the
// name. Reflect<T> then adds the void* → T* converter; primitive and value
// types use ReflectValue<T> and end with ValueType(...), which installs their
// helpers and default constructor before that converter; enumerations use
// ReflectEnum<T>. A class that must never be cast from void* (the root
// CReferenced) constructs CReflector<T> directly instead of Reflect<T>.
// MemberAttribute attaches an attribute to the member added just before. A
// reflector lives for one statement; the type owns everything it creates.
#pragma once

#include "engine/core/Referenced.h"
#include "engine/reflection/BaseConverters.h"
#include "engine/reflection/CustomAttribute.h"
#include "engine/reflection/ObjectInstanceCreator.h"
#include "engine/reflection/PropertyInfo.h"
#include "engine/reflection/StaticConverter.h"
#include "engine/reflection/TotalOrderComparator.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/TypedConstructorInfo.h"
#include "engine/reflection/TypedMethodInfo.h"
#include "engine/reflection/ValueInstanceCreator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {
namespace Reflection {

class CCalculator;
class CComparator;
class CTypeFormatter;
class CTypeParser;

template <class T> class CReflector
{
    static_assert(std::is_class<T>::value || std::is_arithmetic<T>::value || std::is_enum<T>::value,
                  "reflect classes, numbers and enumerations");

public:
    // The constructors of the pointer forms: a null T* and a null const T*.
    class CPtrConstructor final : public CConstructorInfo
    {
    public:
        explicit CPtrConstructor(CTypeInfo* owner) : CConstructorInfo(owner, {}) {}
        CValue& Create(CValue& out, const std::vector<CValue>&) const override
        {
            out = CValue(static_cast<T*>(nullptr));
            return out;
        }
    };
    class CConstPtrConstructor final : public CConstructorInfo
    {
    public:
        explicit CConstPtrConstructor(CTypeInfo* owner) : CConstructorInfo(owner, {}) {}
        CValue& Create(CValue& out, const std::vector<CValue>&) const override
        {
            out = CValue(static_cast<const T*>(nullptr));
            return out;
        }
    };

    enum class EVoidPtrConverter
    {
        Later,
        Now
    };

    // Throws CReflectionException "Duplicate type name found '%s'" when the
    // name stands for another native type.
    explicit CReflector(const std::string& name, bool abstract = false,
                        EVoidPtrConverter converter = EVoidPtrConverter::Later)
    {
        CTypeRegistry& registry = GetTypeRegistry();
        m_pType = registry.RegisterType(typeid(T), true);
        m_pType->ApplyRegistrationName(name);
        m_pType->SetIsAbstract(abstract);
        const auto forms = registry.RegisterPointerForms(m_pType, typeid(T*), typeid(const T*));
        forms.first->AddConstructor(new CPtrConstructor(forms.first));
        forms.second->AddConstructor(new CConstPtrConstructor(forms.second));
        forms.second->SetComparator(new CTotalOrderComparator<const T*>);
        registry.RegisterTypeName(m_pType);
        if (converter == EVoidPtrConverter::Now)
            VoidPtrConverter();
    }
    // The enumeration form (ReflectEnum).
    struct SEnumerationForm
    {};
    CReflector(const std::string& name, SEnumerationForm) : CReflector(name, false)
    {
        m_pType->SetComparator(new CTotalOrderComparator<T>);
        m_pType->AddConstructor(new CTypedConstructorInfo<T, CValueInstanceCreator<T>>({}));
    }
    CReflector(const CReflector&) = delete;
    CReflector& operator=(const CReflector&) = delete;

    CTypeInfo* GetType() const { return m_pType; }

    // Registers ref_ptr<T> and links it with T both ways: values of T* can
    // then become ref_ptr values (CValue::MakeRefPtrValue).
    CReflector& WithRefPtr()
    {
        static_assert(std::is_base_of<CReferenced, T>::value, "ref_ptr needs a CReferenced class");
        CTypeInfo* refPtr = GetTypeRegistry().RegisterType(typeid(ref_ptr<T>), false);
        refPtr->SetIsRefPtr(true);
        refPtr->SetRefPtrLink(m_pType);
        m_pType->SetHasRefPtr(true);
        m_pType->SetRefPtrLink(refPtr);
        return *this;
    }

    CReflector& VoidPtrConverter()
    {
        CTypeRegistry& registry = GetTypeRegistry();
        registry.RegisterVoidPtrConverter(registry.GetType(typeid(void*)), m_pType->GetPointerType(),
                                          new CStaticConverter<void*, T*>);
        return *this;
    }

    // The attribute goes to the type; MemberAttribute to the constructor,
    // method or property added last (the type when there is none). Both take
    // ownership.
    CReflector& Attribute(CCustomAttribute* attribute)
    {
        m_pType->AddCustomAttribute(attribute);
        return *this;
    }
    CReflector& MemberAttribute(CCustomAttribute* attribute)
    {
        (m_pLastMember ? m_pLastMember : m_pType)->AddCustomAttribute(attribute);
        return *this;
    }

    // A constructor allocating a new T from arguments of types A..., one
    // parameter name each.
    template <class... A, class... Names> CReflector& Ctor(Names... names)
    {
        return CtorWith<CObjectInstanceCreator<T>, A...>(names...);
    }
    // The same with another creator policy, which receives the arguments
    // read as A... and makes the value (CDefaultObjectInstanceCreator: check
    // the arguments, then default-construct).
    template <class Creator, class... A, class... Names> CReflector& CtorWith(Names... names)
    {
        static_assert(sizeof...(A) == sizeof...(Names), "one name per parameter");
        auto* constructor = new CTypedConstructorInfo<T, Creator, A...>(MakeParameters<A...>({std::string(names)...}));
        m_pType->AddConstructor(constructor);
        m_pLastMember = constructor;
        return *this;
    }

    template <class B> CReflector& Base()
    {
        AddBaseWithConverters<T, B>();
        return *this;
    }

    // A member function of T or of a base of T; parameters are named "value"
    // (one) or "value0", "value1", ...
    template <class C, class R, class... A> CReflector& Method(const std::string& name, R (C::*function)(A...))
    {
        AddMember<R, A...>(name, function, nullptr);
        return *this;
    }
    template <class C, class R, class... A> CReflector& Method(const std::string& name, R (C::*function)(A...) const)
    {
        AddMember<R, A...>(name, nullptr, function);
        return *this;
    }

    // A getter (no parameter) and an optional setter (one parameter), added
    // as the methods "Set<name>" and then "Get<name>" (an equal method added
    // before is reused), then the property; the value type is the getter's
    // decayed result type.
    template <class G, class S = std::nullptr_t>
    CReflector& Property(const std::string& name, G getter, S setter = nullptr)
    {
        CMethodInfo* set = nullptr;
        if constexpr (!std::is_same<S, std::nullptr_t>::value)
            set = AddAnyMember("Set" + name, setter);
        CMethodInfo* get = AddAnyMember("Get" + name, getter);
        auto* property = new CPropertyInfo(name, m_pType, get->GetResultType(), get, set);
        m_pType->AddProperty(property);
        m_pLastMember = property;
        return *this;
    }

    // The last steps of a primitive or value type: its helpers (each may be
    // null; the type takes ownership), the default constructor, then the
    // void* → T* converter.
    CReflector& ValueType(CComparator* comparator, CCalculator* calculator, CTypeFormatter* formatter,
                          CTypeParser* parser)
    {
        m_pType->SetComparator(comparator);
        m_pType->SetCalculator(calculator);
        m_pType->SetFormatter(formatter);
        m_pType->SetParser(parser);
        m_pType->AddConstructor(new CTypedConstructorInfo<T, CValueInstanceCreator<T>>({}));
        return VoidPtrConverter();
    }

    // A named value of an enumeration: the text after the last "::" of the
    // qualified name (all of it without one), under the number; a number
    // that has a name already keeps it.
    CReflector& AddEnumValue(const std::string& qualifiedName, int32_t number)
    {
        static_assert(std::is_enum<T>::value, "values belong to enumerations");
        const size_t separator = qualifiedName.rfind("::");
        m_pType->AddEnumValue(number,
                              separator == std::string::npos ? qualifiedName : qualifiedName.substr(separator + 2));
        return *this;
    }

    // Adds the method unless this reflector already added one of the same
    // signature, which is returned instead (the new one is freed).
    CMethodInfo* AddMethod(CMethodInfo* method)
    {
        std::unique_ptr<CMethodInfo> owned(method);
        for (CMethodInfo* added : m_addedMethods) {
            if (CMethodInfo::IsSameSignature(*added, *method))
                return added;
        }
        m_addedMethods.reserve(m_addedMethods.size() + 1);
        m_pType->AddMethod(owned.release());
        m_addedMethods.push_back(method);
        return method;
    }

private:
    template <class... A> static std::vector<CParameterInfo> MakeParameters(const std::vector<std::string>& names)
    {
        std::vector<CTypeInfo*> types{::Engine::Reflection::GetType<std::decay_t<A>>()...};
        std::vector<CParameterInfo> parameters(types.size());
        for (size_t i = 0; i < types.size(); ++i) {
            parameters[i].m_pType = types[i];
            if (i < names.size())
                parameters[i].m_name = names[i];
            else
                parameters[i].m_name = types.size() == 1 ? "value" : "value" + std::to_string(i);
        }
        return parameters;
    }

    template <class R, class... A, class NonConst, class Const>
    CMethodInfo* AddMember(const std::string& name, NonConst nonConstFunction, Const constFunction)
    {
        using Info = CTypedMethodInfo<T, R, A...>;
        // A member of a base converts to a member of T.
        typename Info::NonConstFunction ownNonConst = nonConstFunction;
        typename Info::ConstFunction ownConst = constFunction;
        CMethodInfo* method = AddMethod(new Info(name, MakeParameters<A...>({}), ownNonConst, ownConst));
        m_pLastMember = method;
        return method;
    }

    template <class C, class R, class... A> CMethodInfo* AddAnyMember(const std::string& name, R (C::*function)(A...))
    {
        return AddMember<R, A...>(name, function, nullptr);
    }
    template <class C, class R, class... A>
    CMethodInfo* AddAnyMember(const std::string& name, R (C::*function)(A...) const)
    {
        return AddMember<R, A...>(name, nullptr, function);
    }

    CTypeInfo* m_pType = nullptr;
    std::vector<CMethodInfo*> m_addedMethods; // not owned: the type owns them
    CCustomAttributeProvider* m_pLastMember = nullptr;
};

// A class registration: the reflector and the void* → T* converter.
template <class T> CReflector<T> Reflect(const std::string& name, bool abstract = false)
{
    return CReflector<T>(name, abstract, CReflector<T>::EVoidPtrConverter::Now);
}

// An enumeration's registration: the reflector (no ref_ptr link, no void*
// converter), the order of the numbers as signed 32-bit values, and the
// default constructor, which makes the value 0. Add the named values with
// AddEnumValue.
template <class T> CReflector<T> ReflectEnum(const std::string& name)
{
    static_assert(std::is_enum<T>::value && sizeof(T) <= sizeof(int32_t), "a 32-bit enumeration");
    return CReflector<T>(name, typename CReflector<T>::SEnumerationForm());
}

// A primitive or value type's registration; finish it with ValueType(...).
template <class T> CReflector<T> ReflectValue(const std::string& name)
{
    return CReflector<T>(name, false);
}

} // namespace Reflection
} // namespace Engine
