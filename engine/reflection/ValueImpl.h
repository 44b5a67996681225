// The holders and boxes inside a CValue and its typed constructor. Included
// by Value.h only.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>

namespace Engine {
namespace Reflection {

// One view of a boxed value. Views of different forms are distinct classes,
// so the dynamic class of a holder tells its form exactly.
class CValue::CInstanceBase
{
public:
    CInstanceBase() = default;
    CInstanceBase(const CInstanceBase&) = delete;
    CInstanceBase& operator=(const CInstanceBase&) = delete;
    virtual ~CInstanceBase() = default;
    // A new holder of the same class and content; the caller owns it.
    virtual CInstanceBase* Clone() const = 0;
};

// X is a form: T (holds a T), or T& / const T& (hold the address of a T kept
// by another holder of the same box).
template <class X> class CValue::CInstance final : public CValue::CInstanceBase
{
public:
    using Stored = std::conditional_t<std::is_reference<X>::value, std::remove_reference_t<X>*, X>;

    explicit CInstance(const Stored& value) : m_value(value) {}
    CInstanceBase* Clone() const override { return new CInstance(m_value); }

    X Get() const
    {
        if constexpr (std::is_reference<X>::value)
            return *m_value;
        else
            return m_value;
    }

    Stored m_value;
};

// A box keeps its three holders inside itself (one allocation per value);
// the base only points at them, the reference views being null where a box
// kind has none.
class CValue::CInstanceBoxBase
{
public:
    CInstanceBoxBase() = default;
    CInstanceBoxBase(const CInstanceBoxBase&) = delete;
    CInstanceBoxBase& operator=(const CInstanceBoxBase&) = delete;
    virtual ~CInstanceBoxBase() = default;

    // Boxes of small values come from per-thread free lists instead of the
    // general heap: boxing is on every reflected call's path. A box keeps
    // its address for its whole life either way.
    static void* operator new(std::size_t size);
    static void operator delete(void* box, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
    static void operator delete(void* box, std::size_t, std::align_val_t alignment) noexcept
    {
        ::operator delete(box, alignment);
    }

    // A ref_ptr box for the object of a T* box whose class has a ref_ptr
    // type; null for every other box. The caller owns the result.
    virtual CInstanceBoxBase* MakeRefPtrBox() const { return nullptr; }
    // A T* box for the object of a ref_ptr<T> box; null for every other box.
    // The caller owns the result; the object stays owned by the ref_ptr.
    virtual CInstanceBoxBase* MakePointerBox() const { return nullptr; }
    // An independent copy; the caller owns it.
    virtual CInstanceBoxBase* Clone() const = 0;
    virtual CTypeInfo* GetStaticType() const = 0;
    virtual CTypeInfo* GetPointeeType() const { return nullptr; }
    virtual bool IsNull() const = 0;
    virtual void* GetObject() const { return nullptr; }
    // Copies the content of a box of the same class into this one, keeping
    // the addresses of the views; false when the classes differ or the type
    // cannot be assigned.
    virtual bool AssignFrom(const CInstanceBoxBase& other) = 0;

    CInstanceBase* GetValueHolder() const { return m_pValue; }
    CInstanceBase* GetRefHolder() const { return m_pRef; }
    CInstanceBase* GetConstRefHolder() const { return m_pConstRef; }

protected:
    CInstanceBase* m_pValue = nullptr;
    CInstanceBase* m_pRef = nullptr;
    CInstanceBase* m_pConstRef = nullptr;
};

// A copyable value type T.
template <class T> class CValue::CInstanceBox final : public CValue::CInstanceBoxBase
{
public:
    explicit CInstanceBox(const T& value) : m_value(value), m_ref(&m_value.m_value), m_constRef(&m_value.m_value)
    {
        m_pValue = &m_value;
        m_pRef = &m_ref;
        m_pConstRef = &m_constRef;
    }

    CInstanceBoxBase* Clone() const override
    {
        auto* box = new CInstanceBox(m_value.m_value);
        box->m_bNull = m_bNull;
        return box;
    }
    CTypeInfo* GetStaticType() const override { return ::Engine::Reflection::GetType<T>(); }
    void Set(const T& value) { m_value.m_value = value; }
    // Never set by any operation; only copied.
    bool IsNull() const override { return m_bNull; }
    bool AssignFrom(const CInstanceBoxBase& other) override
    {
        const auto* source = dynamic_cast<const CInstanceBox*>(&other);
        if constexpr (std::is_copy_assignable<T>::value) {
            if (source && source != this)
                m_value.m_value = source->m_value.m_value;
        }
        return source != nullptr && std::is_copy_assignable<T>::value;
    }

private:
    CInstance<T> m_value;
    CInstance<T&> m_ref;
    CInstance<const T&> m_constRef;
    bool m_bNull = false;
};

// A pointer P = T* or const T*; the pointee is never owned.
template <class P> class CValue::CPtrInstanceBox final : public CValue::CInstanceBoxBase
{
    static_assert(std::is_pointer<P>::value, "a pointer box holds a pointer");
    using Pointee = std::remove_pointer_t<P>;
    using Object = std::remove_cv_t<Pointee>;
    static_assert(!std::is_function<Pointee>::value, "function pointers are not values");

public:
    explicit CPtrInstanceBox(P pointer) : m_value(pointer), m_ref(&m_value.m_value), m_constRef(&m_value.m_value)
    {
        m_pValue = &m_value;
        m_pRef = &m_ref;
        m_pConstRef = &m_constRef;
    }

    CInstanceBoxBase* MakeRefPtrBox() const override;
    CInstanceBoxBase* Clone() const override { return new CPtrInstanceBox(m_value.m_value); }
    void Set(P pointer) { m_value.m_value = pointer; }
    CTypeInfo* GetStaticType() const override { return ::Engine::Reflection::GetType<P>(); }
    // The dynamic class for polymorphic classes, else the static one.
    CTypeInfo* GetPointeeType() const override
    {
        P pointer = m_value.m_value;
        if (!pointer)
            return nullptr;
        if constexpr (std::is_polymorphic<Object>::value)
            return GetTypeRegistry().GetType(typeid(*pointer));
        else
            return ::Engine::Reflection::GetType<Object>();
    }
    bool IsNull() const override { return m_value.m_value == nullptr; }
    void* GetObject() const override { return const_cast<void*>(static_cast<const volatile void*>(m_value.m_value)); }
    void* GetConstObject() const { return GetObject(); }
    bool AssignFrom(const CInstanceBoxBase& other) override
    {
        const auto* source = dynamic_cast<const CPtrInstanceBox*>(&other);
        if (source)
            m_value.m_value = source->m_value.m_value;
        return source != nullptr;
    }

private:
    CInstance<P> m_value;
    CInstance<P&> m_ref;
    CInstance<P const&> m_constRef;
};

// A ref_ptr<T> of a reference-counted class; no reference views.
template <class T> class CValue::CRefPtrInstanceBox final : public CValue::CInstanceBoxBase
{
public:
    // Takes one strong reference to the object (none for null).
    explicit CRefPtrInstanceBox(const ref_ptr<T>& pointer) : m_value(pointer) { m_pValue = &m_value; }

    CInstanceBoxBase* Clone() const override
    {
        auto* box = new CRefPtrInstanceBox(m_value.m_value);
        box->m_bNull = m_bNull;
        return box;
    }
    CInstanceBoxBase* MakePointerBox() const override { return new CPtrInstanceBox<T*>(m_value.m_value.Get()); }
    CTypeInfo* GetStaticType() const override { return ::Engine::Reflection::GetType<ref_ptr<T>>(); }
    bool IsNull() const override { return m_bNull; }
    void* GetObject() const override { return m_value.m_value.Get(); }
    bool AssignFrom(const CInstanceBoxBase& other) override
    {
        const auto* source = dynamic_cast<const CRefPtrInstanceBox*>(&other);
        if (source)
            m_value.m_value = source->m_value.m_value;
        return source != nullptr;
    }

private:
    CInstance<ref_ptr<T>> m_value;
    bool m_bNull = false;
};

template <class P> CValue::CInstanceBoxBase* CValue::CPtrInstanceBox<P>::MakeRefPtrBox() const
{
    if constexpr (!std::is_const<Pointee>::value && std::is_base_of<CReferenced, Object>::value) {
        if (::Engine::Reflection::GetType<Object>()->HasRefPtr())
            return new CRefPtrInstanceBox<Object>(ref_ptr<Object>(m_value.m_value));
    }
    return nullptr;
}

inline void* CValue::GetObject() const
{
    return m_pBox ? m_pBox->GetObject() : nullptr;
}

template <class T> struct SBoxOf
{
    using Type = CValue::CInstanceBox<T>;
};
template <class T> struct SBoxOf<T*>
{
    using Type = CValue::CPtrInstanceBox<T*>;
};

template <class T, CValue::EnableIfTyped<T>> CValue& CValue::Assign(const T& value)
{
    using Box = typename SBoxOf<T>::Type;
    if (!m_pBox || typeid(*m_pBox) != typeid(Box) || !std::is_copy_assignable<T>::value)
        return *this = CValue(value);
    if constexpr (std::is_copy_assignable<T>::value) {
        delete m_pKept;
        m_pKept = nullptr;
        static_cast<Box*>(m_pBox)->Set(value);
        m_pType = m_pBox->GetStaticType();
        m_pPointeeType = nullptr;
        m_bPointeeKnown = false;
    }
    return *this;
}

template <class T, CValue::EnableIfTyped<T>> CValue::CValue(const T& value)
    : m_pBox(nullptr), m_pType(nullptr), m_pPointeeType(nullptr)
{
    static_assert(!std::is_member_pointer<T>::value, "member pointers are not values");
    // The box's static type, found before the box exists so that a failure
    // leaves nothing behind.
    m_pType = ::Engine::Reflection::GetType<T>();
    m_bPointeeKnown = false;
    m_pBox = new typename SBoxOf<T>::Type(value);
}

} // namespace Reflection
} // namespace Engine
