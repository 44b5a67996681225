// Base of everything that carries custom attributes: types, constructors,
// methods and properties. A provider owns its attributes and names its
// parents (the corresponding providers of the owner's direct bases), through
// which attribute look-ups fall back.
#pragma once

#include <vector>

namespace Engine {
namespace Reflection {

class CCustomAttribute;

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

private:
    std::vector<CCustomAttribute*> m_attributes;
};

} // namespace Reflection
} // namespace Engine
