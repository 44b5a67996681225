/*
 * Saves and loads a scene document as nested chunks, and keeps its layers and objects consistent
 * while they are made, moved and destroyed. CPlaceDoc::Write numbers the items, then writes view,
 * libraries, declarations, values, layers and snap in one fixed order that Read must match value
 * for value. Reading notes each file ID in a map; ResolveReferences then lets the objects look up
 * one another and empties the maps. Layers are made and destroyed through the host's factory, so
 * destructors must cope with items that have already left their lists.
 */
#include "sdk/place/PlaceDoc.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Vector3.h"
#include "sdk/place/LumoLibrary.h"
#include "sdk/place/PlaceArchive.h"
#include "sdk/place/PlaceException.h"
#include "sdk/spr/SprSpriteLib.h"

#include <algorithm>
#include <unordered_map>

using Engine::CArchive;
using Engine::CString;

namespace PlaceSDK {

CPlaceDoc* g_LoadingPlaceDoc = nullptr;

CPlaceApplicationReference* CPlaceApplicationReference::GetApplicationReference()
{
    // One static object serves every caller. Its registry pointer is set again on each call,
    // before the caller can see it.
    static CPlaceApplicationReference s_reference;
    s_reference.m_pRegistry = &Engine::Reflection::GetTypeRegistry();
    return &s_reference;
}

// --- view ---------------------------------------------------------------------------------

namespace {

// View flags 5, 6 and 9 to 13 are stored inverted.
bool IsInvertedViewFlag(int bit)
{
    // Bits 4, 7 and 8 are stored as they are. The open-ended test for 9 and above relies on both
    // callers stopping at bit 13.
    return bit == 5 || bit == 6 || bit >= 9;
}

} // namespace

// Reading leaves m_pCamera unset for newer chunks and keeps only the file ID, because the camera
// object comes later in the stream. CPlaceDoc::Read turns the ID into a pointer.
void CPlaceView::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        for (int32_t value : m_integers)
            ar.WriteInt32(value);
        int32_t flags = 0;
        // The inequality flips just the inverted bits. With the default flags, bit 4 is true and
        // stored as 16, bits 5, 6 and 9 to 13 are true but inverted and so stored as 0, and 7 and
        // 8 are false: the word is 16.
        for (int bit = 4; bit <= 13; ++bit)
            flags |= (m_flags[bit - 4] != IsInvertedViewFlag(bit)) ? 1 << bit : 0;
        ar.WriteInt32(flags);
        // Holds a place in the layout: the reader takes this value and drops it.
        ar.WriteInt32(0);
        for (int32_t value : m_moreIntegers)
            ar.WriteInt32(value);
        ar << m_cameraPosition;
        ar.WriteFloat(m_fieldOfView);
        ar.WriteFloat(m_cameraDistance);
        ar.WriteFloat(m_rotationAngle);
        ar << m_rotationAxis;
        // 0 stands for no camera, which works because write IDs start at 1.
        ar.WriteUInt32(m_pCamera ? m_pDoc->GetWriteId(m_pCamera) : 0u);
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kChunkId)
        throw CPlaceException("Invalid view chunk");
    // Chunks before version 258 have an extra leading integer and end with two integers in place
    // of the camera fields.
    const bool old = header.version < 258;
    if (old)
        ar.ReadInt32();
    for (int32_t& value : m_integers)
        value = ar.ReadInt32();
    const int32_t flags = ar.ReadInt32();
    // The same inequality undoes the inversion: from a word of 16, bit 4 gives true, and bit 5 is
    // 0, which differs from inverted and gives true as well.
    for (int bit = 4; bit <= 13; ++bit)
        m_flags[bit - 4] = ((flags >> bit & 1) != 0) != IsInvertedViewFlag(bit);
    ar.ReadInt32();
    for (int32_t& value : m_moreIntegers)
        value = ar.ReadInt32();
    if (old) {
        ar.ReadInt32();
        ar.ReadInt32();
        // These are the member defaults from the class. They are assigned again so that an old
        // file also resets a view that held other values.
        m_cameraPosition = Engine::Geometry::CVector3(0.0f, 0.0f, -100.0f);
        m_fieldOfView = 0.7853982f;
        m_cameraDistance = 100.0f;
        m_rotationAngle = 0.0f;
        m_rotationAxis = Engine::Geometry::CVector3(0.0f, 0.0f, 1.0f);
        m_pCamera = nullptr;
        // An ID of 0 makes the lookup at the end of CPlaceDoc::Read return null instead of
        // throwing.
        m_cameraId = 0;
        return;
    }
    ar >> m_cameraPosition;
    m_fieldOfView = ar.ReadFloat();
    m_cameraDistance = ar.ReadFloat();
    m_rotationAngle = ar.ReadFloat();
    ar >> m_rotationAxis;
    m_cameraId = ar.ReadUInt32();
}

// --- snap ---------------------------------------------------------------------------------

CPlaceSnap::~CPlaceSnap()
{
    for (CPlaceRuler* ruler : m_rulers)
        delete ruler;
    m_rulers.clear();
}

void CPlaceSnap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        ar.WriteInt32(m_step);
        int32_t flags = 0;
        for (int bit = 0; bit < 7; ++bit)
            flags |= m_flags[bit] ? 1 << bit : 0;
        ar.WriteInt32(flags);
        ar.WriteInt32(m_gridWidth);
        ar.WriteInt32(m_gridHeight);
        ar.WriteInt32(m_gridOriginX);
        ar.WriteInt32(m_gridOriginY);
        ar.WriteInt32(int32_t(m_rulers.size()));
        for (const CPlaceRuler* ruler : m_rulers) {
            ar.BeginChunk(CPlaceRuler::kChunkId, CPlaceRuler::kChunkVersion);
            ar.WriteInt32(ruler->m_orientation);
            ar.WriteFloat(ruler->m_position);
            ar.EndChunk();
        }
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kChunkId)
        throw CPlaceException("Invalid snap chunk");
    m_step = ar.ReadInt32();
    // Up to version 257 there are four separate flags and no flag word, so flags 4 to 6 keep the
    // values they had.
    if (header.version <= 257) {
        for (int bit = 0; bit < 4; ++bit)
            m_flags[bit] = ar.ReadByteBool();
    } else {
        const int32_t flags = ar.ReadInt32();
        for (int bit = 0; bit < 7; ++bit)
            m_flags[bit] = (flags >> bit & 1) != 0;
    }
    m_gridWidth = ar.ReadInt32();
    m_gridHeight = ar.ReadInt32();
    m_gridOriginX = ar.ReadInt32();
    m_gridOriginY = ar.ReadInt32();
    const int32_t count = ar.ReadInt32();
    // 20 bytes is the least a ruler can take, chunk header included; a count of 1000 is refused
    // unless 20000 bytes are left.
    CheckCount(ar, count, 20);
    for (int32_t i = 0; i < count; ++i) {
        if (ar.ReadChunkHeader().id != CPlaceRuler::kChunkId)
            throw CPlaceException("Invalid ruler chunk");
        auto* ruler = new CPlaceRuler;
        // The list owns the ruler before its fields are read, so a short read that throws here
        // still leaves it to the destructor.
        m_rulers.push_back(ruler);
        ruler->m_orientation = ar.ReadInt32();
        ruler->m_position = ar.ReadFloat();
    }
}

// --- layer --------------------------------------------------------------------------------

CPlaceLayer::CPlaceLayer(CPlaceDoc* document)
    : m_values(&document->m_descriptions), m_pDescriptions(&document->m_descriptions), m_pDoc(document)
{}

// Empties the layer first, then removes each trace of it from the document: the layer list, the ID
// map and the cameras. The document must still exist, since the factory is reached through it.
CPlaceLayer::~CPlaceLayer()
{
    CPlaceFileFactory* factory = m_pDoc->GetFactory();
    // Each object leaves the layer as it goes: taken from the front of the
    // list one by one, the list would move what follows every time.
    std::vector<CPlaceObject*> objects;
    objects.swap(m_objects);
    // With the set empty, a RemoveObject call made while an object is destroyed returns at once
    // instead of searching the list.
    m_held.clear();
    for (CPlaceObject* object : objects)
        factory->DestroyObject(object);
    // An object a host's destroy put back goes too.
    while (!m_objects.empty()) {
        // Only the pointer value of first is used after the destroy call, for the comparison; the
        // object itself may be gone.
        CPlaceObject* first = m_objects.front();
        factory->DestroyObject(first);
        // A host whose destroy left the object in the list must not loop.
        if (!m_objects.empty() && m_objects.front() == first)
            m_objects.erase(m_objects.begin());
    }
    // RemoveLayer and the document's destructor have taken the layer out already, and a layer that
    // failed to load was never in, so not finding it is normal.
    auto it = std::find(m_pDoc->m_layers.begin(), m_pDoc->m_layers.end(), this);
    if (it != m_pDoc->m_layers.end())
        m_pDoc->m_layers.erase(it);
    // Otherwise a later FindLayerById could return a pointer to the destroyed layer.
    m_pDoc->ForgetReadId(this);
    // However the layer goes (RemoveLayer or the factory's DestroyLayer),
    // no camera may keep it: its ID would name no layer in the next write.
    // A document being destroyed takes its cameras with it.
    if (m_pDoc->IsClosing())
        return;
    // The layer has left m_layers by now, so the walk covers the remaining layers, including
    // cameras inside groups.
    CPlaceObjectIterator cameras(m_pDoc);
    while (cameras.Next())
        if (auto* camera = dynamic_cast<CPlaceCameraObject*>(cameras.Current()))
            camera->RemoveLayer(this);
}

namespace {

// Raised in RemoveObject's loop; AddObject itself asks the set and walks no list.
uint64_t s_objectsSearched = 0;

} // namespace

uint64_t CPlaceLayer::GetObjectsSearched()
{
    return s_objectsSearched;
}

// An object has one place at a time, so it is detached through the factory before it is attached
// here. A parent group is checked first, and only an object without one is taken from a layer.
void CPlaceLayer::AddObject(CPlaceObject* object)
{
    if (object->m_pLayer == this)
        return;
    CPlaceFileFactory* factory = m_pDoc->GetFactory();
    if (object->m_pParent) {
        factory->RemoveFromGroup(object);
    } else if (object->m_pLayer) {
        factory->RemoveFromLayer(object);
        // RemoveObject does not touch this field, so it is cleared here in case the host's call
        // left it set.
        object->m_pLayer = nullptr;
    }
    // The set refuses an object it already holds, so the list cannot get it twice and both
    // containers keep the same members.
    if (m_held.insert(object).second) {
        object->m_pLayer = this;
        m_objects.push_back(object);
    }
}

void CPlaceLayer::RemoveObject(CPlaceObject* object)
{
    // An object that is not in this layer costs one set lookup and no walk.
    if (m_held.erase(object) == 0)
        return;
    auto it = m_objects.begin();
    // The comma counts each entry before comparing it: an object at index 2 adds 3 to the counter.
    while (it != m_objects.end() && (++s_objectsSearched, *it != object))
        ++it;
    if (it != m_objects.end())
        m_objects.erase(it);
}

CPlaceObject* CPlaceLayer::FindObject(const CString& name) const
{
    // When several objects share the name, the first in list order is returned.
    for (CPlaceObject* object : m_objects)
        if (object->m_name == name)
            return object;
    return nullptr;
}

// Both directions must keep the same order of fields. Some values are written as constants and
// dropped on reading, purely to hold their place in the layout.
void CPlaceLayer::Serialize(CArchive& ar, uint32_t documentVersion)
{
    if (ar.IsStoring()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        ar.WriteUInt32(m_pDoc->GetWriteId(this));
        ar.WriteString(m_name);
        ar.WriteBool(true);
        ar.WriteBool(m_storedFlag2);
        // Two flag words follow. A sorted layer with m_storedFlag3 set stores 6 in the first. In
        // the second, m_storedFlag4 is inverted, so a default layer stores 0 there and clearing
        // that flag stores 2.
        ar.WriteInt32((m_storedFlag3 ? 2 : 0) | (m_sort ? 4 : 0));
        ar.WriteInt32((m_storedFlag1 ? 1 : 0) | (m_storedFlag4 ? 0 : 2));
        // A small chunk with a single zero; the reader consumes its header and integer without
        // looking at them.
        ar.BeginChunk(0, 1);
        ar.WriteInt32(0);
        ar.EndChunk();
        m_values.Serialize(ar);
        ar.WriteInt32(int32_t(m_objects.size()));
        for (CPlaceObject* object : m_objects)
            WritePlaceObject(ar, object, documentVersion);
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kChunkId)
        throw CPlaceException(" Layer Serialize:Error Chunk ! ");
    // Older layers have no ID in the file. They keep m_readId at 0 and enter no map.
    if (header.version >= 258)
        m_pDoc->NoteReadId(ar.ReadUInt32(), this);
    m_name = ar.ReadString();
    ar.ReadBool();
    m_storedFlag2 = ar.ReadBool();
    const int32_t flags1 = ar.ReadInt32();
    m_storedFlag3 = (flags1 & 2) != 0;
    m_sort = (flags1 & 4) != 0;
    const int32_t flags2 = ar.ReadInt32();
    m_storedFlag1 = (flags2 & 1) != 0;
    m_storedFlag4 = (flags2 & 2) == 0;
    ar.ReadChunkHeader();
    ar.ReadInt32();
    m_values.Serialize(ar);
    const int32_t count = ar.ReadInt32();
    CheckCount(ar, count, 16);
    // Each object is attached through the factory as soon as it is read, so the ones attached
    // before a later read throws are destroyed with the layer.
    for (int32_t i = 0; i < count; ++i)
        m_pDoc->GetFactory()->AddToLayer(this, ReadPlaceObject(ar, m_pDoc, documentVersion));
}

// --- iterator -----------------------------------------------------------------------------

bool CPlaceObjectIterator::Next()
{
    // Open groups come before the next top-level object, innermost first. Each stack entry holds a
    // group and the index of the child last returned. A layer with group G of a and b, followed by
    // c, gives G, a, b, c.
    while (!m_stack.empty()) {
        // These are references into the vector, and emplace_back below may move its storage. So
        // last is updated before the push and neither is used after it.
        auto& [group, last] = m_stack.back();
        const int next = last + 1;
        if (next < int(group->m_children.size())) {
            last = next;
            m_pCurrent = group->m_children[size_t(next)];
            auto* child = dynamic_cast<CPlaceGroupObject*>(m_pCurrent);
            if (m_descend && child && !child->m_children.empty())
                m_stack.emplace_back(child, -1);
            return true;
        }
        // This group is finished; the loop goes on with the group around it, if there is one.
        m_stack.pop_back();
    }
    const int layers = m_pDoc->GetLayerCount();
    while (m_layer < layers) {
        // m_layer starts at -1, so the first call falls through to layer 0. Positions are plain
        // indexes: if the current object at index 3 is removed, its successor moves to 3 and the
        // next call skips it.
        if (m_layer >= 0 && m_index + 1 < int(m_pDoc->GetLayer(m_layer)->m_objects.size())) {
            ++m_index;
            m_pCurrent = m_pDoc->GetLayer(m_layer)->m_objects[size_t(m_index)];
            auto* group = dynamic_cast<CPlaceGroupObject*>(m_pCurrent);
            if (m_descend && group && !group->m_children.empty())
                m_stack.emplace_back(group, -1);
            return true;
        }
        ++m_layer;
        m_index = -1;
    }
    // m_layer now equals the layer count, so further calls return false again unless layers are
    // added.
    m_pCurrent = nullptr;
    return false;
}

// --- document -----------------------------------------------------------------------------

namespace {

// Records the objects that use one sprite.
class CSpriteUseCheck : public SprSDK::CSprSpriteVisitor
{
public:
    explicit CSpriteUseCheck(SprSDK::CSprSprite* sprite) : m_pSprite(sprite) {}
    // The visitor receives the pointer by reference and could replace it; this one only compares.
    // The result stays true after the first match.
    void Visit(SprSDK::CSprSprite*& sprite) override { m_used = m_used || sprite == m_pSprite; }
    bool m_used = false;

private:
    SprSDK::CSprSprite* m_pSprite;
};

} // namespace

CPlaceDoc::CPlaceDoc(CPlaceFileFactory* factory, SprSDK::CSprSpriteLib* spriteLibrary, CLumoLibrary* effectLibrary)
    : m_values(&m_descriptions), m_pDescriptions(&m_descriptions), m_pFactory(factory), m_view(this),
      m_pEffectLibrary(effectLibrary), m_snap(this)
{
    // With null given, the inherited pointer stays as it is, so that a library can be made
    // afterwards with this document.
    if (spriteLibrary)
        m_library = spriteLibrary;
    if (m_pEffectLibrary)
        m_pEffectLibrary->m_pDoc = this;
}

CPlaceDoc::~CPlaceDoc()
{
    // The ID maps go first: objects leaving them one by one is not needed.
    m_objectIds.clear();
    // With the maps empty, the ForgetReadId call of each layer below finds nothing to erase.
    m_layerIds.clear();
    // Must be set before the first DestroyLayer: the layer destructor tests it to skip its search
    // for cameras.
    m_closing = true;
    // First first, as RemoveLayer(0) would, but out of the list at once: a
    // file with many thousands of layers must not cost a walk per layer.
    std::vector<CPlaceLayer*> layers;
    layers.swap(m_layers);
    for (CPlaceLayer* layer : layers)
        m_pFactory->DestroyLayer(layer);
    // The values were built with a pointer to the declarations, so they are emptied first.
    m_values.GetSettings().Clear();
    m_descriptions.Clear();
    m_strings.clear();
    // Another document may have bound the effect library since; its link must not be cut.
    if (m_pEffectLibrary && m_pEffectLibrary->m_pDoc == this)
        m_pEffectLibrary->m_pDoc = nullptr;
    // The sprite library may outlive the document: its sprites must not
    // visit a document that is gone.
    if (m_library && m_library->GetDocument() == this)
        m_library->DetachDocument();
}

void CPlaceDoc::Log(const char* text)
{
    if (m_pFactory)
        m_pFactory->Log(text);
}

void CPlaceDoc::VisitSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    // Only top-level objects are called here. Objects inside a group are reached if the group's
    // own VisitSprites passes the visitor on.
    for (CPlaceLayer* layer : m_layers)
        for (CPlaceObject* object : layer->m_objects)
            object->VisitSprites(visitor);
}

CString CPlaceDoc::DescribeSpriteUse(SprSDK::CSprSprite* sprite)
{
    CString text;
    CPlaceObjectIterator it(this);
    while (it.Next()) {
        CPlaceObject* object = it.Current();
        // Groups are left out because the iterator reaches their children itself, and the text
        // should name the object that uses the sprite.
        if (dynamic_cast<CPlaceGroupObject*>(object))
            continue;
        // A fresh check for each object, since m_used never goes back to false.
        CSpriteUseCheck check(sprite);
        object->VisitSprites(check);
        if (!check.m_used)
            continue;
        const CPlaceLayer* layer = object->GetTopLayer();
        if (!text.IsEmpty())
            text += " ";
        text += Engine::FormatString("(Layer: '%s', Object: '%s')", layer ? layer->m_name.c_str() : "",
                                     object->m_name.c_str());
    }
    return text;
}

void CPlaceDoc::VisitCustomValues(CCustomValuesVisitor& visitor)
{
    // Each layer's values come before those of its objects. The document's own m_values is not
    // presented.
    for (CPlaceLayer* layer : m_layers) {
        visitor.Visit(layer->m_values);
        for (CPlaceObject* object : layer->m_objects)
            object->VisitCustomValues(visitor);
    }
}

void CPlaceDoc::RemoveLayer(int index)
{
    if (index < 0 || index >= int(m_layers.size()))
        throw CPlaceException("CPlaceDoc::RemoveLayer() : FAILED : no layer at index %d", index);
    CPlaceLayer* layer = m_layers[size_t(index)];
    // Out of the list before it is destroyed, so the layer destructor's walk over cameras no
    // longer meets this layer.
    m_layers.erase(m_layers.begin() + index);
    m_pFactory->DestroyLayer(layer);
}

int CPlaceDoc::GetLayerIndex(const CPlaceLayer* layer) const
{
    auto it = std::find(m_layers.begin(), m_layers.end(), layer);
    return it == m_layers.end() ? -1 : int(it - m_layers.begin());
}

CPlaceLayer* CPlaceDoc::FindLayer(const CString& name) const
{
    for (CPlaceLayer* layer : m_layers)
        if (layer->m_name == name)
            return layer;
    return nullptr;
}

CPlaceLayer* CPlaceDoc::FindLayerById(uint32_t id) const
{
    if (id == 0)
        return nullptr;
    // The map is filled only between reading and ResolveReferences; after that, any ID but 0
    // throws.
    auto it = m_layerIds.find(id);
    if (it == m_layerIds.end())
        throw CPlaceException("Can't find layer by ID : '%d'", int(id));
    return it->second;
}

CPlaceObject* CPlaceDoc::FindObjectById(uint32_t id) const
{
    if (id == 0)
        return nullptr;
    auto it = m_objectIds.find(id);
    if (it == m_objectIds.end())
        throw CPlaceException("Can't find object by ID : '%d'", int(id));
    return it->second;
}

void CPlaceDoc::ResolveReferences()
{
    // All objects are read by now, so a reference may point to one that came later in the file.
    // The maps are emptied only after the last object has used them.
    CPlaceObjectIterator it(this);
    while (it.Next())
        it.Current()->ResolveReferences();
    m_objectIds.clear();
    m_layerIds.clear();
}

void CPlaceDoc::NoteReadId(uint32_t id, CPlaceObject* object)
{
    object->m_readId = id;
    // A repeated ID replaces the earlier entry, so it names the last object read with it.
    if (id != 0)
        m_objectIds[id] = object;
}

void CPlaceDoc::NoteReadId(uint32_t id, CPlaceLayer* layer)
{
    layer->m_readId = id;
    if (id != 0)
        m_layerIds[id] = layer;
}

void CPlaceDoc::ForgetReadId(const CPlaceObject* object)
{
    auto it = m_objectIds.find(object->m_readId);
    // If objects A and B were both read with ID 7, the map names B, and destroying A must leave
    // that entry alone.
    if (it != m_objectIds.end() && it->second == object)
        m_objectIds.erase(it);
}

void CPlaceDoc::ForgetReadId(const CPlaceLayer* layer)
{
    auto it = m_layerIds.find(layer->m_readId);
    if (it != m_layerIds.end() && it->second == layer)
        m_layerIds.erase(it);
}

void CPlaceDoc::EnterGroup()
{
    // Checked before counting, so a call that throws has not raised the depth and needs no
    // LeaveGroup.
    if (m_groupDepth >= kMaxGroupDepth)
        throw CPlaceException("Groups nested deeper than %d levels", kMaxGroupDepth);
    ++m_groupDepth;
}

uint32_t CPlaceDoc::WriteId(int kind, const void* item)
{
    // Each kind has its own map and its own count. The first request for an item gives it the next
    // number: with three items known, a new one gets 4, and asking again returns 4.
    auto& ids = m_writeIds[kind];
    auto it = ids.find(item);
    if (it != ids.end())
        return it->second;
    const uint32_t id = uint32_t(ids.size()) + 1u;
    ids.emplace(item, id);
    return id;
}

void CPlaceDoc::ResetWriteIds()
{
    for (auto& ids : m_writeIds)
        ids.clear();
    // Layers, then objects in document order, then emitters in the same
    // order: the numbers follow the document, not the order of writing.
    for (const CPlaceLayer* layer : m_layers)
        GetWriteId(layer);
    // Nested objects are numbered too, directly after the group that holds them.
    CPlaceObjectIterator it(this);
    while (it.Next())
        GetWriteId(it.Current());
    CPlaceObjectIterator effects(this);
    while (effects.Next())
        if (auto* effect = dynamic_cast<CPlaceLumoObject*>(effects.Current()))
            if (effect->GetEmitter())
                GetWriteId(effect->GetEmitter());
}

void CPlaceDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        Write(ar);
    else
        Read(ar);
}

namespace {

// The file IDs the objects were read with, to the IDs they are written with.
class CReadToWriteIds final : public IPlaceLinkIdMap
{
public:
    explicit CReadToWriteIds(CPlaceDoc& document) : m_doc(document)
    {
        // As the reader's map: a repeated file ID names the last object.
        CPlaceObjectIterator it(&document);
        // Relies on ResetWriteIds having run. An object read with ID 40 that is now second in the
        // document gives the entry 40 to 2.
        while (it.Next())
            if (it.Current()->m_readId != 0)
                m_ids[it.Current()->m_readId] = document.GetWriteId(it.Current());
    }
    bool IsEmpty() const { return m_ids.empty(); }
    bool Map(uint32_t id, uint32_t& out) const override
    {
        auto it = m_ids.find(id);
        if (it == m_ids.end()) {
            m_doc.Log(
                Engine::FormatString("Link to object ID %u: no such object in the document, not written", unsigned(id))
                    .c_str());
            // False tells the caller that the link has no target in this document.
            return false;
        }
        out = it->second;
        return true;
    }

private:
    CPlaceDoc& m_doc;
    std::unordered_map<uint32_t, uint32_t> m_ids;
};

// Sets the link map for one write, also when writing throws.
class CWritingLinkIdsScope
{
public:
    explicit CWritingLinkIdsScope(const IPlaceLinkIdMap* ids) : m_pPrevious(g_pWritingLinkIds)
    {
        g_pWritingLinkIds = ids;
    }
    ~CWritingLinkIdsScope() { g_pWritingLinkIds = m_pPrevious; }
    CWritingLinkIdsScope(const CWritingLinkIdsScope&) = delete;
    CWritingLinkIdsScope& operator=(const CWritingLinkIdsScope&) = delete;

private:
    const IPlaceLinkIdMap* m_pPrevious;
};

} // namespace

void CPlaceDoc::Write(CArchive& ar)
{
    // Must come first: everything below takes its IDs from this numbering, and numbers from the
    // previous write are dropped here.
    ResetWriteIds();
    // Link values hold the file IDs they were read with; a document made in
    // memory (no object read) holds the IDs GetWriteId gives, as they stand.
    const CReadToWriteIds readIds(*this);
    // readIds is declared before the scope and so outlives it; the global pointer is put back
    // before the map is destroyed.
    CWritingLinkIdsScope linkIds(readIds.IsEmpty() ? nullptr : &readIds);
    // ID and version stand in front of the document chunk as plain integers as well; Read checks
    // the format there before it opens the chunk.
    ar.WriteInt32(int32_t(kChunkId));
    ar.WriteInt32(int32_t(kFormatVersion));
    ar.BeginChunk(kChunkId, kFormatVersion);
    ar.WriteInt32(100000);
    ar.BeginChunk(kDisplayChunkId, kDisplayChunkVersion);
    ar.WriteFloat(m_displayFactor);
    ar.WriteUInt32(m_displayColor2);
    ar.WriteUInt32(m_displayColor1);
    ar.EndChunk();
    m_view.Serialize(ar);
    if (m_pEffectLibrary) {
        m_pEffectLibrary->Serialize(ar);
    } else {
        // An empty library chunk keeps the sequence intact, because the reader expects one here at
        // the current version.
        ar.BeginChunk(CLumoLibrary::kChunkId, CLumoLibrary::kChunkVersion);
        ar.WriteInt32(0);
        ar.WriteInt32(0);
        ar.BeginChunk(CLumoLibrary::kInnerChunkId, CLumoLibrary::kChunkVersion);
        ar.EndChunk();
        ar.WriteInt32(0);
        ar.EndChunk();
    }
    m_descriptions.Serialize(ar);
    m_values.Serialize(ar);
    if (m_library) {
        m_library->Serialize(ar, kSpriteLibraryVersion);
    } else {
        ar.BeginChunk(SprSDK::CSprSpriteLib::kChunkId, 0x1002);
        ar.WriteInt32(0);
        ar.EndChunk();
    }
    ar.WriteInt32(int32_t(m_layers.size()));
    for (CPlaceLayer* layer : m_layers)
        layer->Serialize(ar, kFormatVersion);
    m_snap.Serialize(ar);
    ar.WriteInt32(int32_t(m_strings.size()));
    for (const CString& text : m_strings)
        ar.WriteString(text);
    ar.EndChunk();
    // Set only once everything is written; a write that throws leaves the versions as they were.
    m_formatVersion = kFormatVersion;
    m_documentVersion = kFormatVersion;
}

// Two version numbers steer the reading: the leading integer decides about the string list, and
// the chunk header's version decides about the effect library and is passed to the layers. The ID
// maps stay filled until the caller runs ResolveReferences.
void CPlaceDoc::Read(CArchive& ar)
{
    ar.ReadInt32();
    const int32_t format = ar.ReadInt32();
    if (format > int32_t(kFormatVersion))
        throw CPlaceException("PlaceSDK is outdated");
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kChunkId)
        throw CPlaceException("Not a scene document (no document chunk)");
    m_formatVersion = uint32_t(format);
    m_documentVersion = header.version;
    const uint32_t version = header.version;
    ar.ReadInt32();

    if (ar.ReadChunkHeader().id != kDisplayChunkId)
        throw CPlaceException("Invalid display chunk");
    m_displayFactor = ar.ReadFloat();
    m_displayColor2 = ar.ReadUInt32();
    m_displayColor1 = ar.ReadUInt32();

    m_view.Serialize(ar);
    // A document of version 4112 has no effect library chunk; one of 4113 does.
    if (version > 4112) {
        if (!m_pEffectLibrary)
            throw CPlaceException("CPlaceDoc::Serialize() : FAILED : the document has no effect library");
        m_pEffectLibrary->Serialize(ar);
    }
    m_descriptions.Serialize(ar);
    m_values.Serialize(ar);
    if (!m_library)
        throw CPlaceException("CPlaceDoc::Serialize() : FAILED : the document has no sprite library");
    m_library->Serialize(ar, kSpriteLibraryVersion);

    const int32_t layers = ar.ReadInt32();
    CheckCount(ar, layers, 16);
    for (int32_t i = 0; i < layers; ++i) {
        CPlaceLayer* layer = m_pFactory->CreateLayer(this);
        try {
            layer->Serialize(ar, version);
        } catch (...) {
            // The layer is not in the document's list yet, so nothing else would destroy it when
            // its reading fails.
            m_pFactory->DestroyLayer(layer);
            throw;
        }
        m_pFactory->AddLayer(this, layer);
    }
    m_snap.Serialize(ar);
    // Older formats end after the snap chunk, and m_strings is then left as it was.
    if (format >= 4133) {
        const int32_t count = ar.ReadInt32();
        CheckCount(ar, count, 1);
        m_strings.clear();
        for (int32_t i = 0; i < count; ++i)
            m_strings.push_back(ar.ReadString());
    }

    const uint32_t cameraId = m_view.m_cameraId;
    // Cleared before the lookup, which may throw, so the file ID does not outlast the reading.
    m_view.m_cameraId = 0;
    CPlaceObject* camera = FindObjectById(cameraId);
    // An ID that belongs to another kind of object gives no camera, while an ID found nowhere has
    // already thrown above.
    m_view.m_pCamera = camera && camera->m_kind == kKindCamera ? camera : nullptr;
}

} // namespace PlaceSDK
