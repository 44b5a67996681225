/*
 * Owns a list of attributes and answers look-ups by class. A look-up tries the provider's own list
 * first, then repeats itself on the providers that the derived class names in GetParents.
 */
#include "engine/reflection/CustomAttributeProvider.h"

#include "engine/reflection/CustomAttribute.h"

#include <memory>
#include <typeinfo>

namespace Engine {
namespace Reflection {

CCustomAttributeProvider::~CCustomAttributeProvider()
{
    for (CCustomAttribute* attribute : m_attributes)
        delete attribute;
}

void CCustomAttributeProvider::AddCustomAttribute(CCustomAttribute* attribute)
{
    std::unique_ptr<CCustomAttribute> owned(attribute); // freed if the list cannot grow
    m_attributes.push_back(attribute);
    // The list owns the attribute from here on; without the release it would be deleted now and
    // again by the destructor.
    owned.release();
}

const CCustomAttribute* CCustomAttributeProvider::FindCustomAttribute(const std::type_info& type) const
{
    for (const CCustomAttribute* attribute : m_attributes) {
        // The dereference makes typeid report the dynamic class, so entries must not be null.
        if (typeid(*attribute) == type)
            return attribute;
    }
    std::vector<const CCustomAttributeProvider*> parents;
    GetParents(parents);
    for (const CCustomAttributeProvider* parent : parents) {
        if (const CCustomAttribute* found = parent->FindCustomAttribute(type))
            return found;
    }
    return nullptr;
}

} // namespace Reflection
} // namespace Engine
