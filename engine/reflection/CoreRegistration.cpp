/*
 * Puts the module's own value types and CReferenced into the type registry during static
 * initialisation. The initialiser at the end calls RegisterReflectionTypes, which runs the parts
 * one after another, and the value type parts here hand the reflector a comparator, a calculator,
 * a formatter and a parser for each type. The parts pass nothing to each other directly; they meet
 * only in the registry, so their order decides which entry a later look-up reaches.
 */
#include "engine/reflection/CoreRegistration.h"

#include "engine/core/Referenced.h"
#include "engine/reflection/AXYZ.h"
#include "engine/reflection/AddSubCalculator.h"
#include "engine/reflection/Color.h"
#include "engine/reflection/ColorTypeFormatter.h"
#include "engine/reflection/EmptyColorTypeFormatter.h"
#include "engine/reflection/GeometryTypeFormatter.h"
#include "engine/reflection/PartialOrderComparator.h"
#include "engine/reflection/Point.h"
#include "engine/reflection/Reflector.h"
#include "engine/reflection/RejectingTypeParser.h"
#include "engine/reflection/Vector2.h"
#include "engine/reflection/Vector2TypeParser.h"
#include "engine/reflection/Vector3.h"
#include "engine/reflection/Vector4.h"
#include "engine/reflection/VoidCalculator.h"

namespace Engine {
namespace Reflection {
namespace {

// The parser is the one piece that differs between the geometry types, so the caller supplies it;
// the rest follows from T.
template <class T> void RegisterGeometryType(const char* name, CTypeParser* parser)
{
    ReflectValue<T>(name).ValueType(new CPartialOrderComparator<T>, new CAddSubCalculator<T>,
                                    new Formatters::CGeometryTypeFormatter<T>, parser);
}

} // namespace

void RegisterReflectionTypes()
{
    static bool s_done = false;
    if (s_done)
        return;
    // Set before the parts run, so a call arriving from inside one of them returns at once instead
    // of registering everything a second time.
    s_done = true;
    RegisterReferencedType();
    // Has to stay ahead of RegisterColorByNativeType: both register CColor under the same name,
    // and which entry the name keeps and which the native type reaches depends on who came first.
    RegisterColorByName();
    RegisterGeometryTypes();
    RegisterPrimitiveTypes();
    RegisterColorByNativeType();
}

void RegisterReferencedType()
{
    // Abstract, and without the void* converter: nothing is ever created or
    // cast as a bare CReferenced.
    CReflector<CReferenced>("Engine::CReferenced", true).WithRefPtr();
}

void RegisterColorByName()
{
    ReflectValue<CColor>("Engine::CColor")
        .ValueType(new CPartialOrderComparator<CColor>, new CAddSubCalculator<CColor>,
                   new Formatters::CEmptyColorTypeFormatter, nullptr);
}

void RegisterGeometryTypes()
{
    using namespace Geometry;
    RegisterGeometryType<CAXYZ>("Engine::Geometry::CAXYZ", new Formatters::CRejectingTypeParser);
    RegisterGeometryType<CVector2>("Engine::Geometry::CVector2", new Formatters::CVector2TypeParser);
    // A null parser registers none, unlike the rejecting parser object given to CAXYZ and CPoint.
    RegisterGeometryType<CVector3>("Engine::Geometry::CVector3", nullptr);
    RegisterGeometryType<CVector4>("Engine::Geometry::CVector4", nullptr);
    RegisterGeometryType<CPoint>("Engine::Geometry::CPoint", new Formatters::CRejectingTypeParser);
}

void RegisterColorByNativeType()
{
    ReflectValue<CColor>("Engine::CColor")
        .ValueType(new CPartialOrderComparator<CColor>, new CVoidCalculator<CColor>,
                   new Formatters::CColorTypeFormatter, new Formatters::CColorTypeParser);
}

namespace {

// The module's one registering static initialiser (see TypeRegistry.h).
const bool s_registered = (RegisterReflectionTypes(), true);

} // namespace

} // namespace Reflection
} // namespace Engine
