// Everything the registry knows about one native type: its names, its
// pointer and ref_ptr relatives, its bases and members, and the objects that
// compare, calculate, format and parse its values. The registry owns every
// CTypeInfo; a CTypeInfo owns its members and helper objects.
#pragma once

#include "engine/reflection/CustomAttributeProvider.h"

#include <cstdint>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

namespace Engine {
namespace Reflection {

class CCalculator;
class CComparator;
class CConstructorInfo;
class CMethodInfo;
class CPropertyInfo;
class CTypeFormatter;
class CTypeParser;
class CValue;

class CTypeInfo : public CCustomAttributeProvider
{
public:
    // An empty entry: no names, flags, relatives or members. The sequence
    // number orders entries by creation, wherever an order must not depend
    // on addresses.
    CTypeInfo(const std::type_info& type, uint32_t sequence);
    ~CTypeInfo() override;

    // The direct bases, in registration order.
    void GetParents(std::vector<const CCustomAttributeProvider*>& parents) const override;

    const std::type_info& GetTypeId() const { return *m_pTypeId; }
    uint32_t GetSequence() const { return m_sequence; }

    // "const " for a const pointer, the namespace and "::", the name, and
    // " *" for a pointer type: "Engine::Controls::CDialog", "const int *".
    std::string GetFullName() const;
    const std::string& GetName() const { return m_name; }
    const std::string& GetNamespace() const { return m_namespace; }
    const std::vector<std::string>& GetAliases() const { return m_aliases; }
    void SetName(const std::string& name) { m_name = name; }
    void SetNamespace(const std::string& nameSpace) { m_namespace = nameSpace; }
    void SetAliases(const std::vector<std::string>& aliases) { m_aliases = aliases; }
    // The first registration name is split into namespace and name (after
    // " COMMA " markers became commas); later ones become aliases.
    void ApplyRegistrationName(const std::string& registrationName);

    bool IsRefPtr() const { return m_bIsRefPtr; }
    bool HasRefPtr() const { return m_bHasRefPtr; }
    // For ref_ptr<T>: T; for T: ref_ptr<T>; else null.
    CTypeInfo* GetRefPtrLink() const { return m_pRefPtrLink; }
    void SetIsRefPtr(bool value) { m_bIsRefPtr = value; }
    void SetHasRefPtr(bool value) { m_bHasRefPtr = value; }
    void SetRefPtrLink(CTypeInfo* type) { m_pRefPtrLink = type; }

    bool IsConst() const { return m_bIsConst; }
    bool IsAbstract() const { return m_bIsAbstract; }
    // Set by a registration's pointer-forms step; a complete entry is
    // replaced by a fresh one when the type is registered again.
    bool IsComplete() const { return m_bIsComplete; }
    bool IsPointer() const { return m_pPointeeType != nullptr; }
    void SetIsConst(bool value) { m_bIsConst = value; }
    void SetIsAbstract(bool value) { m_bIsAbstract = value; }
    void SetIsComplete(bool value) { m_bIsComplete = value; }

    // For a pointer type the type pointed at; null for every other type.
    CTypeInfo* GetPointeeType() const { return m_pPointeeType; }
    CTypeInfo* GetPointerType() const { return m_pPointerType; }
    CTypeInfo* GetConstPointerType() const { return m_pConstPointerType; }
    void SetPointeeType(CTypeInfo* type) { m_pPointeeType = type; }
    void SetPointerType(CTypeInfo* type) { m_pPointerType = type; }
    void SetConstPointerType(CTypeInfo* type) { m_pConstPointerType = type; }

    // May be null. The setters take ownership and free what they replace.
    CComparator* GetComparator() const { return m_pComparator; }
    CCalculator* GetCalculator() const { return m_pCalculator; }
    void SetComparator(CComparator* comparator);
    void SetCalculator(CCalculator* calculator);

    // Throw CReflectionException "Can't find formatter for type '%s'" (or
    // parser) when the type has none; the Find forms return null instead.
    CTypeFormatter* GetFormatter() const;
    CTypeParser* GetParser() const;
    CTypeFormatter* FindFormatter() const { return m_pFormatter; }
    CTypeParser* FindParser() const { return m_pParser; }
    void SetFormatter(CTypeFormatter* formatter);
    void SetParser(CTypeParser* parser);

    const std::vector<CTypeInfo*>& GetBases() const { return m_bases; }
    void AddBase(CTypeInfo* base) { m_bases.push_back(base); }
    // True when some direct or indirect base has the other's native type;
    // the type itself does not count.
    bool IsDerivedFrom(const CTypeInfo* other) const;

    // The Add functions take ownership.
    const std::vector<CConstructorInfo*>& GetConstructors() const { return m_constructors; }
    const std::vector<CMethodInfo*>& GetMethods() const { return m_methods; }
    const std::vector<CPropertyInfo*>& GetProperties() const { return m_properties; }
    void AddConstructor(CConstructorInfo* constructor);
    void AddMethod(CMethodInfo* method);
    void AddProperty(CPropertyInfo* property);
    // The properties of every base first (recursively, in base order), then
    // the type's own.
    void GetAllProperties(std::vector<CPropertyInfo*>& properties) const;

    // The named values of an enumeration, by number. A number keeps the
    // first name it was given.
    const std::map<int32_t, std::string>& GetEnumValues() const { return m_enumValues; }
    void AddEnumValue(int32_t number, const std::string& name) { m_enumValues.emplace(number, name); }

    // Look-ups by name: the type's own members first, then each base in
    // order, depth-first. Null when there is none.
    CPropertyInfo* FindProperty(const std::string& name) const;
    CMethodInfo* FindMethod(const std::string& name) const;

    // The constructor that fits the arguments best: the highest score
    // (CConstructorInfo::Score), ties going to the one registered first.
    // Null when none fits. An empty argument throws CEmptyValueException.
    CConstructorInfo* FindConstructor(const std::vector<CValue>& arguments) const;
    // A new value of the type from the best constructor. An abstract type or
    // no fitting constructor throws CNoMatchingConstructorException.
    CValue& CreateInstance(CValue& out, const std::vector<CValue>& arguments) const;

private:
    bool m_bIsRefPtr = false;
    bool m_bHasRefPtr = false;
    CTypeInfo* m_pRefPtrLink = nullptr;
    CTypeFormatter* m_pFormatter = nullptr;
    CTypeParser* m_pParser = nullptr;
    const std::type_info* m_pTypeId;
    std::vector<CMethodInfo*> m_methods;
    CComparator* m_pComparator = nullptr;
    CCalculator* m_pCalculator = nullptr;
    std::string m_name;
    std::string m_namespace;
    std::vector<std::string> m_aliases;
    bool m_bIsConst = false;
    bool m_bIsAbstract = false;
    CTypeInfo* m_pPointeeType = nullptr;
    CTypeInfo* m_pPointerType = nullptr;
    CTypeInfo* m_pConstPointerType = nullptr;
    bool m_bIsComplete = false;
    std::vector<CTypeInfo*> m_bases;
    std::vector<CConstructorInfo*> m_constructors;
    std::vector<CPropertyInfo*> m_properties;
    std::map<int32_t, std::string> m_enumValues;
    uint32_t m_sequence;
};

} // namespace Reflection
} // namespace Engine
