// CValue: one boxed value of any registered native type, carried with the
// registry's entry for that type.
//
// A value owns one heap box; copying a value clones the box, so two values
// never share one. A box offers three views of what it holds: the value, a
// reference and a const reference (each a distinct CInstance<Form> class),
// and typed reads (CastValue) pick the view whose class matches the request
// exactly. Value types, pointers and ref_ptrs get different box kinds:
// CInstanceBox<T>, CPtrInstanceBox<T*> / <const T*> and CRefPtrInstanceBox<T>.
//
// The typed constructors refuse string literals, arrays, nullptr and ref_ptr,
// so nothing turns into a pointer value by accident; a ref_ptr box is made
// only from a pointer value (MakeRefPtrValue).
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

namespace Engine {
template <class T> class ref_ptr;
}

namespace Engine {
namespace Reflection {

class CTypeInfo;

class CValue
{
public:
    class CInstanceBase;
    template <class X> class CInstance;
    class CInstanceBoxBase;
    template <class T> class CInstanceBox;
    template <class P> class CPtrInstanceBox;
    template <class T> class CRefPtrInstanceBox;

    template <class T> struct SIsRefPtr : std::false_type
    {};
    template <class T> struct SIsRefPtr<ref_ptr<T>> : std::true_type
    {};
    template <class T> using EnableIfTyped =
        std::enable_if_t<!std::is_same<std::decay_t<T>, CValue>::value && !std::is_array<T>::value &&
                             !std::is_same<T, std::nullptr_t>::value && !SIsRefPtr<T>::value,
                         int>;

    // The empty value: no box, the void type, no pointee type.
    CValue();
    // A value box holding a copy of a T, or a pointer box for T* / const T*.
    template <class T, EnableIfTyped<T> = 0> CValue(const T& value);
    template <class T, std::size_t N> CValue(const T (&)[N]) = delete;
    CValue(std::nullptr_t) = delete;
    template <class T> CValue(const ref_ptr<T>&) = delete;

    CValue(const CValue& other);
    CValue(CValue&& other) noexcept;
    // Clones the source box before dropping the old one; self-assignment
    // keeps the value. References handed out by CastValue become invalid.
    CValue& operator=(const CValue& other);
    CValue& operator=(CValue&& other) noexcept;
    ~CValue();

    // As assigning CValue(value), but a box that already holds a T is
    // reused instead of replaced (no allocation). References handed out by
    // CastValue see the new content; kept conversions are dropped.
    template <class T, EnableIfTyped<T> = 0> CValue& Assign(const T& value);

    // Takes ownership of a box (null gives the empty value).
    static CValue FromBox(CInstanceBoxBase* pBox);

    bool IsEmpty() const { return m_pBox == nullptr; }
    // The static type; the registry's void type for the empty value.
    CTypeInfo* GetType() const { return m_pType; }
    // For a non-null pointer value, the type of the object pointed at (its
    // dynamic class for polymorphic classes); null otherwise. Found on the
    // first call, as it costs a registry look-up most values never need.
    CTypeInfo* GetPointeeType() const
    {
        if (!m_bPointeeKnown)
            FindPointeeType();
        return m_pPointeeType;
    }
    const CInstanceBoxBase* GetBox() const { return m_pBox; }

    // The object a pointer or ref_ptr value designates; null otherwise.
    inline void* GetObject() const;
    // A value holding a ref_ptr to the object of a T* value, for classes
    // registered with a ref_ptr type; the empty value otherwise.
    CValue MakeRefPtrValue() const;
    // A T* value for the object of a ref_ptr<T> value (null when the ref_ptr
    // is); the empty value for every other value. Valid while the ref_ptr
    // keeps the object alive.
    CValue MakePointerValue() const;

    // Keeps the result of a conversion alive as long as this value (until
    // it is assigned to or destroyed), so that a reference read through the
    // conversion does not dangle. A kept value of the same type is updated in
    // place and reused, so repeated reads do not pile up.
    const CValue& KeepConverted(CValue&& converted) const;

private:
    void Clear();
    void FindPointeeType() const;

    CInstanceBoxBase* m_pBox;
    CTypeInfo* m_pType;
    mutable CTypeInfo* m_pPointeeType;
    mutable bool m_bPointeeKnown = true;
    mutable std::vector<CValue>* m_pKept = nullptr;
};

} // namespace Reflection
} // namespace Engine

#include "engine/reflection/ValueImpl.h"
