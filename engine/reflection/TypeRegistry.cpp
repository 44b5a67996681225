/*
 * Keeps one current entry per native type, together with the name and converter tables that refer
 * to those entries by raw pointer. All state sits in STables, built by the first call that needs
 * it and freed by Destroy, after which the next call builds it anew. A registration obtains its
 * entry from RegisterType, enters the name and then links the pointer forms, which marks the entry
 * complete. Registering a complete entry again retires it instead of freeing it, so pointers to it
 * hold until Destroy. Two counters outlive the tables and tell caches when to look again.
 */
#include "engine/reflection/TypeRegistry.h"

#include "engine/core/Exception.h"
#include "engine/reflection/Converter.h"
#include "engine/reflection/ReflectionException.h"

#include <cstdlib>
#include <memory>
#include <set>
#include <typeindex>

namespace Engine {
namespace Reflection {

struct CTypeRegistry::STables
{
    std::map<std::type_index, std::unique_ptr<CTypeInfo>> types;
    // Entries replaced by a second registration: pointer types and the name
    // map may still refer to them.
    std::vector<std::unique_ptr<CTypeInfo>> retired;
    CTypeInfo* pVoidType = nullptr;
    std::map<CTypeInfo*, CConverterMap, CTypeInfoSequenceLess> converters;
    std::map<CTypeInfo*, CConverterMap, CTypeInfoSequenceLess> voidPtrConverters;
    std::map<std::string, CTypeInfo*> names;
    std::vector<CTypeInfo*> registered;
    std::set<const CTypeInfo*> registeredSet;
    // Taken by each new entry, replacements included, so no two entries in these tables compare
    // equal under CTypeInfoSequenceLess.
    uint32_t nextSequence = 0;

    // The converter maps hold raw owning pointers, so they are emptied by hand. This body runs
    // before the members are destroyed, while the type entries still exist.
    ~STables()
    {
        FreeConverters(converters);
        FreeConverters(voidPtrConverters);
    }

    static void FreeConverters(std::map<CTypeInfo*, CConverterMap, CTypeInfoSequenceLess>& table)
    {
        for (auto& outer : table)
            for (auto& inner : outer.second)
                delete inner.second;
        table.clear();
    }
};

namespace {

void DestroyRegistryAtExit()
{
    GetTypeRegistry().Destroy();
}

void StoreConverter(std::map<CTypeInfo*, CConverterMap, CTypeInfoSequenceLess>& table, CTypeInfo* from, CTypeInfo* to,
                    CConverter* converter)
{
    // Holds the converter while the map look-ups below may allocate and throw; the slot takes
    // ownership only at the release.
    std::unique_ptr<CConverter> owned(converter);
    CConverter*& slot = table[from][to];
    delete slot;
    slot = owned.release();
}

} // namespace

CTypeRegistry& GetTypeRegistry()
{
    // Constant-initialised and trivially destructible: usable from any static
    // initialiser or destructor, in any library, in any order.
    static CTypeRegistry s_registry;
    // Runs once, on the first call. Exit handlers and static destructors run in reverse order, so
    // statics whose construction finishes after this call are destroyed before the tables are
    // freed.
    static const bool s_exitHandler = std::atexit(DestroyRegistryAtExit) == 0;
    (void)s_exitHandler;
    return s_registry;
}

CTypeRegistry::STables& CTypeRegistry::GetTables()
{
    if (m_pTables)
        return *m_pTables;
    // Must be assigned before the calls below: CreateType and RegisterType call GetTables
    // themselves and would otherwise recurse without end.
    m_pTables = new STables;
    CTypeInfo* voidType = CreateType(typeid(void));
    m_pTables->pVoidType = voidType;
    CTypeInfo* voidPointer = RegisterType(typeid(void*), true);
    // void and void* are linked by hand, as no registration has run yet. Only the pointer is
    // marked complete.
    voidType->SetPointerType(voidPointer);
    voidPointer->SetName(voidType->GetName());
    voidPointer->SetNamespace(voidType->GetNamespace());
    voidPointer->SetPointeeType(voidType);
    voidPointer->SetIsComplete(true);
    return *m_pTables;
}

void CTypeRegistry::Destroy()
{
    delete m_pTables;
    m_pTables = nullptr;
    // The counters go on rising instead of restarting, so an entry cached by GetType<T> before the
    // tables were freed cannot pass for a current one.
    ++m_generation;
    ++m_converterVersion;
}

CTypeInfo* CTypeRegistry::GetType(const std::type_info& type)
{
    return RegisterType(type, false);
}

CTypeInfo* CTypeRegistry::RegisterType(const std::type_info& type, bool replace)
{
    STables& tables = GetTables();
    auto found = tables.types.find(std::type_index(type));
    if (found == tables.types.end())
        return CreateType(type);
    CTypeInfo* old = found->second.get();
    // An incomplete entry is returned even with replace set: it may have been created early
    // because another type named it, and its own registration now fills in that same object.
    if (!replace || !old->IsComplete())
        return old;
    // The new sequence number makes this a different key from the old entry in the converter
    // tables.
    auto fresh = std::make_unique<CTypeInfo>(type, tables.nextSequence++);
    fresh->SetName(old->GetName());
    fresh->SetNamespace(old->GetNamespace());
    fresh->SetAliases(old->GetAliases());
    // Growing the list first means that a failed allocation leaves the old entry in the map.
    tables.retired.reserve(tables.retired.size() + 1);
    tables.retired.push_back(std::move(found->second));
    found->second = std::move(fresh);
    ++m_generation;
    return found->second.get();
}

CTypeInfo* CTypeRegistry::CreateType(const std::type_info& type)
{
    STables& tables = GetTables();
    auto entry = std::make_unique<CTypeInfo>(type, tables.nextSequence++);
    CTypeInfo* result = entry.get();
    // Coming from RegisterType the slot is always new and null; only a direct call can find an
    // entry here.
    std::unique_ptr<CTypeInfo>& slot = tables.types[std::type_index(type)];
    if (slot) {
        // Never free an entry others may point at: it retires like a replaced one.
        tables.retired.push_back(std::move(slot));
        ++m_generation;
    }
    slot = std::move(entry);
    return result;
}

void CTypeRegistry::RegisterTypeName(CTypeInfo* type)
{
    const std::string full = type->GetFullName();
    STables& tables = GetTables();
    auto inserted = tables.names.emplace(full, type);
    // Compares native types, not entries, so the fresh entry of a replaced type is accepted. The
    // name map keeps the first entry, while the fresh one is still appended to the registered
    // list.
    if (inserted.second || inserted.first->second->GetTypeId() == type->GetTypeId()) {
        if (tables.registeredSet.insert(type).second)
            tables.registered.push_back(type);
        return;
    }
    throw CReflectionException(FormatString("Duplicate type name found '%s'", full.c_str()));
}

// The type needs its name and namespace before this call, since both forms copy them here.
std::pair<CTypeInfo*, CTypeInfo*> CTypeRegistry::RegisterPointerForms(CTypeInfo* type, const std::type_info& pointer,
                                                                      const std::type_info& constPointer)
{
    CTypeInfo* forms[2] = {RegisterType(pointer, true), RegisterType(constPointer, true)};
    type->SetPointerType(forms[0]);
    type->SetConstPointerType(forms[1]);
    // CTypedMethodInfo reads this flag to demand a const member function for an object held as
    // const T*.
    forms[1]->SetIsConst(true);
    for (CTypeInfo* form : forms) {
        form->SetName(type->GetName());
        form->SetNamespace(type->GetNamespace());
        form->SetPointeeType(type);
        form->SetIsComplete(true);
    }
    // From here on, another RegisterType with replace set yields a new entry instead of this one.
    type->SetIsComplete(true);
    return {forms[0], forms[1]};
}

CTypeInfo* CTypeRegistry::FindType(const std::string& fullName)
{
    STables& tables = GetTables();
    auto found = tables.names.find(fullName);
    return found == tables.names.end() ? nullptr : found->second;
}

CTypeInfo* CTypeRegistry::GetVoidType()
{
    return GetTables().pVoidType;
}

void CTypeRegistry::RegisterConverter(CTypeInfo* from, CTypeInfo* to, CConverter* converter)
{
    StoreConverter(GetTables().converters, from, to, converter);
    ++m_converterVersion;
}

void CTypeRegistry::RegisterVoidPtrConverter(CTypeInfo* voidPointer, CTypeInfo* to, CConverter* converter)
{
    // Kept in a table of its own, so FindConverters does not report these converters.
    StoreConverter(GetTables().voidPtrConverters, voidPointer, to, converter);
    ++m_converterVersion;
}

const CConverterMap* CTypeRegistry::FindConverters(CTypeInfo* from)
{
    STables& tables = GetTables();
    auto found = tables.converters.find(from);
    // Points into the live table: later registrations for this source type show through it, and
    // Destroy invalidates it.
    return found == tables.converters.end() ? nullptr : &found->second;
}

std::vector<CTypeInfo*> CTypeRegistry::GetAllTypes()
{
    // A snapshot, unlike the reference from GetRegisteredTypes, which a later registration can
    // grow during iteration.
    std::vector<CTypeInfo*> result;
    for (auto& entry : GetTables().types)
        result.push_back(entry.second.get());
    return result;
}

const std::vector<CTypeInfo*>& CTypeRegistry::GetRegisteredTypes()
{
    return GetTables().registered;
}

} // namespace Reflection
} // namespace Engine
