/*
 * Maps each value type to the controller class that animates it by default. The first Get scans
 * the registered types for controller classes marked as defaults and reads the value type from
 * their attribute. Later lookups use the finished map, which SetDefaultController can extend or
 * override without the duplicate check of the scan.
 */
#include "engine/scene/ClassDir.h"

#include "engine/core/Exception.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/Controller.h"
#include "engine/scene/DefaultController.h"
#include "engine/scene/ValueTypeAttribute.h"

#include <memory>

namespace Engine {
namespace Scene {

using Reflection::CTypeInfo;

namespace {

// A static inside a function is constructed at its first use, so the holder is ready even when
// asked during the start-up of other statics.
std::unique_ptr<CClassDir>& Instance()
{
    static std::unique_ptr<CClassDir> s_instance;
    return s_instance;
}

} // namespace

CClassDir& CClassDir::Get()
{
    std::unique_ptr<CClassDir>& instance = Instance();
    if (!instance) {
        // The directory is filled before it is installed. If the scan throws, the half-filled one
        // is dropped and the holder stays empty.
        std::unique_ptr<CClassDir> created(new CClassDir);
        created->BuildDefaultControllers();
        instance = std::move(created);
    }
    return *instance;
}

// References from an earlier Get dangle after this, and entries made through SetDefaultController
// are lost, because a new build reads the registry alone.
void CClassDir::Destroy()
{
    Instance().reset();
}

// The class must not be null; null comes back only for a class without the attribute or an
// attribute without a type.
CTypeInfo* CClassDir::FindValueType(const CTypeInfo* controllerClass)
{
    const auto* attribute = controllerClass->GetCustomAttribute<IValueTypeAttribute>();
    return attribute ? attribute->GetValueType() : nullptr;
}

void CClassDir::BuildDefaultControllers()
{
    Reflection::CTypeRegistry& registry = Reflection::GetTypeRegistry();
    CTypeInfo* controllerType = Reflection::GetType<CController>();
    for (CTypeInfo* type : registry.GetRegisteredTypes()) {
        // A class registered twice is listed twice; only its current entry counts.
        if (registry.GetType(type->GetTypeId()) != type || !type->IsDerivedFrom(controllerType))
            continue;
        if (!type->GetCustomAttribute<IDefaultController>())
            continue;
        CTypeInfo* valueType = FindValueType(type);
        if (!valueType)
            throw CException(
                FormatString("Controller \"%s\" Value Type Attribute not Defined", type->GetFullName().c_str()));
        if (m_defaultControllers.count(valueType) != 0)
            throw CException(
                FormatString("Duplicate default controller for type '%s'", valueType->GetFullName().c_str()));
        m_defaultControllers[valueType] = type;
    }
}

CTypeInfo* CClassDir::FindDefaultController(CTypeInfo* valueType) const
{
    auto found = m_defaultControllers.find(valueType);
    return found == m_defaultControllers.end() ? nullptr : found->second;
}

void CClassDir::SetDefaultController(CTypeInfo* valueType, CTypeInfo* controllerClass)
{
    m_defaultControllers[valueType] = controllerClass;
}

} // namespace Scene
} // namespace Engine
