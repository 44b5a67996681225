// Strong and weak smart pointers over CReferenced.
//
// A ref_ptr holds one strong reference, a weak_ref_ptr one weak reference.
// Implicit conversions go only from derived to base; anything else needs
// static_ref_cast or dynamic_ref_cast. A ref_ptr made from a weak pointer
// whose object has died is null: a destroyed object is never revived.
#pragma once

#include "engine/core/Referenced.h"

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace Engine {

template <class T> class weak_ref_ptr;

template <class T> class ref_ptr
{
public:
    template <class U> using EnableIfConvertible = std::enable_if_t<std::is_convertible<U*, T*>::value, int>;

    ref_ptr() = default;
    ref_ptr(std::nullptr_t) {}
    ref_ptr(T* p) : m_p(p) { Acquire(); }
    ref_ptr(const ref_ptr& other) : m_p(other.m_p) { Acquire(); }
    ref_ptr(ref_ptr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    template <class U, EnableIfConvertible<U> = 0> ref_ptr(const ref_ptr<U>& other) : m_p(other.get_raw())
    {
        Acquire();
    }
    template <class U, EnableIfConvertible<U> = 0> explicit ref_ptr(const weak_ref_ptr<U>& other)
        : m_p(other.IsValid() ? other.get_raw() : nullptr)
    {
        Acquire();
    }
    ~ref_ptr() { Reset(); }

    ref_ptr& operator=(const ref_ptr& other)
    {
        Reset(other.m_p);
        return *this;
    }
    ref_ptr& operator=(ref_ptr&& other) noexcept
    {
        if (this != &other) {
            T* old = m_p;
            m_p = other.m_p;
            other.m_p = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }
    ref_ptr& operator=(T* p)
    {
        Reset(p);
        return *this;
    }
    template <class U, EnableIfConvertible<U> = 0> ref_ptr& operator=(const ref_ptr<U>& other)
    {
        Reset(other.get_raw());
        return *this;
    }

    // The new reference is taken before the old one is dropped, so assigning
    // an object to a pointer that already holds it is safe.
    void Reset(T* p)
    {
        T* old = m_p;
        m_p = p;
        Acquire();
        if (old)
            old->Release();
    }
    void Reset()
    {
        if (m_p) {
            T* old = m_p;
            m_p = nullptr;
            old->Release();
        }
    }

    ENGINE_NO_VPTR_CHECK bool IsValid() const { return m_p != nullptr && m_p->IsAlive(); }
    explicit operator bool() const { return IsValid(); }
    T* Get() const { return IsValid() ? m_p : nullptr; }
    T* get_raw() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    operator T*() const { return m_p; }

private:
    void Acquire()
    {
        if (m_p)
            m_p->AddRef();
    }

    T* m_p = nullptr;
};

template <class T> class weak_ref_ptr
{
public:
    template <class U> using EnableIfConvertible = std::enable_if_t<std::is_convertible<U*, T*>::value, int>;

    weak_ref_ptr() = default;
    weak_ref_ptr(std::nullptr_t) {}
    weak_ref_ptr(T* p) : m_p(p) { Acquire(); }
    weak_ref_ptr(const weak_ref_ptr& other) : m_p(other.m_p) { Acquire(); }
    template <class U, EnableIfConvertible<U> = 0> weak_ref_ptr(const weak_ref_ptr<U>& other) : m_p(other.get_raw())
    {
        Acquire();
    }
    template <class U, EnableIfConvertible<U> = 0> weak_ref_ptr(const ref_ptr<U>& other) : m_p(other.get_raw())
    {
        Acquire();
    }
    ~weak_ref_ptr() { Reset(); }

    weak_ref_ptr& operator=(const weak_ref_ptr& other)
    {
        Reset(other.m_p);
        return *this;
    }
    weak_ref_ptr& operator=(T* p)
    {
        Reset(p);
        return *this;
    }
    template <class U, EnableIfConvertible<U> = 0> weak_ref_ptr& operator=(const ref_ptr<U>& other)
    {
        Reset(other.get_raw());
        return *this;
    }

    ENGINE_NO_VPTR_CHECK void Reset(T* p)
    {
        T* old = m_p;
        m_p = p;
        Acquire();
        if (old)
            old->ReleaseWeak();
    }
    ENGINE_NO_VPTR_CHECK void Reset()
    {
        if (m_p) {
            T* old = m_p;
            m_p = nullptr;
            old->ReleaseWeak();
        }
    }

    ENGINE_NO_VPTR_CHECK bool IsValid() const { return m_p != nullptr && m_p->IsAlive(); }
    explicit operator bool() const { return IsValid(); }
    // The object while it is alive, else null.
    T* Get() const { return IsValid() ? m_p : nullptr; }
    T* get_raw() const { return m_p; }
    ref_ptr<T> Lock() const { return ref_ptr<T>(Get()); }

    // Equal when both point at the same live object or neither points at one.
    bool operator==(const weak_ref_ptr& other) const { return Get() == other.Get(); }
    bool operator!=(const weak_ref_ptr& other) const { return !(*this == other); }

private:
    void Acquire()
    {
        if (m_p)
            m_p->AddWeakRef();
    }

    T* m_p = nullptr;
};

template <class T, class U> ref_ptr<T> static_ref_cast(const ref_ptr<U>& p)
{
    return ref_ptr<T>(static_cast<T*>(p.get_raw()));
}

template <class T, class U> ref_ptr<T> dynamic_ref_cast(const ref_ptr<U>& p)
{
    return ref_ptr<T>(dynamic_cast<T*>(p.get_raw()));
}

} // namespace Engine

template <class T> struct std::hash<Engine::ref_ptr<T>>
{
    size_t operator()(const Engine::ref_ptr<T>& p) const { return std::hash<T*>()(p.get_raw()); }
};
