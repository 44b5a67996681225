// Converts a value of one registered type into a value of another. The
// registry's conversion table owns its converters.
#pragma once

#include <typeinfo>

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

    // Converters between object pointers also work on bare addresses, so
    // that a chain of them runs without a value per hop. The address of
    // the converted object (null for null, and for a failed checked
    // downcast), or false when the converter works on whole values only.
    virtual bool ConvertAddress(void* /*in*/, void*& /*out*/) const { return false; }
    // A value of the converter's target pointer type at that address (the
    // empty value when the converter works on whole values only).
    virtual CValue MakeTarget(void* address) const;
    // For a non-null address of the source pointer type of a polymorphic
    // class: the complete object's address and class. False otherwise.
    virtual bool FindCompleteObject(void* /*address*/, const void*& /*complete*/, const std::type_info*& /*type*/) const
    {
        return false;
    }
};

} // namespace Reflection
} // namespace Engine
