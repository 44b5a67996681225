// The document model: attach rules, iteration, finding by ID, layer removal,
// destruction order, custom values and their chunks, the enumeration and
// flag types, the animatable target.
#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeFormatter.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/ValueOperations.h"
#include "engine/scene/Animatable.h"
#include "sdk/place/PlaceException.h"
#include "sdk/place/PlainFactory.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PlaceSDK;
using Engine::CArchive;
using Engine::CMemoryFile;
using Engine::CString;
using EngineTest::ThrownMessage;

namespace {

// Records the names of the objects it destroys.
class CRecordingFactory : public CPlainPlaceFileFactory
{
public:
    void DestroyObject(CPlaceObject* object) override
    {
        destroyed.push_back(object->m_name.c_str());
        CPlainPlaceFileFactory::DestroyObject(object);
    }
    std::vector<std::string> destroyed;
};

struct SDoc
{
    CRecordingFactory factory;
    CPlainLumoLibrary effects;
    CPlaceDoc doc{&factory, nullptr, &effects};
    SprSDK::CSprSpriteLib sprites{&doc};

    CPlaceLayer* Layer(const char* name)
    {
        CPlaceLayer* layer = factory.CreateLayer(&doc);
        layer->m_name = name;
        factory.AddLayer(&doc, layer);
        return layer;
    }
    template <class T> T* Put(T* object, const char* name, CPlaceLayer* layer)
    {
        object->m_name = name;
        factory.AddToLayer(layer, object);
        return object;
    }
    template <class T> T* Put(T* object, const char* name, CPlaceGroupObject* group)
    {
        object->m_name = name;
        factory.AddToGroup(group, object);
        return object;
    }
    std::string Order(bool descend = true)
    {
        std::string order;
        CPlaceObjectIterator it(&doc);
        it.m_descend = descend;
        while (it.Next())
            order += std::string(order.empty() ? "" : " ") + it.Current()->m_name.c_str();
        return order;
    }
};

std::vector<uint8_t> Bytes(CMemoryFile& file)
{
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

} // namespace

TEST(PlaceModelAttach, ObjectsMoveBetweenLayersAndGroupsWithoutDuplicates)
{
    SDoc d;
    CPlaceLayer* a = d.Layer("a");
    CPlaceLayer* b = d.Layer("b");
    CPlacePointObject* p = d.Put(d.factory.CreatePointObject(&d.doc), "p", a);
    CPlaceGroupObject* g = d.Put(d.factory.CreateGroupObject(&d.doc), "g", a);

    d.factory.AddToLayer(a, p);
    EXPECT_EQ(a->m_objects.size(), 2u) << "adding to its own layer changes nothing";

    d.factory.AddToGroup(g, p);
    EXPECT_EQ(a->m_objects, std::vector<CPlaceObject*>{g}) << "a layer's object moves into the group";
    EXPECT_EQ(p->m_pLayer, nullptr);
    EXPECT_EQ(p->GetTopLayer(), a);
    d.factory.AddToGroup(g, p);
    EXPECT_EQ(g->m_children.size(), 1u) << "adding to its own group changes nothing";

    d.factory.AddToLayer(b, p);
    EXPECT_TRUE(g->m_children.empty()) << "a group's child moves out into the layer";
    EXPECT_EQ(p->m_pParent, nullptr);
    EXPECT_EQ(p->m_pLayer, b);
    EXPECT_EQ(b->m_objects, std::vector<CPlaceObject*>{p});
}

TEST(PlaceModelIterator, DepthFirstWithEachGroupBeforeItsChildren)
{
    SDoc d;
    EXPECT_EQ(d.Order(), "") << "no layers";
    d.Layer("empty");
    CPlaceLayer* l = d.Layer("l");
    d.Layer("empty too");
    CPlaceLayer* n = d.Layer("n");
    EXPECT_EQ(d.Order(), "") << "empty layers";

    CPlaceGroupObject* g = d.Put(d.factory.CreateGroupObject(&d.doc), "g", l);
    CPlaceGroupObject* g1 = d.Put(d.factory.CreateGroupObject(&d.doc), "g1", g);
    CPlaceGroupObject* g11 = d.Put(d.factory.CreateGroupObject(&d.doc), "g11", g1);
    d.Put(d.factory.CreatePointObject(&d.doc), "deep", g11);
    d.Put(d.factory.CreateGroupObject(&d.doc), "empty group", g);
    d.Put(d.factory.CreatePointObject(&d.doc), "p", l);
    d.Put(d.factory.CreatePointObject(&d.doc), "q", n);
    EXPECT_EQ(d.Order(), "g g1 g11 deep empty group p q");
    EXPECT_EQ(d.Order(false), "g p q") << "without descending only top-level objects";

    CPlaceObjectIterator it(&d.doc);
    ASSERT_TRUE(it.Next() && it.Next());
    CPlaceObjectIterator copy = it;
    ASSERT_TRUE(copy.Next());
    EXPECT_EQ(copy.Current()->m_name, "g11");
    EXPECT_EQ(it.Current()->m_name, "g1") << "a copy moves on its own";
}

TEST(PlaceModelDoc, FindByIdNullForZeroAndThrowsForUnknown)
{
    SDoc d;
    EXPECT_EQ(d.doc.FindObjectById(0), nullptr);
    EXPECT_EQ(d.doc.FindLayerById(0), nullptr);
    EXPECT_EQ(ThrownMessage([&] { d.doc.FindObjectById(42); }), "Can't find object by ID : '42'");
    EXPECT_EQ(ThrownMessage([&] { d.doc.FindLayerById(7); }), "Can't find layer by ID : '7'");
    EXPECT_THROW(d.doc.FindObjectById(42), CPlaceException);
}

TEST(PlaceModelDoc, RemoveLayerDropsItFromCamerasAndRefusesBadIndexes)
{
    SDoc d;
    CPlaceLayer* l = d.Layer("l");
    CPlaceLayer* m = d.Layer("m");
    CPlaceGroupObject* g = d.Put(d.factory.CreateGroupObject(&d.doc), "g", m);
    CPlaceCameraObject* top = d.Put(d.factory.CreateCameraObject(&d.doc), "top", m);
    CPlaceCameraObject* nested = d.Put(d.factory.CreateCameraObject(&d.doc), "nested", g);
    top->m_layers = {l, m, l};
    nested->m_layers = {l};
    d.Put(d.factory.CreatePointObject(&d.doc), "gone", l);

    d.doc.RemoveLayer(0);
    EXPECT_EQ(top->m_layers, (std::vector<CPlaceLayer*>{m})) << "every occurrence leaves";
    EXPECT_TRUE(nested->m_layers.empty()) << "a camera inside a group is found too";
    EXPECT_EQ(d.factory.destroyed, std::vector<std::string>{"gone"});
    EXPECT_EQ(d.doc.GetLayerCount(), 1);

    for (int index : {-1, 1, 5})
        EXPECT_THROW(d.doc.RemoveLayer(index), CPlaceException) << index;
    EXPECT_EQ(d.doc.GetLayerCount(), 1);
}

TEST(PlaceModelDoc, DestructionTakesLayerObjectsFirstFirstAndGroupChildrenLastFirst)
{
    std::vector<std::string> destroyed;
    {
        SDoc d;
        CPlaceLayer* l = d.Layer("l");
        CPlaceGroupObject* g = d.Put(d.factory.CreateGroupObject(&d.doc), "g", l);
        d.Put(d.factory.CreatePointObject(&d.doc), "c1", g);
        d.Put(d.factory.CreatePointObject(&d.doc), "c2", g);
        d.Put(d.factory.CreatePointObject(&d.doc), "p", l);
        d.doc.RemoveLayer(0);
        destroyed = d.factory.destroyed;
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"g", "c2", "c1", "p"}));
}

TEST(PlaceModelDoc, DescribesSpriteUsersInDocumentOrder)
{
    SDoc d;
    SprSDK::CSprSpriteFile* file = d.sprites.AddFile("a.spr");
    SprSDK::CSprSprite* s = file->AddSprite("s");
    SprSDK::CSprSprite* other = file->AddSprite("t");
    CPlaceLayer* l = d.Layer("L");
    CPlaceLayer* m = d.Layer("M");
    CPlaceGroupObject* g = d.Put(d.factory.CreateGroupObject(&d.doc), "G", m);
    d.Put(d.factory.CreateSpriteObject(&d.doc), "A", l)->SetSprite(s);
    d.Put(d.factory.CreateSpriteObject(&d.doc), "B", l)->SetSprite(other);
    d.Put(d.factory.CreateSpriteObject(&d.doc), "C", g)->SetSprite(s);
    EXPECT_EQ(d.doc.DescribeSpriteUse(s), "(Layer: 'L', Object: 'A') (Layer: 'M', Object: 'C')");
    EXPECT_TRUE(d.doc.DescribeSpriteUse(nullptr).IsEmpty()) << "objects without a sprite use none";

    file->DeleteSprite(s);
    EXPECT_EQ(d.doc.DescribeSpriteUse(other), "(Layer: 'L', Object: 'B')");
    CPlaceObjectIterator it(&d.doc);
    while (it.Next()) {
        if (auto* sprite = dynamic_cast<CPlaceSpriteObject*>(it.Current())) {
            EXPECT_NE(sprite->GetSprite(), s) << "a deleted sprite leaves every object";
        }
    }
}

// --- custom values ------------------------------------------------------------------------

namespace {

// Writes the values container and gives the chunk body after the count.
std::vector<uint8_t> WriteValues(CCustomPropertyValues& values)
{
    CMemoryFile file;
    {
        CArchive ar(file, true);
        values.Serialize(ar);
    }
    std::vector<uint8_t> bytes = Bytes(file);
    return std::vector<uint8_t>(bytes.begin() + 16, bytes.end());
}

} // namespace

TEST(PlaceModelValues, WrittenInByteOrderOfTheirNames)
{
    SDoc d;
    const char* names[] = {"beta", "\xC3\xA9t\xC3\xA9", "Alpha", "alpha", "z"};
    for (const char* name : names)
        d.doc.GetDescriptions().AddDeclaration(name, GetPropertyType<int32_t>());
    for (int i = 0; i < 5; ++i)
        d.doc.GetValues().Ensure<int32_t>(names[i])->Set(i);
    const std::vector<uint8_t> body = WriteValues(d.doc.GetValues());
    ASSERT_EQ(body.size(), 5u * 8u);
    std::vector<int> numbers, values;
    for (size_t i = 0; i < body.size(); i += 8) {
        numbers.push_back(body[i]);
        values.push_back(body[i + 4]);
    }
    EXPECT_EQ(values, (std::vector<int>{2, 3, 0, 4, 1})) << "Alpha alpha beta z, then the byte above 0x7F";
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5})) << "declarations are numbered in the same order";
}

TEST(PlaceModelValues, BodiesOfTheNineKinds)
{
    struct SCase
    {
        const char* what;
        IPlaceCustomPropertyType* type;
        std::vector<uint8_t> stored;
        std::string formatted; // "" when not checked
    };
    const std::vector<SCase> cases = {
        {"string", GetPropertyType<CString>(), {2, 'h', 'i'}, "hi"},
        {"int", GetPropertyType<int32_t>(), {0xFE, 0xFF, 0xFF, 0xFF}, "-2"},
        {"bool byte 2", GetPropertyType<bool>(), {2}, "true"},
        {"colour", GetPropertyType<Engine::CColor>(), {0xFF, 0x7F, 0x00, 0xFF}, ""},
        {"enum", GetPropertyType<CPlaceEnum>(), {7, 0, 0, 0}, "7"},
        {"flags", GetPropertyType<CPlaceFlags>(), {5, 0, 0, 0}, "5"},
        {"link with a repeated ID",
         GetPropertyType<CPlaceLink>(),
         {3, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0, 4, 0, 0, 0},
         ""},
    };
    for (const SCase& c : cases) {
        std::unique_ptr<Engine::IApplicationSettingValue> value(c.type->CreateValue(Engine::Reflection::CValue()));
        CMemoryFile in(c.stored.data(), int32_t(c.stored.size()));
        CArchive reader(in, false);
        value->Serialize(reader);
        EXPECT_EQ(in.Tell(), int32_t(c.stored.size())) << c.what;
        if (!c.formatted.empty()) {
            CString text;
            EXPECT_EQ(std::string(value->Format(text).c_str()), c.formatted) << c.what;
        }
    }

    // What is written: the colour (1, 0.5, 0, 1), a bool, a link kept once per ID.
    auto* color = static_cast<CPlaceCustomPropertyValue<Engine::CColor>*>(
        GetPropertyType<Engine::CColor>()->CreateValue(Engine::Reflection::CValue()));
    std::unique_ptr<Engine::IApplicationSettingValue> owned(color);
    color->Set(Engine::CColor(1.0f, 0.5f, 0.0f, 1.0f));
    CMemoryFile out;
    {
        CArchive writer(out, true);
        color->Serialize(writer);
    }
    EXPECT_EQ(Bytes(out), (std::vector<uint8_t>{0xFF, 0x7F, 0x00, 0xFF}));

    const std::vector<uint8_t> link = {3, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0, 4, 0, 0, 0};
    CPlaceCustomPropertyValue<CPlaceLink> read(CPlaceLink{});
    CMemoryFile in(link.data(), int32_t(link.size()));
    CArchive reader(in, false);
    read.Serialize(reader);
    EXPECT_EQ(read.Get().id, 3);
    EXPECT_EQ(read.Get().ids, (std::vector<uint32_t>{9, 4}));
}

TEST(PlaceModelValues, DefaultsOfEveryKind)
{
    CCustomDocProperty declarations; // registers the kinds
    for (int kind = 0; kind <= 8; ++kind)
        ASSERT_NE(FindPropertyKind(kind), nullptr) << kind;
    EXPECT_EQ(FindPropertyKind(9), nullptr);
    EXPECT_EQ(FindPropertyKind(-1), nullptr);
    auto make = [](int kind) {
        return std::unique_ptr<Engine::IApplicationSettingValue>(
            FindPropertyKind(kind)->CreateValue(Engine::Reflection::CValue()));
    };
    auto link = make(kPropertyLink);
    EXPECT_EQ(static_cast<CPlaceCustomPropertyValue<CPlaceLink>&>(*link).Get().id, -1);
    EXPECT_TRUE(static_cast<CPlaceCustomPropertyValue<CPlaceLink>&>(*link).Get().ids.empty());
    auto color = make(kPropertyColor);
    EXPECT_EQ(static_cast<CPlaceCustomPropertyValue<Engine::CColor>&>(*color).Get(), Engine::CColor());
    auto text = make(kPropertyString);
    EXPECT_TRUE(static_cast<CPlaceCustomPropertyValue<CString>&>(*text).Get().IsEmpty());
    std::unique_ptr<Engine::IApplicationSettingValue> number(
        FindPropertyKind(kPropertyInt)->CreateValue(Engine::Reflection::CValue(int32_t(12))));
    EXPECT_EQ(static_cast<CPlaceCustomPropertyValue<int32_t>&>(*number).Get(), 12) << "made from a value";
    auto copy = make(kPropertyInt);
    copy->Assign(*number);
    EXPECT_EQ(static_cast<CPlaceCustomPropertyValue<int32_t>&>(*copy).Get(), 12);

    Engine::Reflection::CValue parsed;
    FindPropertyKind(kPropertyEnum)->Parse(parsed, " 7 ");
    EXPECT_EQ(Engine::Reflection::CastValue<CPlaceEnum>(parsed).value, 7);
    EXPECT_THROW(FindPropertyKind(kPropertyFlags)->Parse(parsed, "-7"), Engine::Reflection::CTypeFormatException);
    CString formatted;
    EXPECT_THROW(link->Format(formatted), Engine::Reflection::CReflectionException) << "links have no text form";
    EXPECT_THROW(FindPropertyKind(kPropertyLink)->Parse(parsed, "1"), Engine::Reflection::CReflectionException);
}

TEST(PlaceModelValues, DeclarationRecordsCarryItemsOnlyForEnumsAndFlags)
{
    struct SCase
    {
        int kind;
        size_t recordBytes; // number, name "p", kind, [items "ab"]
    };
    for (const SCase c : {SCase{2, 10}, SCase{5, 10}, SCase{7, 13}, SCase{8, 13}}) {
        CCustomDocProperty declarations;
        declarations.AddDeclaration("p", FindPropertyKind(c.kind));
        declarations.SetDefinition("p", "ab");
        CMemoryFile file;
        {
            CArchive ar(file, true);
            declarations.Serialize(ar);
        }
        EXPECT_EQ(size_t(file.GetSize()), 12u + 4u + c.recordBytes) << c.kind;

        CCustomDocProperty read;
        CMemoryFile in(file.GetBuffer(), file.GetSize());
        CArchive reader(in, false);
        read.Serialize(reader);
        ASSERT_NE(read.FindDeclaration("p"), nullptr);
        EXPECT_EQ(read.FindDeclaration("p")->type->GetKind(), c.kind);
        EXPECT_EQ(read.FindDeclaration("p")->definition == CString("ab"), c.kind >= 7) << c.kind;
        ASSERT_NE(read.FindReadName(1), nullptr);
        EXPECT_EQ(*read.FindReadName(1), "p");
    }
}

TEST(PlaceModelValues, RefusesRepeatedNamesUnknownKindsAndUnknownNumbers)
{
    SDoc d;
    CCustomDocProperty& declarations = d.doc.GetDescriptions();
    declarations.AddDeclaration("speed", GetPropertyType<float>());
    EXPECT_EQ(ThrownMessage([&] { declarations.AddDeclaration("speed", GetPropertyType<int32_t>()); }),
              "Setting named 'speed' has been already added");
    d.doc.GetValues().GetSettings().AddSetting("speed");
    EXPECT_EQ(ThrownMessage([&] { d.doc.GetValues().GetSettings().AddSetting("speed"); }),
              "Setting named 'speed' has been already added");
    EXPECT_EQ(ThrownMessage([&] { d.doc.GetValues().GetSettings().GetSetting("size"); }),
              "Can't find setting named 'size'");
    EXPECT_EQ(ThrownMessage([&] { d.doc.GetValues().GetSettings().AddSetting("size"); }),
              "Can't find setting named 'size'");

    // A values chunk naming declaration 2 where only 1 was read.
    CMemoryFile file;
    {
        CArchive ar(file, true);
        ar.BeginChunk(CCustomPropertyValues::kChunkId, 257);
        ar.WriteInt32(1);
        ar.WriteUInt32(2);
        ar.WriteFloat(1.0f);
        ar.EndChunk();
    }
    declarations.m_Names[1] = "speed";
    CCustomPropertyValues values(&declarations);
    CMemoryFile in(file.GetBuffer(), file.GetSize());
    CArchive reader(in, false);
    EXPECT_THROW(values.Serialize(reader), CPlaceException);

    // A declaration of kind 9 has no type.
    CMemoryFile bad;
    {
        CArchive ar(bad, true);
        ar.BeginChunk(CCustomDocProperty::kChunkId, 4098);
        ar.WriteInt32(1);
        ar.WriteUInt32(1);
        ar.WriteString("x");
        ar.WriteInt32(9);
        ar.EndChunk();
    }
    CCustomDocProperty read;
    CMemoryFile badIn(bad.GetBuffer(), bad.GetSize());
    CArchive badReader(badIn, false);
    EXPECT_THROW(read.Serialize(badReader), CPlaceException);
    EXPECT_EQ(read.FindDeclaration("x"), nullptr);
}

// --- enumeration and flag types -----------------------------------------------------------

TEST(PlaceModelEnums, ParseTextWithinThe32BitRange)
{
    struct SCase
    {
        const char* text;
        bool enumOk;
        int32_t enumValue;
        bool flagsOk;
        int32_t flagsValue;
    };
    const SCase cases[] = {
        {" 12 ", true, 12, true, 12},
        {"\t-3\r\n", true, -3, false, 0},
        {"2147483647", true, 2147483647, true, 2147483647},
        {"-2147483648", true, INT32_MIN, false, 0},
        {"2147483648", false, 0, true, INT32_MIN},
        {"4294967295", false, 0, true, -1},
        {"4294967296", false, 0, false, 0},
        {"99999999999", false, 0, false, 0},
        {"99999999999999999999999999", false, 0, false, 0},
        {"12a", false, 0, false, 0},
        {"1 2", false, 0, false, 0},
        {"", false, 0, false, 0},
        {"-", false, 0, false, 0},
        {"+1", false, 0, false, 0},
    };
    for (const SCase& c : cases) {
        if (c.enumOk)
            EXPECT_EQ(ParsePlaceEnumText(c.text), c.enumValue) << c.text;
        else
            EXPECT_THROW(ParsePlaceEnumText(c.text), Engine::Reflection::CTypeFormatException) << c.text;
        if (c.flagsOk)
            EXPECT_EQ(ParsePlaceFlagsText(c.text), c.flagsValue) << c.text;
        else
            EXPECT_THROW(ParsePlaceFlagsText(c.text), Engine::Reflection::CTypeFormatException) << c.text;
    }
}

TEST(PlaceModelEnums, BoxedValuesCompareButDoNoArithmetic)
{
    using Engine::Reflection::CValue;
    EXPECT_TRUE(Engine::Reflection::ValuesEqual(CValue(CPlaceEnum{4}), CValue(CPlaceEnum{4})));
    EXPECT_FALSE(Engine::Reflection::ValuesEqual(CValue(CPlaceFlags{4}), CValue(CPlaceFlags{5})));
    CValue out;
    EXPECT_THROW(Engine::Reflection::SubtractValues(out, CValue(CPlaceEnum{4}), CValue(CPlaceEnum{1})),
                 Engine::Reflection::CCalculationNotPermittedException);
    EXPECT_THROW(Engine::Reflection::SubtractValues(out, CValue(CPlaceFlags{4}), CValue(CPlaceFlags{1})),
                 Engine::Reflection::CCalculationNotPermittedException);

    Engine::Reflection::CTypeInfo* type = Engine::Reflection::GetTypeRegistry().FindType("PlaceSDK::CPlaceFlags");
    ASSERT_NE(type, nullptr);
    CValue created;
    type->CreateInstance(created, {});
    EXPECT_EQ(Engine::Reflection::CastValue<CPlaceFlags>(created).value, 0) << "default 0";
    CString text;
    type->FindFormatter()->Format(text, CValue(CPlaceFlags{-1}));
    EXPECT_EQ(text, "4294967295") << "every bit set, as the parser reads it back";
    EXPECT_EQ(ParsePlaceFlagsText(text), -1);
}

// --- animatable target --------------------------------------------------------------------

namespace {

class CCountedAnimatable : public Engine::Scene::CAnimatable
{
public:
    explicit CCountedAnimatable(int* alive) : m_alive(alive) { ++*m_alive; }
    ~CCountedAnimatable() override { --*m_alive; }

private:
    int* m_alive;
};

} // namespace

TEST(PlaceModelAnimatable, TargetHoldsOneAnimatedObject)
{
    SDoc d;
    CPlacePointObject* p = d.Put(d.factory.CreatePointObject(&d.doc), "p", d.Layer("l"));
    int alive = 0;
    p->SetAnimatable(new CCountedAnimatable(&alive));
    EXPECT_EQ(alive, 1);
    p->SetAnimatable(new CCountedAnimatable(&alive));
    EXPECT_EQ(alive, 1) << "SetAnimatable releases the old object";
    p->ReleaseAnimatable();
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(p->GetAnimatable());
    p->ReleaseAnimatable(); // nothing held: nothing happens

    p->SetAnimatable(new CCountedAnimatable(&alive));
    d.doc.RemoveLayer(0);
    EXPECT_EQ(alive, 0) << "destroying the place object releases its animated object";

    // Without the animated classes' module nothing is made by name.
    CPlaceLayer* l = d.Layer("m");
    CPlaceSpriteObject* s = d.Put(d.factory.CreateSpriteObject(&d.doc), "s", l);
    EXPECT_EQ(ThrownMessage([&] { s->RebuildAnimatable(); }), "Can't find animated class 'CAniSpriteObject'");
}

TEST(PlaceModelReference, ApplicationReferenceHoldsTheRegistry)
{
    CPlaceApplicationReference* reference = CPlaceApplicationReference::GetApplicationReference();
    EXPECT_EQ(reference, CPlaceApplicationReference::GetApplicationReference());
    EXPECT_EQ(reference->m_pRegistry, &Engine::Reflection::GetTypeRegistry());
}
