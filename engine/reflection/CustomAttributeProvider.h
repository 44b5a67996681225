// Base of everything that carries custom attributes: types, constructors,
// methods and properties. A provider owns its attributes and names its
// parents (the corresponding providers of the owner's direct bases), through
// which attribute look-ups fall back.
#pragma once

#include "engine/reflection/CustomAttribute.h"

#include <typeinfo>
#include <vector>

namespace Engine {
namespace Reflection {

class CCustomAttributeProvider
{
public:
    CCustomAttributeProvider() = default;
    CCustomAttributeProvider(const CCustomAttributeProvider&) = delete;
    CCustomAttributeProvider& operator=(const CCustomAttributeProvider&) = delete;
    // Deletes every attribute.
    virtual ~CCustomAttributeProvider();

    // Appends the parent providers, in base order, to the caller's list.
    virtual void GetParents(std::vector<const CCustomAttributeProvider*>& parents) const = 0;

    // Takes ownership. A second attribute of the same class is kept too.
    void AddCustomAttribute(CCustomAttribute* attribute);
    const std::vector<CCustomAttribute*>& GetCustomAttributes() const { return m_attributes; }

    // The first own attribute whose dynamic class is exactly A (a subclass
    // of A does not count), else the first found through the parents,
    // depth-first in parent order; null when there is none.
    template <class A> const A* GetCustomAttribute() const
    {
        return static_cast<const A*>(FindCustomAttribute(typeid(A)));
    }
    const CCustomAttribute* FindCustomAttribute(const std::type_info& type) const;

private:
    std::vector<CCustomAttribute*> m_attributes;
};

} // namespace Reflection
} // namespace Engine
