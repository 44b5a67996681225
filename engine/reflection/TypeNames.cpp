#include "engine/reflection/TypeNames.h"

namespace Engine {
namespace Reflection {

std::string ReplaceCommaMarkers(const std::string& text)
{
    static const std::string marker = " COMMA ";
    std::string result = text;
    // Searching from the start again after each replacement is what the
    // registered names were written against; ", " cannot recreate a marker,
    // so this ends.
    for (std::string::size_type at = result.find(marker); at != std::string::npos; at = result.find(marker))
        result.replace(at, marker.size(), ", ");
    return result;
}

void SplitQualifiedTypeName(const std::string& full, std::string& name, std::string& nameSpace)
{
    int depth = 0;
    std::string::size_type separator = std::string::npos;
    for (std::string::size_type i = 0; i < full.size(); ++i) {
        if (full[i] == '<')
            ++depth;
        else if (full[i] == '>')
            --depth;
        else if (depth == 0 && full[i] == ':' && i + 1 < full.size() && full[i + 1] == ':')
            separator = i;
    }
    if (separator == std::string::npos) {
        nameSpace.clear();
        name = full;
        return;
    }
    name = full.substr(separator + 2);
    nameSpace = full.substr(0, separator);
}

} // namespace Reflection
} // namespace Engine
