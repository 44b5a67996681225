// Converts a value of one registered type into a value of another. The
// registry's conversion table owns its converters.
#pragma once

namespace Engine {
namespace Reflection {

class CValue;

class CConverter
{
public:
    CConverter() = default;
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;
    virtual ~CConverter() = default;

    // Writes the converted value into out and returns it.
    virtual CValue& Convert(CValue& out, const CValue& in) const = 0;
};

} // namespace Reflection
} // namespace Engine
