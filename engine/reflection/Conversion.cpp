#include "engine/reflection/Conversion.h"

#include "engine/core/Exception.h"
#include "engine/reflection/CompositeConverter.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeRegistry.h"

#include <algorithm>
#include <string>

namespace Engine {
namespace Reflection {
namespace {

// Depth-first over the conversion table; every type is expanded at most once
// per search. Only the converter of the final hop goes into the path: each
// converter reads its input through typed access, which converts (searching
// again) from the value's type to the converter's source type.
bool FindPath(CTypeInfo* from, CTypeInfo* to, std::vector<const CConverter*>& path,
              std::vector<const CTypeInfo*>& visited)
{
    if (std::find(visited.begin(), visited.end(), from) != visited.end())
        return false;
    visited.push_back(from);
    const CConverterMap* converters = GetTypeRegistry().FindConverters(from);
    if (!converters)
        return false;
    auto direct = converters->find(to);
    if (direct != converters->end()) {
        path.push_back(direct->second);
        return true;
    }
    for (const auto& hop : *converters) {
        if (FindPath(hop.first, to, path, visited))
            return true;
    }
    return false;
}

bool IsConstPointer(const CTypeInfo* type)
{
    return type->IsConst() && type->IsPointer();
}

std::string DescribeType(const CTypeInfo* type)
{
    if (!type)
        return "(no type)";
    std::string name = type->GetFullName();
    return name.empty() ? std::string(type->GetTypeId().name()) : name;
}

} // namespace

CValue& CCompositeConverter::Convert(CValue& out, const CValue& in) const
{
    out = in;
    for (const CConverter* converter : m_converters) {
        CValue step;
        converter->Convert(step, out);
        out = std::move(step);
    }
    return out;
}

CValue TryConvertValue(CTypeInfo* target, const CValue& value)
{
    if (value.IsEmpty() || !value.GetType())
        throw CEmptyValueException();
    CTypeInfo* source = value.GetType();
    if (!target)
        return CValue();
    // The same entry, or another entry of the same native type (a type
    // registered twice): a copy that keeps the value's own type.
    if (source == target || source->GetTypeId() == target->GetTypeId())
        return value;
    if (IsConstPointer(source) && target->IsPointer() && !target->IsConst())
        return CValue();
    std::vector<const CConverter*> path;
    std::vector<const CTypeInfo*> visited;
    if (!FindPath(source, target, path, visited))
        return CValue();
    const CCompositeConverter composite(std::move(path));
    CValue result;
    composite.Convert(result, value);
    return result;
}

CValue ConvertValue(CTypeInfo* target, const CValue& value)
{
    CValue result = TryConvertValue(target, value);
    if (result.IsEmpty()) {
        throw CNoConversionException(FormatString("ConvertValue : FAILED : no conversion from '%s' to '%s'",
                                                  DescribeType(value.GetType()).c_str(), DescribeType(target).c_str()));
    }
    return result;
}

} // namespace Reflection
} // namespace Engine
