/*
 * Builds up, queries and tears down the description of one native type. Registration fills an
 * entry with names, bases, members and helper objects; look-ups then search the entry's own
 * members and recurse through its bases, and CreateInstance picks a constructor by score. Members
 * and helpers are owned and freed here, while bases and pointer relatives are only referenced. The
 * recursive walks keep no record of visited types, so the base graph must have no cycles.
 */
#include "engine/reflection/TypeInfo.h"

#include "engine/core/Exception.h"
#include "engine/reflection/Calculator.h"
#include "engine/reflection/Comparator.h"
#include "engine/reflection/ConstructorInfo.h"
#include "engine/reflection/MethodInfo.h"
#include "engine/reflection/PropertyInfo.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeFormatter.h"
#include "engine/reflection/TypeNames.h"
#include "engine/reflection/TypeParser.h"
#include "engine/reflection/Value.h"

#include <memory>

namespace Engine {
namespace Reflection {
namespace {

// Either pointer may be null: a null value just clears the slot, and deleting a null old object
// does nothing.
template <class T> void Replace(T*& slot, T* value)
{
    T* old = slot;
    slot = value;
    delete old;
}

template <class T> void AppendOwned(std::vector<T*>& list, T* item)
{
    std::unique_ptr<T> owned(item); // freed if the list cannot grow
    list.push_back(item);
    // The list owns the item from here on; without the release it would be freed on return and the
    // list would keep a dangling pointer.
    owned.release();
}

template <class T> void DeleteAll(std::vector<T*>& list)
{
    for (T* item : list)
        delete item;
    list.clear();
}

} // namespace

// Keeping only the address is enough, because type_info objects live until the program ends.
CTypeInfo::CTypeInfo(const std::type_info& type, uint32_t sequence) : m_pTypeId(&type), m_sequence(sequence) {}

CTypeInfo::~CTypeInfo()
{
    // Properties point at methods, so they go first.
    DeleteAll(m_properties);
    DeleteAll(m_methods);
    DeleteAll(m_constructors);
    delete m_pComparator;
    delete m_pCalculator;
    delete m_pParser;
    delete m_pFormatter;
}

// Appends to parents without clearing it, so a caller can gather the parents of several types in
// one list.
void CTypeInfo::GetParents(std::vector<const CCustomAttributeProvider*>& parents) const
{
    parents.insert(parents.end(), m_bases.begin(), m_bases.end());
}

std::string CTypeInfo::GetFullName() const
{
    std::string full;
    if (m_bIsConst)
        full = "const ";
    if (!m_namespace.empty())
        full += m_namespace + "::";
    full += m_name;
    // The star comes from the pointee link, not the name: an entry named "int" with a pointee and
    // the const flag gives "const int *".
    if (m_pPointeeType)
        full += " *";
    return full;
}

void CTypeInfo::ApplyRegistrationName(const std::string& registrationName)
{
    // An empty name marks the first registration, so a name set earlier through SetName turns even
    // the first registration name into an alias.
    if (m_name.empty())
        SplitQualifiedTypeName(ReplaceCommaMarkers(registrationName), m_name, m_namespace);
    else
        m_aliases.push_back(ReplaceCommaMarkers(registrationName));
}

void CTypeInfo::SetComparator(CComparator* comparator)
{
    Replace(m_pComparator, comparator);
}

void CTypeInfo::SetCalculator(CCalculator* calculator)
{
    Replace(m_pCalculator, calculator);
}

void CTypeInfo::SetFormatter(CTypeFormatter* formatter)
{
    Replace(m_pFormatter, formatter);
}

void CTypeInfo::SetParser(CTypeParser* parser)
{
    Replace(m_pParser, parser);
}

CTypeFormatter* CTypeInfo::GetFormatter() const
{
    if (!m_pFormatter)
        throw CReflectionException(FormatString("Can't find formatter for type '%s'", GetFullName().c_str()));
    return m_pFormatter;
}

CTypeParser* CTypeInfo::GetParser() const
{
    if (!m_pParser)
        throw CReflectionException(FormatString("Can't find parser for type '%s'", GetFullName().c_str()));
    return m_pParser;
}

bool CTypeInfo::IsDerivedFrom(const CTypeInfo* other) const
{
    if (!other)
        return false;
    for (const CTypeInfo* base : m_bases) {
        // Compares native type ids rather than entry addresses, so two separate entries for the
        // same native type still match.
        if (base->GetTypeId() == other->GetTypeId() || base->IsDerivedFrom(other))
            return true;
    }
    return false;
}

void CTypeInfo::AddConstructor(CConstructorInfo* constructor)
{
    AppendOwned(m_constructors, constructor);
}

void CTypeInfo::AddMethod(CMethodInfo* method)
{
    AppendOwned(m_methods, method);
}

void CTypeInfo::AddProperty(CPropertyInfo* property)
{
    AppendOwned(m_properties, property);
}

void CTypeInfo::GetAllProperties(std::vector<CPropertyInfo*>& properties) const
{
    // A base reached along two paths is visited twice, and its properties then appear twice in the
    // result.
    for (const CTypeInfo* base : m_bases)
        base->GetAllProperties(properties);
    properties.insert(properties.end(), m_properties.begin(), m_properties.end());
}

CPropertyInfo* CTypeInfo::FindProperty(const std::string& name) const
{
    // Own properties are searched first, so one declared here hides a base property of the same
    // name.
    for (CPropertyInfo* property : m_properties) {
        if (property->GetName() == name)
            return property;
    }
    for (const CTypeInfo* base : m_bases) {
        if (CPropertyInfo* property = base->FindProperty(name))
            return property;
    }
    return nullptr;
}

CMethodInfo* CTypeInfo::FindMethod(const std::string& name) const
{
    // Only the name is compared: among overloads the one added first is returned.
    for (CMethodInfo* method : m_methods) {
        if (method->GetName() == name)
            return method;
    }
    for (const CTypeInfo* base : m_bases) {
        if (CMethodInfo* method = base->FindMethod(name))
            return method;
    }
    return nullptr;
}

CConstructorInfo* CTypeInfo::FindConstructor(const std::vector<CValue>& arguments) const
{
    CConstructorInfo* best = nullptr;
    float bestScore = 0.0f;
    // The test on best lets the first fitting constructor in even when its score is 0. Scores of
    // 0.5, 0.8 and 0.8 select the second constructor.
    for (CConstructorInfo* constructor : m_constructors) {
        float score = 0.0f;
        // Strictly greater: among equal scores the first registered wins.
        if (constructor->Score(arguments, score) && (!best || score > bestScore)) {
            best = constructor;
            bestScore = score;
        }
    }
    return best;
}

CValue& CTypeInfo::CreateInstance(CValue& out, const std::vector<CValue>& arguments) const
{
    // Checked before the search, so an abstract type is refused even if a registered constructor
    // would fit.
    if (m_bIsAbstract) {
        throw CNoMatchingConstructorException(
            FormatString("CTypeInfo::CreateInstance : FAILED : '%s' is abstract", GetFullName().c_str()));
    }
    const CConstructorInfo* constructor = FindConstructor(arguments);
    if (!constructor) {
        throw CNoMatchingConstructorException(FormatString(
            "CTypeInfo::CreateInstance : FAILED : no constructor of '%s' fits the arguments", GetFullName().c_str()));
    }
    return constructor->Create(out, arguments);
}

} // namespace Reflection
} // namespace Engine
