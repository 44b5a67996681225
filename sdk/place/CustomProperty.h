// Custom properties of scene and tile-map documents: the nine property
// kinds with their type and value objects, a document's declarations
// (CCustomDocProperty, chunk 0xC0C0) and the per-item value containers
// (CCustomPropertyValues, chunk 0xCDCD).
//
// Declarations are numbered 1..N in name order whenever they are written;
// the declarations chunk and every values chunk of the same write use those
// numbers. Reading files a declaration under the number the file gives, and a
// values chunk naming a number no declaration had is refused.
//
// Built as a library of its own (sdk::place_properties) so that documents
// below the scene documents can hold custom values too.
#pragma once

#include "engine/core/String.h"
#include "engine/reflection/Color.h"
#include "engine/reflection/Value.h"
#include "engine/reflection/Vector2.h"
#include "sdk/place/PlaceCustomPropertyValuesContainer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Engine {
class CArchive;

// One stored setting value.
class IApplicationSettingValue
{
public:
    virtual ~IApplicationSettingValue() = default;
    // Copies the value of another value of the same kind (another kind is
    // converted through the registry and fails as the conversion does).
    virtual void Assign(const IApplicationSettingValue& other) = 0;
    // The text form from the registry's formatter of the value type.
    virtual CString& Format(CString& out) const = 0;
    // The archive form of the kind, by the archive's direction.
    virtual void Serialize(CArchive& archive) = 0;
};

// The type of a setting: makes values of itself.
class IApplicationSettingType
{
public:
    virtual ~IApplicationSettingType() = default;
    // A new value (owned by the caller): the kind's default for an empty
    // value, else the value converted to the kind's type.
    virtual IApplicationSettingValue* CreateValue(const Reflection::CValue& value) const = 0;
    // Fills out from text with the registry's parser of the value type.
    virtual Reflection::CValue& Parse(Reflection::CValue& out, const CString& text) const = 0;
};

// Byte-wise order of engine strings, the empty string first.
struct SStringByteLess
{
    bool operator()(const CString& a, const CString& b) const;
};

} // namespace Engine

namespace PlaceSDK {

// The chosen value of an enumeration property.
struct CPlaceEnum
{
    int32_t value = 0;
    bool operator==(const CPlaceEnum& other) const { return value == other.value; }
    bool operator!=(const CPlaceEnum& other) const { return value != other.value; }
};

// The bit set of a flag-set property.
struct CPlaceFlags
{
    int32_t value = 0;
    bool operator==(const CPlaceFlags& other) const { return value == other.value; }
    bool operator!=(const CPlaceFlags& other) const { return value != other.value; }
};

// A link to place objects: an id (-1 none) and object file IDs, each once.
struct CPlaceLink
{
    int32_t id = -1;
    std::vector<uint32_t> ids;

    // Appends unless the list holds the ID already.
    void AddId(uint32_t objectId);
    bool operator==(const CPlaceLink& other) const { return id == other.id && ids == other.ids; }
};

// How link IDs are written while a document that was read is written
// again: its objects are renumbered, so each ID (the file ID it was read
// with) becomes the ID its object gets now. Map answers false for an ID
// that names no object of the document; that ID is not written. Set by the
// document writer for the time of one write; null otherwise.
class IPlaceLinkIdMap
{
public:
    virtual bool Map(uint32_t id, uint32_t& out) const = 0;

protected:
    ~IPlaceLinkIdMap() = default;
};
extern const IPlaceLinkIdMap* g_pWritingLinkIds;

// The kind ids files store.
enum EPlacePropertyKind : int32_t
{
    kPropertyString = 0,
    kPropertyInt = 1,
    kPropertyFloat = 2,
    kPropertyBool = 3,
    kPropertyControlPoint = 4,
    kPropertyLink = 5,
    kPropertyColor = 6,
    kPropertyEnum = 7,
    kPropertyFlags = 8,
};

class IPlaceCustomPropertyType : public Engine::IApplicationSettingType
{
public:
    int32_t GetKind() const { return m_kind; }
    const Engine::CString& GetKindName() const { return m_kindName; }
    void SetKind(int32_t kind, const char* name)
    {
        m_kind = kind;
        m_kindName = name;
    }

private:
    int32_t m_kind = -1;
    Engine::CString m_kindName;
};

class IPlaceCustomPropertyValue : public Engine::IApplicationSettingValue
{
public:
    // The kind id of the value's type.
    virtual int32_t GetKind() const = 0;
    // The value boxed (a copy).
    virtual Engine::Reflection::CValue GetValue() const = 0;
};

// The value of one kind; T is one of the nine value types.
template <class T> class CPlaceCustomPropertyValue final : public IPlaceCustomPropertyValue
{
public:
    explicit CPlaceCustomPropertyValue(const T& value) : m_value(value) {}

    void Assign(const Engine::IApplicationSettingValue& other) override;
    Engine::CString& Format(Engine::CString& out) const override;
    void Serialize(Engine::CArchive& archive) override;
    int32_t GetKind() const override;
    Engine::Reflection::CValue GetValue() const override { return Engine::Reflection::CValue(m_value); }

    const T& Get() const { return m_value; }
    T& Get() { return m_value; }
    void Set(const T& value) { m_value = value; }

private:
    T m_value;
};

// The type singleton of a value type (made on first request) and the
// process-wide kind table.
template <class T> IPlaceCustomPropertyType* GetPropertyType();
// The type object of a kind id, null outside 0..8 (or before any document
// registered the kinds).
IPlaceCustomPropertyType* FindPropertyKind(int32_t kind);

// One declared property.
struct SCustomPropertyDeclaration
{
    Engine::CString name;
    IPlaceCustomPropertyType* type = nullptr; // not owned
    Engine::CString definition; // the items of an enumeration or flag set
};

// A document's property declarations.
class CCustomDocProperty
{
public:
    static constexpr uint32_t kChunkId = 0xC0C0;
    static constexpr uint32_t kChunkVersion = 4098;

    using DeclarationMap = std::map<Engine::CString, SCustomPropertyDeclaration, Engine::SStringByteLess>;

    // Registers the nine kinds; no declarations.
    CCustomDocProperty();
    ~CCustomDocProperty();
    CCustomDocProperty(const CCustomDocProperty&) = delete;
    CCustomDocProperty& operator=(const CCustomDocProperty&) = delete;

    // Throws CException "Setting named '%s' has been already added".
    SCustomPropertyDeclaration& AddDeclaration(const Engine::CString& name, IPlaceCustomPropertyType* type);
    // Throws CException "Can't find setting named '%s'".
    void SetDefinition(const Engine::CString& name, const Engine::CString& text);
    const SCustomPropertyDeclaration* FindDeclaration(const Engine::CString& name) const;
    // The number a write gives the declaration (1..N in name order), 0 for
    // a name that is not declared.
    uint32_t GetWriteNumber(const Engine::CString& name) const;
    // The name a read filed under a number; null when there is none.
    const Engine::CString* FindReadName(uint32_t number) const;
    void Clear();

    void Serialize(Engine::CArchive& archive);

    std::map<uint32_t, Engine::CString> m_Names;
    DeclarationMap m_Declarations;
    int32_t m_reserved1 = 1001;
    int32_t m_reserved2 = 4098;
};

// A store of named values created from the declarations.
class IApplicationSettingsProvider
{
public:
    // Throws CException "Can't find setting named '%s'".
    virtual Engine::IApplicationSettingValue* GetSetting(const Engine::CString& name) = 0;
    virtual ~IApplicationSettingsProvider() = default;
};

class CApplicationSettings final : public IApplicationSettingsProvider
{
public:
    using ValueMap =
        std::map<Engine::CString, std::unique_ptr<Engine::IApplicationSettingValue>, Engine::SStringByteLess>;

    explicit CApplicationSettings(const CCustomDocProperty* source) : m_pSource(source) {}

    Engine::IApplicationSettingValue* GetSetting(const Engine::CString& name) override;
    Engine::IApplicationSettingValue* FindSetting(const Engine::CString& name) const;
    // A new default value of the declared kind. Throws CException "Setting
    // named '%s' has been already added" or "Can't find setting named '%s'"
    // (no declaration of that name).
    Engine::IApplicationSettingValue* AddSetting(const Engine::CString& name);
    void Clear() { m_values.clear(); }

    const ValueMap& GetValues() const { return m_values; }
    const CCustomDocProperty* GetSource() const { return m_pSource; }

private:
    ValueMap m_values;
    const CCustomDocProperty* m_pSource;
};

// The custom values of a document, a layer or an object.
class CCustomPropertyValues
{
public:
    static constexpr uint32_t kChunkId = 0xCDCD;
    static constexpr uint32_t kChunkVersion = 257;

    explicit CCustomPropertyValues(CCustomDocProperty* descriptions)
        : m_settings(descriptions), m_pDescriptions(descriptions)
    {}
    virtual ~CCustomPropertyValues() = default;
    CCustomPropertyValues(const CCustomPropertyValues&) = delete;
    CCustomPropertyValues& operator=(const CCustomPropertyValues&) = delete;

    CApplicationSettings& GetSettings() { return m_settings; }
    const CApplicationSettings& GetSettings() const { return m_settings; }
    CCustomDocProperty* GetDescriptions() const { return m_pDescriptions; }

    // Null when there is no value of that name.
    IPlaceCustomPropertyValue* Find(const Engine::CString& name) const;
    // The typed value, null when missing or of another kind.
    template <class T> CPlaceCustomPropertyValue<T>* FindAs(const Engine::CString& name) const
    {
        return dynamic_cast<CPlaceCustomPropertyValue<T>*>(Find(name));
    }
    // The value of that name, added when missing.
    template <class T> CPlaceCustomPropertyValue<T>* Ensure(const Engine::CString& name)
    {
        if (!Find(name))
            m_settings.AddSetting(name);
        return FindAs<T>(name);
    }

    // Values in name order: u32 declaration number, then the value's body.
    void Serialize(Engine::CArchive& archive);

private:
    CApplicationSettings m_settings;
    CCustomDocProperty* m_pDescriptions;
};

// The text forms of enumeration and flag values: out "%d" for an
// enumeration, "%u" for a flag set (so that bit 31 reads back); in, optional
// white space, digits (an enumeration may have a '-') and optional white
// space, within the 32-bit range. Anything else throws CTypeFormatException.
int32_t ParsePlaceEnumText(const Engine::CString& text);
int32_t ParsePlaceFlagsText(const Engine::CString& text);

// Registers CPlaceEnum and CPlaceFlags with the registry (the library's
// static initialiser calls it; later calls do nothing).
void RegisterPlacePropertyTypes();

} // namespace PlaceSDK
