// Naming rules of registered types: template names are registered with
// " COMMA " in place of the commas of their argument lists, and a full name
// splits into namespace and name at its last "::" outside angle brackets.
#pragma once

#include <string>

namespace Engine {
namespace Reflection {

// Every " COMMA " becomes ", ".
std::string ReplaceCommaMarkers(const std::string& text);

// "Engine::Geometry::CPoint" gives "Engine::Geometry" and "CPoint"; a "::"
// between angle brackets is part of a template argument, not a separator.
void SplitQualifiedTypeName(const std::string& full, std::string& name, std::string& nameSpace);

} // namespace Reflection
} // namespace Engine
