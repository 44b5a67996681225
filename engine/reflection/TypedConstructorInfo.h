// A reflected constructor of T with parameters A..., creating through a
// creator policy (CValueInstanceCreator or CObjectInstanceCreator).
// CConstructorInfo0 and CConstructorInfo1 are the no-parameter and
// one-parameter forms. Arguments are read as the parameter types, converting
// on demand.
#pragma once

#include "engine/reflection/CastValue.h"
#include "engine/reflection/ConstructorInfo.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeRegistry.h"

#include <cstddef>
#include <tuple>
#include <utility>

namespace Engine {
namespace Reflection {

template <class T, class Creator, class... A> class CTypedConstructorInfo final : public CConstructorInfo
{
public:
    explicit CTypedConstructorInfo(const std::vector<CParameterInfo>& parameters)
        : CConstructorInfo(GetType<T>(), parameters)
    {}

    CValue& Create(CValue& out, const std::vector<CValue>& arguments) const override
    {
        if (arguments.size() < sizeof...(A))
            throw CNoMatchingConstructorException(
                CString("CConstructorInfo::Create : FAILED : an argument is missing"));
        out = Build(arguments, std::index_sequence_for<A...>());
        return out;
    }

private:
    template <std::size_t... I> static CValue Build(const std::vector<CValue>& arguments, std::index_sequence<I...>)
    {
        (void)arguments; // unused without parameters
        std::tuple<A...> values{CastValue<A>(arguments[I])...};
        return std::apply([](auto&&... args) { return Creator::Create(std::forward<A>(args)...); }, values);
    }
};

template <class T, class Creator> using CConstructorInfo0 = CTypedConstructorInfo<T, Creator>;
template <class T, class Creator, class A> using CConstructorInfo1 = CTypedConstructorInfo<T, Creator, A>;

} // namespace Reflection
} // namespace Engine
