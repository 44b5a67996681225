/*
 * Holds named custom properties: what is declared, the values set for them and the binary form of
 * both. CCustomDocProperty maps a name to a type object and numbers the declarations when they are
 * written; CCustomPropertyValues stores those numbers instead of names. Declarations therefore
 * have to be read before values, which look up their names by number and their types by name. The
 * type objects sit in a shared table that is filled when a CCustomDocProperty is constructed.
 * Templates supply the value types, with an archive form and a kind for each.
 */
#include "sdk/place/CustomProperty.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeFormatter.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeParser.h"
#include "sdk/place/PlaceArchive.h"
#include "sdk/place/PlaceException.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_set>

using Engine::CArchive;
using Engine::CColor;
using Engine::CException;
using Engine::CString;
using Engine::FormatString;
using Engine::Geometry::CVector2;
using Engine::Reflection::CValue;

namespace Engine {

// Compares the shared length as bytes and puts the shorter string first on a tie: "ab" comes
// before "abc", and "B" before "a". Equal strings give false both ways, as an ordered container
// requires.
bool SStringByteLess::operator()(const CString& a, const CString& b) const
{
    const int la = a.GetLength(), lb = b.GetLength();
    const int common = std::min(la, lb);
    const int order = common > 0 ? std::memcmp(a.c_str(), b.c_str(), size_t(common)) : 0;
    return order != 0 ? order < 0 : la < lb;
}

} // namespace Engine

namespace PlaceSDK {

// The archive must have a file. The product is formed in 64 bits: 3 items of 9 bytes with 20 left
// want 27 and are refused. An item size below 1 counts as 1, so the count stays bounded by the
// bytes left. A negative count is refused as well and reports the size of one item.
void CheckCount(CArchive& archive, int32_t count, int32_t itemBytes)
{
    Engine::CAbstractFile* stream = archive.GetFile();
    const int64_t left = std::max<int64_t>(0, int64_t(stream->GetSize()) - stream->Tell());
    const int64_t wanted = int64_t(count) * std::max(itemBytes, 1);
    if (count < 0 || wanted > left)
        throw CException(FormatString("Archive serialization error: Cannot read %lld bytes, %lld readed",
                                      static_cast<long long>(count < 0 ? int64_t(itemBytes) : wanted),
                                      static_cast<long long>(left)));
}

void SkipBytes(CArchive& archive, uint32_t size)
{
    Engine::CAbstractFile* stream = archive.GetFile();
    const int64_t left = std::max<int64_t>(0, int64_t(stream->GetSize()) - stream->Tell());
    if (int64_t(size) > left)
        throw CException(FormatString("Archive serialization error: Cannot read %lld bytes, %lld readed",
                                      static_cast<long long>(size), static_cast<long long>(left)));
    if (size > 0)
        stream->Skip(int32_t(size));
}

// Replaces object ids while links are being written; null writes them as they are. Reading does
// not use it. The object must live as long as the pointer is set.
const IPlaceLinkIdMap* g_pWritingLinkIds = nullptr;

void CPlaceLink::AddId(uint32_t objectId)
{
    if (std::find(ids.begin(), ids.end(), objectId) == ids.end())
        ids.push_back(objectId);
}

namespace {

// --- archive forms of the nine value types ------------------------------------------------

void SerializeBody(CArchive& ar, CString& v)
{
    ar.Serialize(v);
}
void SerializeBody(CArchive& ar, int32_t& v)
{
    ar.Serialize(v);
}
void SerializeBody(CArchive& ar, float& v)
{
    ar.Serialize(v);
}
void SerializeBody(CArchive& ar, bool& v)
{
    ar.Serialize(v);
}
void SerializeBody(CArchive& ar, CVector2& v)
{
    ar.Serialize(v.x);
    ar.Serialize(v.y);
}
void SerializeBody(CArchive& ar, CColor& v)
{
    if (ar.IsStoring())
        ar.WriteUInt32(v.GetPacked());
    else
        v.FromPacked(ar.ReadUInt32());
}
void SerializeBody(CArchive& ar, CPlaceEnum& v)
{
    ar.Serialize(v.value);
}
void SerializeBody(CArchive& ar, CPlaceFlags& v)
{
    ar.Serialize(v.value);
}
void SerializeBody(CArchive& ar, CPlaceLink& v)
{
    if (ar.IsStoring()) {
        // The list is built first because the count goes before the ids and Map may reject some.
        // With 5 mapped to 2 and 9 rejected, ids 0, 5, 9 are written as count 2, then 0 and 2.
        // Zero skips the map, and v itself is unchanged.
        std::vector<uint32_t> written;
        written.reserve(v.ids.size());
        for (uint32_t id : v.ids) {
            uint32_t mapped = id;
            if (!g_pWritingLinkIds || id == 0 || g_pWritingLinkIds->Map(id, mapped))
                written.push_back(mapped);
        }
        ar.WriteInt32(v.id);
        ar.WriteInt32(int32_t(written.size()));
        for (uint32_t id : written)
            ar.WriteUInt32(id);
        return;
    }
    v.id = ar.ReadInt32();
    const int32_t count = ar.ReadInt32();
    CheckCount(ar, count, 4);
    // A set, not a walk of the list, finds the repeats: a crafted file may
    // hold hundreds of thousands of IDs.
    std::unordered_set<uint32_t> seen(v.ids.begin(), v.ids.end());
    // insert reports whether the id is new, so the first of a repeat keeps its place: 7, 3, 7
    // gives 7, 3. Ids that v held before stay in front.
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t id = ar.ReadUInt32();
        if (seen.insert(id).second)
            v.ids.push_back(id);
    }
}

// Has no general definition, so a type without a specialization fails the build instead of getting
// a wrong kind.
template <class T> int32_t KindOf();
template <> int32_t KindOf<CString>()
{
    return kPropertyString;
}
template <> int32_t KindOf<int32_t>()
{
    return kPropertyInt;
}
template <> int32_t KindOf<float>()
{
    return kPropertyFloat;
}
template <> int32_t KindOf<bool>()
{
    return kPropertyBool;
}
template <> int32_t KindOf<CVector2>()
{
    return kPropertyControlPoint;
}
template <> int32_t KindOf<CPlaceLink>()
{
    return kPropertyLink;
}
template <> int32_t KindOf<CColor>()
{
    return kPropertyColor;
}
template <> int32_t KindOf<CPlaceEnum>()
{
    return kPropertyEnum;
}
template <> int32_t KindOf<CPlaceFlags>()
{
    return kPropertyFlags;
}

// A static inside the function is created on first use, so the table does not depend on the order
// in which files are initialized. It does not own the type objects.
std::map<int32_t, IPlaceCustomPropertyType*>& KindTable()
{
    static std::map<int32_t, IPlaceCustomPropertyType*> table;
    return table;
}

template <class T> class CPlaceCustomPropertyType final : public IPlaceCustomPropertyType
{
public:
    // The caller owns the result. An empty value gives T(), such as 0 for int32_t; AddSetting
    // relies on this to create a setting before it has data.
    Engine::IApplicationSettingValue* CreateValue(const CValue& value) const override
    {
        if (value.IsEmpty())
            return new CPlaceCustomPropertyValue<T>(T());
        return new CPlaceCustomPropertyValue<T>(Engine::Reflection::CastValue<T>(value));
    }

    CValue& Parse(CValue& out, const CString& text) const override
    {
        Engine::Reflection::CTypeInfo* type = Engine::Reflection::GetType<T>();
        const Engine::Reflection::CTypeParser* parser = type->FindParser();
        if (!parser)
            throw Engine::Reflection::CReflectionException(
                FormatString("Can't find parser for type '%s'", type->GetFullName().c_str()));
        return parser->Parse(out, text);
    }
};

template <class T> void RegisterKind(int32_t kind, const char* name)
{
    IPlaceCustomPropertyType* type = GetPropertyType<T>();
    type->SetKind(kind, name);
    KindTable()[kind] = type;
}

} // namespace

// One object per type for the life of the program, so callers may keep the pointer and must not
// delete it.
template <class T> IPlaceCustomPropertyType* GetPropertyType()
{
    static CPlaceCustomPropertyType<T> s_type;
    return &s_type;
}

// Gives null for a kind that is not registered, which is the case for all kinds until the first
// CCustomDocProperty is constructed.
IPlaceCustomPropertyType* FindPropertyKind(int32_t kind)
{
    auto it = KindTable().find(kind);
    return it == KindTable().end() ? nullptr : it->second;
}

// --- values -------------------------------------------------------------------------------

template <class T> void CPlaceCustomPropertyValue<T>::Assign(const Engine::IApplicationSettingValue& other)
{
    // An exact type match copies the value directly. Another custom property value goes through
    // CValue and is converted to T; other settings are refused.
    if (auto* same = dynamic_cast<const CPlaceCustomPropertyValue<T>*>(&other)) {
        m_value = same->m_value;
        return;
    }
    if (auto* placeValue = dynamic_cast<const IPlaceCustomPropertyValue*>(&other)) {
        m_value = Engine::Reflection::CastValue<T>(placeValue->GetValue());
        return;
    }
    throw CException("CPlaceCustomPropertyValue::Assign() : FAILED : not a custom property value");
}

template <class T> CString& CPlaceCustomPropertyValue<T>::Format(CString& out) const
{
    Engine::Reflection::CTypeInfo* type = Engine::Reflection::GetType<T>();
    const Engine::Reflection::CTypeFormatter* formatter = type->FindFormatter();
    if (!formatter)
        throw Engine::Reflection::CReflectionException(
            FormatString("Can't find formatter for type '%s'", type->GetFullName().c_str()));
    return formatter->Format(out, CValue(m_value));
}

template <class T> void CPlaceCustomPropertyValue<T>::Serialize(CArchive& archive)
{
    SerializeBody(archive, m_value);
}

template <class T> int32_t CPlaceCustomPropertyValue<T>::GetKind() const
{
    return KindOf<T>();
}

// The template bodies live in this .cpp, so other files can link only to the types instantiated
// here. A new type needs a line below, a SerializeBody overload, a KindOf specialization and a
// RegisterKind call.
#define PLACE_PROPERTY_VALUE_TYPE(T)                                                                                   \
    template class CPlaceCustomPropertyValue<T>;                                                                       \
    template IPlaceCustomPropertyType* GetPropertyType<T>();
PLACE_PROPERTY_VALUE_TYPE(CString)
PLACE_PROPERTY_VALUE_TYPE(int32_t)
PLACE_PROPERTY_VALUE_TYPE(float)
PLACE_PROPERTY_VALUE_TYPE(bool)
PLACE_PROPERTY_VALUE_TYPE(CVector2)
PLACE_PROPERTY_VALUE_TYPE(CPlaceLink)
PLACE_PROPERTY_VALUE_TYPE(CColor)
PLACE_PROPERTY_VALUE_TYPE(CPlaceEnum)
PLACE_PROPERTY_VALUE_TYPE(CPlaceFlags)
#undef PLACE_PROPERTY_VALUE_TYPE

// --- declarations -------------------------------------------------------------------------

CCustomDocProperty::CCustomDocProperty()
{
    // Runs for each new object, but the table is shared, so later runs only write the same entries
    // again.
    RegisterKind<int32_t>(kPropertyInt, "int");
    RegisterKind<float>(kPropertyFloat, "float");
    RegisterKind<CVector2>(kPropertyControlPoint, "control point");
    RegisterKind<bool>(kPropertyBool, "bool");
    RegisterKind<CColor>(kPropertyColor, "color");
    RegisterKind<CString>(kPropertyString, "string");
    RegisterKind<CPlaceLink>(kPropertyLink, "link");
    RegisterKind<CPlaceEnum>(kPropertyEnum, "enum");
    RegisterKind<CPlaceFlags>(kPropertyFlags, "flags");
}

CCustomDocProperty::~CCustomDocProperty()
{
    Clear();
}

void CCustomDocProperty::Clear()
{
    m_Names.clear();
    m_Declarations.clear();
}

SCustomPropertyDeclaration& CCustomDocProperty::AddDeclaration(const CString& name, IPlaceCustomPropertyType* type)
{
    auto [it, added] = m_Declarations.emplace(name, SCustomPropertyDeclaration());
    if (!added)
        throw CException(FormatString("Setting named '%s' has been already added", name.c_str()));
    it->second.name = name;
    it->second.type = type;
    return it->second;
}

void CCustomDocProperty::SetDefinition(const CString& name, const CString& text)
{
    auto it = m_Declarations.find(name);
    if (it == m_Declarations.end())
        throw CException(FormatString("Can't find setting named '%s'", name.c_str()));
    it->second.definition = text;
}

const SCustomPropertyDeclaration* CCustomDocProperty::FindDeclaration(const CString& name) const
{
    auto it = m_Declarations.find(name);
    return it == m_Declarations.end() ? nullptr : &it->second;
}

// One-based position in m_Declarations, with 0 for an unknown name: the second entry is at
// distance 1 and gets 2. Serialize numbers in the same order, so the declarations must not change
// between writing them and writing the values.
uint32_t CCustomDocProperty::GetWriteNumber(const CString& name) const
{
    auto it = m_Declarations.find(name);
    return it == m_Declarations.end() ? 0u : uint32_t(std::distance(m_Declarations.begin(), it)) + 1u;
}

// Uses the numbers found in the file, which need not match what GetWriteNumber would give now.
const CString* CCustomDocProperty::FindReadName(uint32_t number) const
{
    auto it = m_Names.find(number);
    return it == m_Names.end() ? nullptr : &it->second;
}

void CCustomDocProperty::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        ar.WriteInt32(int32_t(m_Declarations.size()));
        uint32_t number = 0;
        for (const auto& [name, declaration] : m_Declarations) {
            ar.WriteUInt32(++number);
            ar.WriteString(name);
            const int32_t kind = declaration.type ? declaration.type->GetKind() : -1;
            ar.WriteInt32(kind);
            // The reader tests the same two kinds before it takes a definition; if the conditions
            // differed, the fields after it would shift.
            if (kind == kPropertyEnum || kind == kPropertyFlags)
                ar.WriteString(declaration.definition);
        }
        ar.EndChunk();
        return;
    }
    if (ar.ReadChunkHeader().id != kChunkId)
        throw CPlaceException("Invalid custom property descriptions chunk");
    const int32_t count = ar.ReadInt32();
    // The smallest entry is 9 bytes: 4 for the number, 1 for an empty name, 4 for the kind.
    CheckCount(ar, count, 9);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t number = ar.ReadUInt32();
        const CString name = ar.ReadString();
        const int32_t kind = ar.ReadInt32();
        IPlaceCustomPropertyType* type = FindPropertyKind(kind);
        if (!type)
            throw CPlaceException("Unknown custom property kind %d", int(kind));
        m_Names[number] = name;
        // Reading adds to the declarations already present, so a name that is there already throws
        // unless Clear ran first.
        AddDeclaration(name, type);
        if (kind == kPropertyEnum || kind == kPropertyFlags)
            SetDefinition(name, ar.ReadString());
    }
}

// --- settings -----------------------------------------------------------------------------

Engine::IApplicationSettingValue* CApplicationSettings::FindSetting(const CString& name) const
{
    auto it = m_values.find(name);
    return it == m_values.end() ? nullptr : it->second.get();
}

Engine::IApplicationSettingValue* CApplicationSettings::GetSetting(const CString& name)
{
    Engine::IApplicationSettingValue* value = FindSetting(name);
    if (!value)
        throw CException(FormatString("Can't find setting named '%s'", name.c_str()));
    return value;
}

Engine::IApplicationSettingValue* CApplicationSettings::AddSetting(const CString& name)
{
    if (FindSetting(name))
        throw CException(FormatString("Setting named '%s' has been already added", name.c_str()));
    const SCustomPropertyDeclaration* declaration = m_pSource ? m_pSource->FindDeclaration(name) : nullptr;
    if (!declaration || !declaration->type)
        throw CException(FormatString("Can't find setting named '%s'", name.c_str()));
    // Owned from the start, so it is released if emplace throws. The raw pointer is taken before
    // the move, which leaves value null.
    std::unique_ptr<Engine::IApplicationSettingValue> value(declaration->type->CreateValue(CValue()));
    Engine::IApplicationSettingValue* result = value.get();
    m_values.emplace(name, std::move(value));
    return result;
}

IPlaceCustomPropertyValue* CCustomPropertyValues::Find(const CString& name) const
{
    // dynamic_cast passes null through, so a missing name and a value of another class both give
    // null.
    return dynamic_cast<IPlaceCustomPropertyValue*>(m_settings.FindSetting(name));
}

void CCustomPropertyValues::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        ar.WriteInt32(int32_t(m_settings.GetValues().size()));
        for (const auto& [name, value] : m_settings.GetValues()) {
            const uint32_t number = m_pDescriptions ? m_pDescriptions->GetWriteNumber(name) : 0u;
            if (number == 0)
                throw CException(FormatString("Can't find setting named '%s'", name.c_str()));
            ar.WriteUInt32(number);
            value->Serialize(ar);
        }
        ar.EndChunk();
        return;
    }
    if (ar.ReadChunkHeader().id != kChunkId)
        throw CPlaceException("Invalid custom property values chunk");
    const int32_t count = ar.ReadInt32();
    // The smallest entry is 5 bytes: a number of 4 and a one-byte body such as a bool or an empty
    // string.
    CheckCount(ar, count, 5);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t number = ar.ReadUInt32();
        const CString* name = m_pDescriptions ? m_pDescriptions->FindReadName(number) : nullptr;
        // An entry stores no length, so one with an unknown number cannot be skipped and ends the
        // reading.
        if (!name)
            throw CPlaceException("Can't find custom property by ID : '%u'", unsigned(number));
        // Creates the setting with its default, then fills it from the archive. AddSetting refuses
        // a name that is already set, so a repeated number throws.
        m_settings.AddSetting(*name)->Serialize(ar);
    }
}

} // namespace PlaceSDK
