// The process-wide registry of reflected types.
//
// Registrations run in static initialisers of every module before main; the
// registry is created on first use (GetTypeRegistry), so it exists before the
// first registration whatever the order of libraries, and its tables are
// freed by an exit handler. After start-up the registry is only read. It has
// no lock: registration and use happen on the main thread.
//
// Registration order. Each module has ONE registration function that calls
// its registrations (CReflector, Reflector.h) in a fixed order, and ONE
// static initialiser that calls that function:
//
//   // engine/controls/ControlsRegistration.cpp
//   void RegisterControlsTypes() { RegisterControl(); RegisterDialog(); ... }
//   namespace { const bool s_registered = (RegisterControlsTypes(), true); }
//
// No other static initialiser of the module may register anything: the order
// of initialisers across one library's object files is unspecified. Modules
// are shared libraries, so every object file loads, and the dynamic loader
// runs a library's initialisers after those of the libraries it depends on;
// the module order is therefore the dependency order (reflection's core types
// first, then controls, scene, place objects, game), the same on every run.
// A registration may name types (bases, parameters) registered later: their
// entries are created empty and filled in by their own registration.
#pragma once

#include "engine/reflection/TypeInfo.h"

#include <cstdint>
#include <map>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Engine {
namespace Reflection {

class CConverter;

// Orders type entries by creation, so that iteration never depends on
// addresses.
struct CTypeInfoSequenceLess
{
    bool operator()(const CTypeInfo* a, const CTypeInfo* b) const { return a->GetSequence() < b->GetSequence(); }
};

// Target type → converter, for one source type.
using CConverterMap = std::map<CTypeInfo*, CConverter*, CTypeInfoSequenceLess>;

class CTypeRegistry
{
public:
    constexpr CTypeRegistry() = default;

    // The entry of a native type, created empty when there is none. Never
    // null; never throws apart from allocation failure.
    CTypeInfo* GetType(const std::type_info& type);
    // As GetType, but with replace set an entry that is complete (fully
    // registered before) is replaced by a fresh one that keeps only its name,
    // namespace and aliases. The old entry stays alive with the registry.
    CTypeInfo* RegisterType(const std::type_info& type, bool replace);
    // A new empty entry in the type map; an entry the type had before is
    // retired (kept alive with the registry), never freed.
    CTypeInfo* CreateType(const std::type_info& type);
    // Enters the type under its full name. Silent when the name already
    // stands for the same native type (the first entry keeps it); throws
    // CReflectionException "Duplicate type name found '%s'" when it stands for
    // another one.
    void RegisterTypeName(CTypeInfo* type);
    // The pointer-forms step of a registration: registers T* and const T*
    // (replacing complete entries), names them after T, links them both ways
    // and marks all three complete. Returns the pointer and const-pointer
    // entries; their constructors and comparators are the caller's to add.
    std::pair<CTypeInfo*, CTypeInfo*> RegisterPointerForms(CTypeInfo* type, const std::type_info& pointer,
                                                           const std::type_info& constPointer);
    // By exact full name; null when unknown. Pointer forms are never found.
    CTypeInfo* FindType(const std::string& fullName);

    // The type of void: the static type of every empty value.
    CTypeInfo* GetVoidType();

    // Take ownership; a later converter for the same pair replaces the earlier.
    void RegisterConverter(CTypeInfo* from, CTypeInfo* to, CConverter* converter);
    void RegisterVoidPtrConverter(CTypeInfo* voidPointer, CTypeInfo* to, CConverter* converter);
    // The converters from a type, or null when it has none.
    const CConverterMap* FindConverters(CTypeInfo* from);

    // Every current entry (replaced ones excluded), in the type map's order;
    // sort by GetSequence for the order of creation.
    std::vector<CTypeInfo*> GetAllTypes();
    // Every entry a registration has named (RegisterTypeName), in the order
    // of those registrations, replaced entries included: a type registered
    // twice appears twice.
    const std::vector<CTypeInfo*>& GetRegisteredTypes();

    // Changes whenever an entry is replaced or the tables are freed, so that
    // cached entries (GetType<T>) know to look again.
    uint32_t GetGeneration() const { return m_generation; }
    // Changes whenever a converter is registered or the tables are freed, so
    // that cached conversion chains know to search again.
    uint32_t GetConverterVersion() const { return m_converterVersion; }

    // Frees the tables; the exit handler calls it. A later use builds fresh
    // tables.
    void Destroy();

private:
    struct STables;
    STables& GetTables();

    STables* m_pTables = nullptr;
    uint32_t m_generation = 1;
    uint32_t m_converterVersion = 1;
};

CTypeRegistry& GetTypeRegistry();

// The entry of T as GetTypeRegistry().GetType(typeid(T)) returns it now,
// remembered until the registry replaces an entry.
template <class T> CTypeInfo* GetType()
{
    static CTypeInfo* s_pType = nullptr;
    static uint32_t s_generation = 0;
    CTypeRegistry& registry = GetTypeRegistry();
    if (s_generation != registry.GetGeneration()) {
        s_pType = registry.GetType(typeid(T));
        s_generation = registry.GetGeneration();
    }
    return s_pType;
}

} // namespace Reflection
} // namespace Engine
