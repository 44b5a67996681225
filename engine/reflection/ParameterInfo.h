// One parameter of a reflected constructor or method.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
namespace Reflection {

class CTypeInfo;

struct CParameterInfo
{
    std::string m_name; // as registered ("pTarget", "value")
    CTypeInfo* m_pType = nullptr; // not owned
    uint32_t m_flags = 0; // part of parameter-list equality
};

// The same length and, position by position, parameter types of the same
// native type and equal flags. Names do not count.
bool HaveEqualParameters(const std::vector<CParameterInfo>& a, const std::vector<CParameterInfo>& b);

} // namespace Reflection
} // namespace Engine
