#include "engine/reflection/Conversion.h"

#include "engine/core/Exception.h"
#include "engine/reflection/CompositeConverter.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeRegistry.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {
namespace Reflection {
namespace {

// Depth-first over the conversion table; every type is expanded at most once
// per search. Only the converter of the final hop goes into the path, and its
// source type into lastSource: each converter reads its input through typed
// access, which converts (searching again) from the value's type to the
// converter's source type.
bool FindPath(CTypeInfo* from, CTypeInfo* to, std::vector<const CConverter*>& path,
              std::vector<const CTypeInfo*>& visited, CTypeInfo*& lastSource)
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
        lastSource = from;
        return true;
    }
    for (const auto& hop : *converters) {
        if (FindPath(hop.first, to, path, visited, lastSource))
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

// How a value of one type becomes one of another. The search gives the
// converter of the final hop; its typed read converts the value to the hop's
// source type first (a nested conversion). Where every nested conversion
// exists, the whole chain is kept and run step by step, each converter fed
// the previous one's result, of exactly its source type: the same converters
// in the same order as the nested reads would run them. Otherwise only the
// final hop is kept, and its read reports the failure as before.
struct SChain
{
    bool exists = false;
    bool complete = false; // steps is the whole chain, not just the final hop
    bool addresses = false; // complete, and every step converts bare addresses
    std::vector<const CConverter*> steps;
    // The last object class an address chain ran for: the result depends
    // only on the complete object's class and where in it the source
    // pointer points, so the next object of that class is placed without
    // running the hops (checked downcasts above all).
    struct SLast
    {
        const std::type_info* type = nullptr;
        std::ptrdiff_t source = 0; // source address minus complete object
        bool null = false; // the chain gave null
        std::ptrdiff_t result = 0; // result address minus complete object
    };
    mutable SLast last;
};

// One per thread: the registry is read-only after start-up, and conversions
// may run on any thread.
class CChainCache
{
public:
    const SChain& Get(CTypeInfo* from, CTypeInfo* to)
    {
        const CTypeRegistry& registry = m_registry;
        const uint64_t stamp = uint64_t(registry.GetGeneration()) << 32 | registry.GetConverterVersion();
        if (stamp != m_stamp) {
            m_recent.fill(SRecent());
            m_chains.clear();
            m_stamp = stamp;
        }
        const size_t slot = (reinterpret_cast<uintptr_t>(from) * 31 + reinterpret_cast<uintptr_t>(to)) / 16;
        SRecent& recent = m_recent[slot % m_recent.size()];
        if (recent.from != from || recent.to != to || !recent.chain)
            recent = SRecent{from, to, &Find(from, to)};
        return *recent.chain;
    }

private:
    struct SKeyHash
    {
        size_t operator()(const std::pair<CTypeInfo*, CTypeInfo*>& key) const
        {
            return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
        }
    };
    struct SRecent
    {
        CTypeInfo* from = nullptr;
        CTypeInfo* to = nullptr;
        const SChain* chain = nullptr;
    };

    // Entries never move (the map is node-based), so the recent list and
    // callers up the recursion may hold on to them.
    const SChain& Find(CTypeInfo* from, CTypeInfo* to)
    {
        auto [it, inserted] = m_chains.try_emplace(std::make_pair(from, to));
        SChain& entry = it->second;
        // An entry still being built (a cycle of nested conversions) reads
        // as incomplete, so the outer chain keeps only its final hop.
        if (!inserted)
            return entry;
        if (IsConstPointer(from) && to->IsPointer() && !to->IsConst())
            return entry;
        std::vector<const CConverter*> path;
        std::vector<const CTypeInfo*> visited;
        CTypeInfo* lastSource = nullptr;
        if (!FindPath(from, to, path, visited, lastSource))
            return entry;
        const CConverter* last = path.back();
        if (lastSource == from || lastSource->GetTypeId() == from->GetTypeId()) {
            entry.steps = {last};
            entry.complete = true;
        } else {
            const SChain& inner = Find(from, lastSource);
            if (inner.exists && inner.complete) {
                entry.steps = inner.steps;
                entry.steps.push_back(last);
                entry.complete = true;
            } else {
                entry.steps = {last};
            }
        }
        entry.exists = true;
        entry.addresses = entry.complete && from->IsPointer();
        for (const CConverter* step : entry.steps) {
            void* probe = nullptr;
            entry.addresses = entry.addresses && step->ConvertAddress(nullptr, probe);
        }
        return entry;
    }

    const CTypeRegistry& m_registry = GetTypeRegistry();
    uint64_t m_stamp = 0;
    std::unordered_map<std::pair<CTypeInfo*, CTypeInfo*>, SChain, SKeyHash> m_chains;
    std::array<SRecent, 64> m_recent{};
};

// The fast path reads a plain pointer (initial-exec: the reflection library
// is linked, never loaded later), so that reaching the cache costs neither a
// TLS look-up call nor an initialisation check; the owner frees the cache
// when its thread ends.
__attribute__((tls_model("initial-exec"))) thread_local CChainCache* t_chains = nullptr;
thread_local std::unique_ptr<CChainCache> t_chainsOwner;

CChainCache& Chains()
{
    if (!t_chains) {
        t_chainsOwner = std::make_unique<CChainCache>();
        t_chains = t_chainsOwner.get();
    }
    return *t_chains;
}

} // namespace

CValue CConverter::MakeTarget(void*) const
{
    return CValue();
}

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
    const SChain& chain = Chains().Get(source, target);
    if (!chain.exists)
        return CValue();
    if (chain.addresses && chain.steps.size() <= 16) {
        // Pointer hops on the bare address, one value for the result: what
        // the hops would compute value by value.
        const size_t count = chain.steps.size();
        const CConverter* const first = chain.steps.front();
        const CConverter* const final = chain.steps.back();
        void* address = value.GetObject();
        const void* complete = nullptr;
        const std::type_info* type = nullptr;
        if (address && first->FindCompleteObject(address, complete, type)) {
            const char* base = static_cast<const char*>(complete);
            const std::ptrdiff_t source = static_cast<const char*>(address) - base;
            SChain::SLast& last = chain.last;
            if (last.type != type || last.source != source) {
                // Copied out: a converter may convert again on this thread meanwhile.
                const CConverter* steps[16];
                std::copy(chain.steps.begin(), chain.steps.end(), steps);
                for (size_t i = 0; i < count; ++i)
                    steps[i]->ConvertAddress(address, address);
                last.type = type;
                last.source = source;
                last.null = address == nullptr;
                last.result = address ? static_cast<const char*>(address) - base : 0;
            }
            address = last.null ? nullptr : const_cast<char*>(base + last.result);
            return final->MakeTarget(address);
        }
        const CConverter* steps[16];
        std::copy(chain.steps.begin(), chain.steps.end(), steps);
        for (size_t i = 0; i < count; ++i)
            steps[i]->ConvertAddress(address, address);
        return final->MakeTarget(address);
    }
    // Copied out: a converter may convert again on this thread meanwhile.
    constexpr size_t kMaxSteps = 16;
    const CConverter* steps[kMaxSteps];
    if (!chain.complete || chain.steps.size() > kMaxSteps) {
        // The final hop alone; its read converts the value (and fails as before).
        CValue result;
        chain.steps.back()->Convert(result, value);
        return result;
    }
    const size_t count = chain.steps.size();
    std::copy(chain.steps.begin(), chain.steps.end(), steps);
    CValue result;
    steps[0]->Convert(result, value);
    for (size_t i = 1; i < count; ++i) {
        CValue next;
        steps[i]->Convert(next, result);
        result = std::move(next);
    }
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
