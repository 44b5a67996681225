// A reflected member function of T with result R and parameters A...: holds
// a non-const and a const member function pointer, at most one of them set
// by a registration. CMethodInfo0 and CMethodInfo1 are the no-parameter and
// one-parameter forms.
//
// The object is read by its static type: a const T* needs the const
// function; a T* takes the const function when there is one, else the
// non-const one; a T value likewise for Invoke, and needs the const function
// for InvokeConst. A ref_ptr<T> object is invoked as its T*. A null object
// pointer throws CReflectionException rather than calling through it.
#pragma once

#include "engine/reflection/CastValue.h"
#include "engine/reflection/MethodInfo.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypedResult.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Engine {
namespace Reflection {

template <class T, class R, class... A> class CTypedMethodInfo final : public CMethodInfo
{
public:
    using NonConstFunction = R (T::*)(A...);
    using ConstFunction = R (T::*)(A...) const;

    CTypedMethodInfo(const std::string& name, const std::vector<CParameterInfo>& parameters,
                     NonConstFunction nonConstFunction, ConstFunction constFunction)
        : CMethodInfo(name, GetType<T>(), GetResultTypeOf<R>(), parameters), m_nonConst(nonConstFunction),
          m_const(constFunction)
    {}

    bool IsConst() const override { return m_const != nullptr; }

    CValue& Invoke(CValue& out, const CValue& object, const std::vector<CValue>& arguments) const override
    {
        return Run(out, object, arguments, false, std::index_sequence_for<A...>());
    }
    CValue& InvokeConst(CValue& out, const CValue& object, const std::vector<CValue>& arguments) const override
    {
        return Run(out, object, arguments, true, std::index_sequence_for<A...>());
    }

private:
    template <std::size_t... I> CValue& Run(CValue& out, const CValue& object, const std::vector<CValue>& arguments,
                                            bool asConst, std::index_sequence<I...>) const
    {
        if (object.GetType()->IsRefPtr()) // a shared object is invoked as its T*
            return Run(out, object.MakePointerValue(), arguments, asConst, std::index_sequence<I...>());
        if (arguments.size() < sizeof...(A))
            throw CReflectionException(CString("CMethodInfo::Invoke : FAILED : an argument is missing"));
        // The arguments first, in order; then the object.
        std::tuple<A...> values{CastValue<A>(arguments[I])...};
        const CTypeInfo* type = object.GetType();
        if (type->IsPointer() && type->IsConst())
            return Call(out, *NotNull(CastValue<const T*>(object)), RequireConst(), values);
        if (type->IsPointer())
            return CallEither(out, *NotNull(CastValue<T*>(object)), values);
        if (asConst)
            return Call(out, CastValue<const T&>(object), RequireConst(), values);
        return CallEither(out, CastValue<T&>(object), values);
    }

    CValue& CallEither(CValue& out, T& target, std::tuple<A...>& values) const
    {
        if (m_const)
            return Call(out, static_cast<const T&>(target), m_const, values);
        if (m_nonConst)
            return Call(out, target, m_nonConst, values);
        throw CInvalidFunctionPointerException();
    }

    template <class Target, class Function>
    static CValue& Call(CValue& out, Target& target, Function function, std::tuple<A...>& values)
    {
        return std::apply(
            [&](auto&&... args) -> CValue& {
                return StoreResult<R>(out, [&]() -> R { return (target.*function)(std::forward<A>(args)...); });
            },
            values);
    }

    ConstFunction RequireConst() const
    {
        if (m_const)
            return m_const;
        if (m_nonConst)
            throw CConstIsConstException();
        throw CInvalidFunctionPointerException();
    }

    template <class P> static P NotNull(P pointer)
    {
        if (!pointer)
            throw CReflectionException(CString("CMethodInfo::Invoke : FAILED : the object is a null pointer"));
        return pointer;
    }

    NonConstFunction m_nonConst;
    ConstFunction m_const;
};

template <class T, class R> using CMethodInfo0 = CTypedMethodInfo<T, R>;
template <class T, class R, class A> using CMethodInfo1 = CTypedMethodInfo<T, R, A>;

} // namespace Reflection
} // namespace Engine
