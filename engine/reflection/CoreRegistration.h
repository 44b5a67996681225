// The reflection module's own registrations: CReferenced, the colour, the
// geometry value types, the primitive and string types. The module's static
// initialiser (CoreRegistration.cpp) calls RegisterReflectionTypes once, and
// it runs the parts below in this fixed order; nothing else calls them.
//
// The colour is registered twice, first and last. The second registration
// replaces the entry that the native type reaches (GetType<CColor>, every
// CColor value: "0x%08x" text, a rejecting parser, no arithmetic), while the
// name "Engine::CColor" keeps the first entry (addition and subtraction,
// empty text, no parser). Data written through either path has always had
// these forms.
#pragma once

namespace Engine {
namespace Reflection {

// Runs the parts once; later calls do nothing.
void RegisterReflectionTypes();

void RegisterReferencedType();
void RegisterColorByName();
// CAXYZ, CVector2, CVector3, CVector4, CPoint.
void RegisterGeometryTypes();
// The seventeen: the character, integer, bool and floating types,
// std::string and Engine::CString.
void RegisterPrimitiveTypes();
void RegisterColorByNativeType();

} // namespace Reflection
} // namespace Engine
