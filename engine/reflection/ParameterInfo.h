// One parameter of a reflected constructor or method.
#pragma once

#include <cstdint>
#include <string>

namespace Engine {
namespace Reflection {

class CTypeInfo;

struct CParameterInfo
{
    std::string m_name;            // as registered ("pTarget", "value")
    CTypeInfo* m_pType = nullptr;  // not owned
    uint32_t m_flags = 0;          // part of parameter-list equality
};

} // namespace Reflection
} // namespace Engine
