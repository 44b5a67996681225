// Typed reads of a CValue: CastValue<X> with X a value (T), a reference (T&)
// or a const reference (const T&), for value types and pointers alike, and
// ref_ptr<T> by value.
//
// The read is exact on the box's view: a value holding an int answers
// CastValue<int>, <int&> and <const int&>, never <long>. Otherwise the value
// is converted once through the registry (ConvertValue) to the bare type of
// X and read from the result; a reference read that way refers into the
// converted value, which the source value keeps alive (CValue::KeepConverted).
#pragma once

#include "engine/reflection/Conversion.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"

#include <type_traits>
#include <typeinfo>

namespace Engine {
namespace Reflection {
namespace CastValueDetail {

// The holder class that answers a request of form X.
template <class X> using HolderOf =
    CValue::CInstance<std::conditional_t<std::is_reference<X>::value, X, std::remove_cv_t<X>>>;

template <class X> using BareOf = std::remove_cv_t<std::remove_reference_t<X>>;

template <class X> const HolderOf<X>* FindHolder(const CValue::CInstanceBoxBase& box)
{
    // At most one view can answer: the one of the requested form.
    const CValue::CInstanceBase* view;
    if constexpr (!std::is_reference<X>::value)
        view = box.GetValueHolder();
    else if constexpr (std::is_const<std::remove_reference_t<X>>::value)
        view = box.GetConstRefHolder();
    else
        view = box.GetRefHolder();
    // Holders are final classes, so an exact type test answers what a
    // dynamic_cast would, for less than a class-hierarchy walk.
    if (!view || typeid(*view) != typeid(HolderOf<X>))
        return nullptr;
    return static_cast<const HolderOf<X>*>(view);
}

} // namespace CastValueDetail

template <class X> X CastValue(const CValue& value)
{
    if (value.IsEmpty())
        throw CEmptyValueException();
    if (const auto* holder = CastValueDetail::FindHolder<X>(*value.GetBox()))
        return holder->Get();
    CValue converted = ConvertValue(GetType<CastValueDetail::BareOf<X>>(), value);
    const CValue& source = std::is_reference<X>::value ? value.KeepConverted(std::move(converted)) : converted;
    // A conversion yields the requested native type, so this read is direct;
    // a converter that broke that rule must not send the read round again.
    const auto* holder = CastValueDetail::FindHolder<X>(*source.GetBox());
    if (!holder)
        throw CNoConversionException(CString("CastValue : FAILED : the conversion gave another type"));
    return holder->Get();
}

} // namespace Reflection
} // namespace Engine
