// CClassDir: the process-wide directory of the scene classes: which
// controller class animates each value type. Built on first use from the
// registered controller classes that carry IDefaultController; lives until
// exit (or Destroy).
#pragma once

#include <map>

namespace Engine {
namespace Reflection {
class CTypeInfo;
}

namespace Scene {

class CClassDir
{
public:
    // Builds the directory on first use. Throws CException "Controller \"%s\"
    // Value Type Attribute not Defined" for a default controller without a
    // value type, "Duplicate default controller for type '%s'" for a second
    // default of one value type; the next use tries again.
    static CClassDir& Get();
    // Forgets the directory; the next Get builds it anew.
    static void Destroy();

    // The default controller class of a value type, or null.
    Reflection::CTypeInfo* FindDefaultController(Reflection::CTypeInfo* valueType) const;
    // Enters or replaces one entry (for classes registered after the build).
    void SetDefaultController(Reflection::CTypeInfo* valueType, Reflection::CTypeInfo* controllerClass);
    // The value type a controller class names through its attribute, or null.
    static Reflection::CTypeInfo* FindValueType(const Reflection::CTypeInfo* controllerClass);

private:
    CClassDir() = default;
    void BuildDefaultControllers();

    std::map<Reflection::CTypeInfo*, Reflection::CTypeInfo*> m_defaultControllers;
};

} // namespace Scene
} // namespace Engine
