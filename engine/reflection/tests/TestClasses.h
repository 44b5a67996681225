// Small class hierarchies registered the way class registrations do it, for
// the registry, value and conversion tests:
//   CAlpha <- CBeta <- CDelta, CAlpha <- COther, CMulti : CLeft, CAlpha.
#pragma once

#include "engine/core/Referenced.h"
#include "engine/reflection/BaseConverters.h"
#include "engine/reflection/TypeRegistry.h"

#include <string>
#include <typeinfo>

namespace ReflectionTest {

class CAlpha : public Engine::CReferenced
{
public:
    int alpha = 1;
};
class CBeta : public CAlpha
{
public:
    int beta = 2;
};
class CDelta : public CBeta
{
public:
    int delta = 3;
};
class COther : public CAlpha
{};
class CLeft
{
public:
    virtual ~CLeft() = default;
    double left = 0.5;
};
class CMulti : public CLeft, public CAlpha
{};
// Never registered.
class CStranger : public CAlpha
{};

// Reflector construction without members: the type, its name, its pointer
// forms and its name-map entry.
template <class T> Engine::Reflection::CTypeInfo* RegisterTestType(const std::string& name)
{
    Engine::Reflection::CTypeRegistry& registry = Engine::Reflection::GetTypeRegistry();
    Engine::Reflection::CTypeInfo* type = registry.RegisterType(typeid(T), true);
    type->ApplyRegistrationName(name);
    registry.RegisterPointerForms(type, typeid(T*), typeid(const T*));
    registry.RegisterTypeName(type);
    return type;
}

// Registers the hierarchy once per process.
void RegisterTestClasses();

} // namespace ReflectionTest
