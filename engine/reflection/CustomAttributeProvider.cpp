#include "engine/reflection/CustomAttributeProvider.h"

#include "engine/reflection/CustomAttribute.h"

#include <memory>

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
    owned.release();
}

} // namespace Reflection
} // namespace Engine
