/*
 * Gives the items of a place document their transforms, their links to groups and layers, and
 * their binary form. ReadPlaceObject picks the class from a kind code and calls Serialize, which
 * handles the shared base part first and the kind's part second; groups call ReadPlaceObject again
 * for their children. Creating, attaching and destroying go through the document's factory, so the
 * document and its factory must outlive the objects. Layer IDs of cameras stay unresolved until
 * ResolveReferences runs. Older layouts are told apart by the document version or by the version
 * of a chunk, and fields they lack keep a default.
 */
#include "sdk/place/PlaceObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MathConstants.h"
#include "engine/graphics/VideoMode.h"
#include "engine/reflection/AXYZ.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/Quaternion.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "sdk/place/LumoLibrary.h"
#include "sdk/place/MeshModifiers.h"
#include "sdk/place/PlaceArchive.h"
#include "sdk/place/PlaceDoc.h"
#include "sdk/place/PlaceException.h"
#include "sdk/place/SplineShape.h"
#include "sdk/spr/SprSpriteLib.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>

using Engine::CArchive;
using Engine::CColor;
using Engine::CException;
using Engine::CString;
using Engine::FormatString;
using Engine::Geometry::CMatrix;
using Engine::Geometry::CVector3;

namespace PlaceSDK {

namespace {

void WriteVector(CArchive& ar, const CVector3& v)
{
    ar.WriteFloat(v.x);
    ar.WriteFloat(v.y);
    ar.WriteFloat(v.z);
}

CVector3 ReadVector(CArchive& ar)
{
    CVector3 v;
    v.x = ar.ReadFloat();
    v.y = ar.ReadFloat();
    v.z = ar.ReadFloat();
    return v;
}

// Replaces a scale near zero by 1 so that the axis does not collapse in the matrix. The sign of
// other values survives: -2 stays -2, while 0.000001 becomes 1.
float NonZero(float v)
{
    return std::fabs(v) < 0.00001f ? 1.0f : v;
}

// Keeps the group depth of the document while a group's children are read.
class CGroupDepthScope
{
public:
    explicit CGroupDepthScope(CPlaceDoc* document) : m_pDoc(document) { m_pDoc->EnterGroup(); }
    ~CGroupDepthScope() { m_pDoc->LeaveGroup(); }
    CGroupDepthScope(const CGroupDepthScope&) = delete;
    CGroupDepthScope& operator=(const CGroupDepthScope&) = delete;

private:
    CPlaceDoc* m_pDoc;
};

} // namespace

// --- rect ---------------------------------------------------------------------------------

void CPlaceRect::SetFromRect(const Engine::Geometry::CRect& rect)
{
    // With the anchor at one half, position means the centre: left 10, top 20, width 100 and
    // height 50 give position (60, 45).
    const float width = float(rect.GetWidth()), height = float(rect.GetHeight());
    size = CVector3(width, height, 0.0f);
    position = CVector3(float(rect.left) + width * 0.5f, float(rect.top) + height * 0.5f, 0.0f);
    anchor = CVector3(0.5f, 0.5f, 0.0f);
}

CVector3 CPlaceRect::GetScaledSize() const
{
    return CVector3(size.x * zoom.x, size.y * zoom.y, size.z * zoom.z);
}

// --- object -------------------------------------------------------------------------------

CPlaceObject::CPlaceObject(CPlaceDoc* document)
    : m_pRect(document->GetFactory()->CreateRect()), m_values(&document->m_descriptions),
      m_pDescriptions(&document->m_descriptions), m_pDoc(document)
{}

// The derived parts are already destroyed when this runs, so a virtual call made on the object by
// the factory reaches the version of CPlaceObject. The links to layer and group are cut before the
// shape and the rect are freed, because the factory still receives the object.
CPlaceObject::~CPlaceObject()
{
    if (m_animatable.IsValid())
        ReleaseAnimatable();
    m_animatable.Reset();
    CPlaceFileFactory* factory = m_pDoc->GetFactory();
    if (m_pLayer) {
        factory->RemoveFromLayer(this);
        m_pLayer = nullptr;
    }
    if (m_pParent)
        factory->RemoveFromGroup(this);
    // SerializeBase registers the object under its file ID before the rest is read. If a later
    // chunk throws, ReadPlaceObject destroys the object, and the document must not keep a pointer
    // to it.
    m_pDoc->ForgetReadId(this);
    // The view would otherwise write the ID of an object that is gone.
    if (m_pDoc->m_view.m_pCamera == this)
        m_pDoc->m_view.m_pCamera = nullptr;
    delete m_pShape;
    delete m_pRect;
}

void CPlaceObject::VisitCustomValues(CCustomValuesVisitor& visitor)
{
    visitor.Visit(m_values);
}

CPlaceAnimatableTarget::AnimatablePtr CPlaceObject::CreateAnimatable()
{
    return CreateAnimatableByName("CAniPlaceObject");
}

void CPlaceObject::SetShape(CPlaceSplineShape* shape)
{
    // Passing the current shape again must not free it; passing null frees the old shape and
    // leaves none.
    if (shape != m_pShape)
        delete m_pShape;
    m_pShape = shape;
}

CPlaceLayer* CPlaceObject::GetTopLayer() const
{
    // Only the topmost ancestor is asked, since AddChild clears the layer pointer of an object
    // that moves from a layer into a group.
    const CPlaceObject* top = this;
    while (top->m_pParent)
        top = top->m_pParent;
    return top->m_pLayer;
}

CMatrix CPlaceObject::GetLocalTransform() const
{
    const CVector3 scaled = m_pRect->GetScaledSize();
    // The default size and zoom both have z = 0, so a flat object gets a z scale of 1 here.
    const float s[3] = {NonZero(scaled.x), NonZero(scaled.y), NonZero(scaled.z)};
    const float anchor[3] = {m_pRect->anchor.x, m_pRect->anchor.y, m_pRect->anchor.z};
    CMatrix m;
    // Each axis maps p to s · (p - anchor). With a scaled width of 200 and an anchor of 0.5, x = 0
    // goes to -100 and x = 1 to 100, so the anchor lands on the origin, which is also the point
    // the place transform rotates about.
    for (int i = 0; i < 3; ++i) {
        m.m[i][i] = s[i];
        m.m[i][3] = -s[i] * anchor[i];
    }
    return m;
}

CMatrix CPlaceObject::GetPlaceTransform() const
{
    const CPlaceRect& r = *m_pRect;
    CMatrix m = CMatrix::FromQuaternion(
        Engine::Geometry::CQuaternion::FromAxisAngle(Engine::Geometry::CAXYZ(r.angle, r.axis.x, r.axis.y, r.axis.z)));
    // The translation goes into the last column after the rotation is built, so points are rotated
    // first and then moved.
    m.m[0][3] = r.position.x;
    m.m[1][3] = r.position.y;
    m.m[2][3] = r.position.z;
    return m;
}

CMatrix CPlaceObject::GetParentTransform() const
{
    // The chain ends at the first object that does not follow its parent. If an object follows
    // group G but G does not follow its own group H, the result is the place transform of G alone.
    // Size, zoom and anchor of a parent never enter, because only place transforms are multiplied.
    if (!m_flags[kFlagFollowParent] || !m_pParent)
        return CMatrix::Identity();
    return CMatrix::Multiply(m_pParent->GetParentTransform(), m_pParent->GetPlaceTransform());
}

CMatrix CPlaceObject::GetWorldTransform() const
{
    return CMatrix::Multiply(GetParentTransform(), GetPlaceTransform());
}

void CPlaceObject::Serialize(CArchive& ar, uint32_t documentVersion)
{
    // The order matters beyond the file layout: the kind parts of splines and cameras correct old
    // data using the rect and the flags that the base part has just read.
    SerializeBase(ar, documentVersion);
    SerializeKind(ar, documentVersion);
}

void CPlaceObject::SerializeBase(CArchive& ar, uint32_t documentVersion)
{
    CPlaceRect& r = *m_pRect;
    if (ar.IsStoring()) {
        ar.BeginChunk(kBaseChunkId, kBaseChunkVersion);
        ar.WriteString(m_name);
        ar.WriteUInt32(m_pDoc->GetWriteId(this));
        WriteVector(ar, r.size);
        WriteVector(ar, r.position);
        WriteVector(ar, r.anchor);
        WriteVector(ar, r.axis);
        ar.WriteFloat(r.angle);
        // Flags 5 and 6 are neither written nor read. Flag 8 is inverted, so a new plain object,
        // where only flag 8 is set, writes 0, and a new camera, which also has flag 4 set, writes
        // 1 << 4 = 16.
        int32_t flags = 0;
        for (int bit : {0, 1, 2, 3, 4, 7, 9})
            flags |= m_flags[bit] ? 1 << bit : 0;
        flags |= m_flags[8] ? 0 : 1 << 8;
        ar.WriteInt32(flags);
        ar.WriteUInt32(m_color.GetPacked());
        // The version of this outer chunk tells the reader that a mask chunk is nested inside;
        // below 256 the reader skips the content by its size.
        ar.BeginChunk(0, 256);
        ar.BeginChunk(kMaskChunkId, 257);
        // A spline stores its shape in its own kind part, so its mask chunk stays empty, but the
        // chunk must still be written because the reader expects its header.
        if (m_kind != kKindSpline) {
            ar.WriteByteBool(m_pShape != nullptr);
            if (m_pShape)
                PlaceSDK::Serialize(ar, *m_pShape);
        }
        ar.EndChunk();
        ar.EndChunk();
        m_values.Serialize(ar);
        ar.EndChunk();
        return;
    }

    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kBaseChunkId)
        throw CPlaceException("Invalid object chunk");
    m_name = ar.ReadString();
    m_pDoc->NoteReadId(ar.ReadUInt32(), this);
    // Documents up to 4113 are flat: the size is two integers and position and anchor have two
    // floats each. The z values are set explicitly, so nothing is left over from the defaults.
    if (documentVersion <= 4113) {
        const int32_t width = ar.ReadInt32();
        const int32_t height = ar.ReadInt32();
        r.size = CVector3(float(width), float(height), 0.0f);
        r.position.x = ar.ReadFloat();
        r.position.y = ar.ReadFloat();
        r.position.z = 0.0f;
        r.anchor.x = ar.ReadFloat();
        r.anchor.y = ar.ReadFloat();
        r.anchor.z = 0.0f;
    } else {
        r.size = ReadVector(ar);
        r.position = ReadVector(ar);
        r.anchor = ReadVector(ar);
    }
    // Documents up to 4128 have no axis and turn about z, that is, within the plane.
    r.axis = documentVersion > 4128 ? ReadVector(ar) : CVector3(0.0f, 0.0f, 1.0f);
    r.angle = ar.ReadFloat();
    const int32_t flags = ar.ReadInt32();
    for (int bit : {0, 1, 2, 3, 4, 7, 9})
        m_flags[bit] = (flags >> bit & 1) != 0;
    // A clear bit means the flag is on: the word 0 loads flag 8 as true, the word 256 as false.
    m_flags[8] = (flags >> 8 & 1) == 0;
    // Base chunks before version 258 carry no colour and start opaque white; an old sprite chunk
    // may still supply one afterwards.
    m_color = header.version >= 258 ? CColor(ar.ReadUInt32()) : CColor(1.0f, 1.0f, 1.0f, 1.0f);

    const CArchive::SChunkHeader outer = ar.ReadChunkHeader();
    if (outer.version < 256) {
        SkipBytes(ar, outer.size);
    } else {
        const CArchive::SChunkHeader mask = ar.ReadChunkHeader();
        if (mask.id != kMaskChunkId)
            throw CPlaceException("Can't find SplineMaskChunk");
        // This test relies on m_kind being set before Serialize is called, which ReadPlaceObject
        // takes care of.
        if (m_kind == kKindSpline) {
            SkipBytes(ar, mask.size);
        } else if (ar.ReadByteBool()) {
            if (!m_pShape)
                m_pShape = m_pDoc->GetFactory()->CreateSplineShape();
            // The namespace must be spelled out: inside the class a plain Serialize would find the
            // member function and hide the free one.
            PlaceSDK::Serialize(ar, *m_pShape);
            // Shapes in mask chunks up to version 256 are not in unit space yet. The conversion
            // gets the object as well, so the rect has to be read before this point.
            if (mask.version <= 256)
                ConvertToUnitSpace(*m_pShape, *this);
        }
    }
    m_values.Serialize(ar);
}

// --- sprite -------------------------------------------------------------------------------

CPlaceSpriteObject::CPlaceSpriteObject(CPlaceDoc* document) : CPlaceObject(document)
{
    m_color = CColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void CPlaceSpriteObject::SetSprite(SprSDK::CSprSprite* sprite)
{
    // The sprite is only referenced; nothing in this class deletes it.
    m_pSprite = sprite;
    m_kind = sprite ? kKindSprite : kKindSpriteNone;
}

void CPlaceSpriteObject::VisitSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    if (m_pSprite)
        visitor.Visit(m_pSprite);
}

CPlaceAnimatableTarget::AnimatablePtr CPlaceSpriteObject::CreateAnimatable()
{
    return CreateAnimatableByName("CAniSpriteObject");
}

void CPlaceSpriteObject::SerializeKind(CArchive& ar, uint32_t /*documentVersion*/)
{
    if (ar.IsStoring()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        // ID 0 stands for no sprite, and the reader does not look it up.
        ar.WriteUInt32(m_pSprite ? m_pDoc->GetSpriteId(m_pSprite) : 0u);
        ar.WriteFloat(m_offset[0]);
        ar.WriteFloat(m_offset[1]);
        ar.WriteBool(m_tileX);
        ar.WriteBool(m_tileY);
        ar.WriteFloat(m_tileFactor[0]);
        ar.WriteFloat(m_tileFactor[1]);
        // Frame access goes through the virtual getter, and through the virtual setter when
        // reading, so a derived class that overrides them decides what is stored.
        ar.WriteInt32(GetFrame());
        // Bits 0 and 1 are switches and bits 8 to 11 hold the blend mode. Clamp with blend mode 3
        // gives 2 | 768 = 770, and 770 >> 8 & 15 gives 3 again. Blend modes above 15 lose their
        // upper bits.
        ar.WriteInt32((m_spriteFlag0 ? 1 : 0) | (m_clamp ? 2 : 0) | (m_blendMode & 15) << 8);
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kChunkId)
        throw CPlaceException("Invalid sprite object chunk");
    const uint32_t spriteId = ar.ReadUInt32();
    // The pointer is set without SetSprite, so m_kind keeps the code from the file, even if no
    // sprite is found. WritePlaceObject works the kind out afresh before saving.
    m_pSprite = spriteId != 0 ? m_pDoc->FindSprite(spriteId) : nullptr;
    m_offset[0] = ar.ReadFloat();
    m_offset[1] = ar.ReadFloat();
    m_tileX = ar.ReadBool();
    m_tileY = ar.ReadBool();
    m_tileFactor[0] = ar.ReadFloat();
    m_tileFactor[1] = ar.ReadFloat();
    // Sprite chunks up to version 1 have their own colour, which replaces the one set by the base
    // part.
    if (header.version <= 1)
        m_color = CColor(ar.ReadUInt32());
    SetFrame(ar.ReadInt32());
    const int32_t flags = ar.ReadInt32();
    m_spriteFlag0 = (flags & 1) != 0;
    m_clamp = (flags & 2) != 0;
    m_blendMode = flags >> 8 & 15;
}

// --- group --------------------------------------------------------------------------------

CPlaceGroupObject::CPlaceGroupObject(CPlaceDoc* document) : CPlaceObject(document)
{
    m_kind = kKindGroup;
}

// Runs before the base destructor, so the list and the document pointer are still valid while each
// child, in its own destructor, asks the factory to take it out of this group.
CPlaceGroupObject::~CPlaceGroupObject()
{
    CPlaceFileFactory* factory = m_pDoc->GetFactory();
    while (!m_children.empty()) {
        CPlaceObject* last = m_children.back();
        factory->DestroyObject(last);
        // A host whose destroy left the child in the list must not loop.
        if (!m_children.empty() && m_children.back() == last)
            m_children.pop_back();
    }
}

void CPlaceGroupObject::AddChild(CPlaceObject* object)
{
    if (object->m_pParent == this)
        return;
    CPlaceFileFactory* factory = m_pDoc->GetFactory();
    // An object hangs either in a group or directly in a layer, so one detach is enough. It must
    // come before the append, or the old owner would still list the object.
    if (object->m_pParent) {
        factory->RemoveFromGroup(object);
    } else if (object->m_pLayer) {
        factory->RemoveFromLayer(object);
        object->m_pLayer = nullptr;
    }
    m_children.push_back(object);
    object->m_pParent = this;
}

bool CPlaceGroupObject::RemoveChild(CPlaceObject* object)
{
    auto it = std::find(m_children.begin(), m_children.end(), object);
    if (it == m_children.end())
        return false;
    // Only the link is cut. The object is not deleted and gets no layer, so the caller decides
    // what becomes of it.
    m_children.erase(it);
    object->m_pParent = nullptr;
    return true;
}

void CPlaceGroupObject::VisitCustomValues(CCustomValuesVisitor& visitor)
{
    // The group's own values come before those of its children, and nested groups repeat this, so
    // the visit is depth first with parents leading.
    visitor.Visit(m_values);
    for (CPlaceObject* child : m_children)
        child->VisitCustomValues(visitor);
}

void CPlaceGroupObject::VisitSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    for (CPlaceObject* child : m_children)
        child->VisitSprites(visitor);
}

CPlaceAnimatableTarget::AnimatablePtr CPlaceGroupObject::CreateAnimatable()
{
    return CreateAnimatableByName("CAniGroupObject");
}

void CPlaceGroupObject::SerializeKind(CArchive& ar, uint32_t documentVersion)
{
    if (ar.IsStoring()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        ar.WriteInt32(int32_t(m_children.size()));
        // This nested chunk is written empty; the reader skips it by its stored size, so it may
        // have content without upsetting the children that follow.
        ar.BeginChunk(0x100, 1);
        ar.EndChunk();
        for (CPlaceObject* child : m_children)
            WritePlaceObject(ar, child, documentVersion);
        ar.EndChunk();
        return;
    }
    if (ar.ReadChunkHeader().id != kChunkId)
        throw CPlaceException("Invalid group chunk");
    const int32_t count = ar.ReadInt32();
    CheckCount(ar, count, 16);
    SkipBytes(ar, ar.ReadChunkHeader().size);
    // The scope object leaves the group level again even when a child throws, so the depth in the
    // document stays balanced.
    CGroupDepthScope depth(m_pDoc);
    // A child is attached only after it has been read in full. If one fails, ReadPlaceObject
    // destroys that child, and the children attached earlier go when the enclosing call destroys
    // this group.
    for (int32_t i = 0; i < count; ++i)
        m_pDoc->GetFactory()->AddToGroup(this, ReadPlaceObject(ar, m_pDoc, documentVersion));
}

// --- point, spline ------------------------------------------------------------------------

CPlaceAnimatableTarget::AnimatablePtr CPlacePointObject::CreateAnimatable()
{
    return CreateAnimatableByName("CAniPointObject");
}

CPlaceSplineObject::CPlaceSplineObject(CPlaceDoc* document) : CPlaceObject(document)
{
    // The kind is set here as well as by ReadPlaceObject, so that a spline made directly also
    // keeps its shape out of the mask chunk.
    m_kind = kKindSpline;
    if (!m_pShape)
        m_pShape = m_pDoc->GetFactory()->CreateSplineShape();
}

CPlaceAnimatableTarget::AnimatablePtr CPlaceSplineObject::CreateAnimatable()
{
    return CreateAnimatableByName("CAniSplineObject");
}

void CPlaceSplineObject::SerializeKind(CArchive& ar, uint32_t documentVersion)
{
    if (!m_pShape)
        m_pShape = m_pDoc->GetFactory()->CreateSplineShape();
    PlaceSDK::Serialize(ar, *m_pShape);
    // The shape has no mask chunk around it whose version could be tested, so the document version
    // decides whether it needs converting.
    if (ar.IsLoading() && documentVersion <= 4113)
        ConvertToUnitSpace(*m_pShape, *this);
}

// --- camera -------------------------------------------------------------------------------

CPlaceCameraObject::CPlaceCameraObject(CPlaceDoc* document)
    : CPlaceObject(document), m_projection(float(1.0 / (100.0 * std::tan(Engine::kPi / 8.0))))
{
    // The starting projection, 1 / (100 · tan(π/8)), about 0.0241, belongs to the default distance
    // of 100 and the default field of view of π/4, whose half is π/8.
    m_kind = kKindCamera;
    m_flags[kFlagFlipY] = true;
}

void CPlaceCameraObject::ResolveReferences()
{
    // The order of the IDs is kept. Clearing them afterwards makes a second call add nothing.
    // Until this has run, m_layers lacks the layers that were read, so it has to happen before the
    // camera is used or saved.
    for (uint32_t id : m_layerIds)
        m_layers.push_back(m_pDoc->FindLayerById(id));
    m_layerIds.clear();
}

CPlaceAnimatableTarget::AnimatablePtr CPlaceCameraObject::CreateAnimatable()
{
    return CreateAnimatableByName("CAniCameraObject");
}

void CPlaceCameraObject::RemoveLayer(CPlaceLayer* layer)
{
    m_layers.erase(std::remove(m_layers.begin(), m_layers.end(), layer), m_layers.end());
}

void CPlaceCameraObject::SerializeKind(CArchive& ar, uint32_t /*documentVersion*/)
{
    if (ar.IsStoring()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        ar.WriteInt32(m_aspect[0]);
        ar.WriteInt32(m_aspect[1]);
        // Flags 0, 1 and 3 are stored inverted and flag 2 as it is, so the defaults true, true,
        // false, true give the word 0.
        ar.WriteInt32((m_cameraFlags[0] ? 0 : 1) | (m_cameraFlags[1] ? 0 : 2) | (m_cameraFlags[2] ? 4 : 0) |
                      (m_cameraFlags[3] ? 0 : 8));
        ar.WriteFloat(m_distance);
        ar.WriteFloat(m_projection);
        ar.WriteFloat(m_fieldOfView);
        ar.BeginChunk(kLayersChunkId, 256);
        ar.WriteInt32(int32_t(m_layers.size()));
        // A null entry is written as ID 0 rather than dropped, which keeps the count written above
        // correct.
        for (CPlaceLayer* layer : m_layers)
            ar.WriteUInt32(layer ? m_pDoc->GetWriteId(layer) : 0u);
        ar.EndChunk();
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kChunkId)
        throw CPlaceException("Invalid camera chunk");
    int width = ar.ReadInt32();
    int height = ar.ReadInt32();
    Engine::Graphics::ReduceRatio(width, height);
    m_aspect[0] = width;
    m_aspect[1] = height;
    const int32_t flags = ar.ReadInt32();
    m_cameraFlags[0] = (flags & 1) == 0;
    m_cameraFlags[1] = (flags & 2) == 0;
    m_cameraFlags[2] = (flags & 4) != 0;
    m_cameraFlags[3] = (flags & 8) == 0;
    // Older camera chunks lack these three values, and those set at construction stay.
    if (header.version >= 257) {
        m_distance = ar.ReadFloat();
        m_projection = ar.ReadFloat();
        m_fieldOfView = ar.ReadFloat();
    }
    if (ar.ReadChunkHeader().id != kLayersChunkId)
        throw CPlaceException("Invalid camera layers chunk");
    const int32_t count = ar.ReadInt32();
    CheckCount(ar, count, 4);
    for (int32_t i = 0; i < count; ++i)
        m_layerIds.push_back(ar.ReadUInt32());
    // Camera chunks before version 258 store the flip with the opposite meaning. The base part has
    // already loaded the flag, so it is turned round here: a clear bit 4 in such a file ends up as
    // true.
    if (header.version < 258)
        m_flags[kFlagFlipY] = !m_flags[kFlagFlipY];
}

// --- mesh ---------------------------------------------------------------------------------

CPlaceMeshObject::~CPlaceMeshObject()
{
    CPlaceFileFactory* factory = m_pDoc->GetFactory();
    // The loop walks a copy because RemoveMeshModifier is given this mesh and may shorten
    // m_modifiers meanwhile. It must only detach the modifier, since the delete follows here.
    const std::vector<CPlaceBaseMeshModifier*> modifiers = m_modifiers;
    for (CPlaceBaseMeshModifier* modifier : modifiers) {
        factory->RemoveMeshModifier(this, modifier);
        delete modifier;
    }
    m_modifiers.clear();
    m_pTexture = nullptr;
    m_indices.clear();
    m_vertices.clear();
}

void CPlaceMeshObject::VisitSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    for (CPlaceBaseMeshModifier* modifier : m_modifiers)
        modifier->VisitSprites(visitor);
}

CPlaceAnimatableTarget::AnimatablePtr CPlaceMeshObject::CreateAnimatable()
{
    return CreateAnimatableByName("CAniMeshObject");
}

void CPlaceMeshObject::Apply(double time)
{
    // Modifiers run in list order, which is also the order in which they are saved and loaded.
    for (CPlaceBaseMeshModifier* modifier : m_modifiers)
        modifier->Apply(time);
}

void CPlaceMeshObject::SerializeKind(CArchive& ar, uint32_t documentVersion)
{
    Engine::Reflection::CTypeRegistry& registry = Engine::Reflection::GetTypeRegistry();
    if (ar.IsStoring()) {
        ar.WriteInt32((m_clamp ? 1 : 0) | (m_meshFlag1 ? 2 : 0) | (m_blendMode & 15) << 8);
        ar.WriteInt32(int32_t(m_modifiers.size()));
        for (CPlaceBaseMeshModifier* modifier : m_modifiers) {
            // The name comes from the modifier's actual class, and the reader looks it up with
            // FindType. Renaming a registered modifier class therefore makes existing files with
            // it unreadable.
            const std::string name = registry.GetType(typeid(*modifier))->GetFullName();
            if (name.empty())
                throw CPlaceException("Mesh modifier class '%s' is not registered", typeid(*modifier).name());
            ar.WriteString(name.c_str());
            modifier->Serialize(ar, documentVersion);
        }
        return;
    }
    // Documents before 4130 have no flag word here, so clamp, the second flag and the blend mode
    // keep their defaults.
    if (documentVersion >= 4130) {
        const int32_t flags = ar.ReadInt32();
        m_clamp = (flags & 1) != 0;
        m_meshFlag1 = (flags & 2) != 0;
        m_blendMode = flags >> 8 & 15;
    }
    const int32_t count = ar.ReadInt32();
    CheckCount(ar, count, 2);
    Engine::Reflection::CTypeInfo* base = Engine::Reflection::GetType<CPlaceBaseMeshModifier>();
    for (int32_t i = 0; i < count; ++i) {
        const CString name = ar.ReadString();
        Engine::Reflection::CTypeInfo* type = registry.FindType(name.c_str());
        // The name comes from the file and could match a registered type of another sort, so
        // descent from the modifier base is checked before an instance is made and cast.
        if (!type || !type->IsDerivedFrom(base))
            throw CException(FormatString("Can't find modifier by type name '%s'", name.c_str()));
        Engine::Reflection::CValue created;
        type->CreateInstance(created, {Engine::Reflection::CValue(this)});
        // The pointer is held here so that a throw from Serialize frees the modifier. After
        // release it belongs to the mesh, whose destructor deletes it.
        std::unique_ptr<CPlaceBaseMeshModifier> modifier(
            Engine::Reflection::CastValue<CPlaceBaseMeshModifier*>(created));
        modifier->Serialize(ar, documentVersion);
        m_pDoc->GetFactory()->AddMeshModifier(this, modifier.release());
    }
}

// --- particle effect ----------------------------------------------------------------------

CPlaceLumoObject::~CPlaceLumoObject()
{
    delete m_pEmitter;
    m_pEmitter = nullptr;
}

CPlaceAnimatableTarget::AnimatablePtr CPlaceLumoObject::CreateAnimatable()
{
    return CreateAnimatableByName("CAniLumoObject");
}

void CPlaceLumoObject::SetEmitter(CLumoEmitter* emitter)
{
    if (emitter != m_pEmitter)
        delete m_pEmitter;
    m_pEmitter = emitter;
}

void CPlaceLumoObject::SerializeKind(CArchive& ar, uint32_t /*documentVersion*/)
{
    if (ar.IsStoring()) {
        ar.BeginChunk(kChunkId, kChunkVersion);
        for (float value : m_effectValues)
            ar.WriteFloat(value);
        // Bit 2 is stored inverted. The defaults have flags 0 and 2 set, which gives the word 1.
        int32_t flags = 0;
        for (int bit = 0; bit < 6; ++bit)
            flags |= (bit == 2 ? !m_effectFlags[bit] : m_effectFlags[bit]) ? 1 << bit : 0;
        ar.WriteInt32(flags);
        // The emitter chunk reuses the ID of the chunk around it; only its position and its
        // version differ.
        ar.BeginChunk(kChunkId, kEmitterChunkVersion);
        ar.WriteUInt32(m_pEmitter ? m_pDoc->GetWriteId(m_pEmitter) : 0u);
        if (m_pEmitter) {
            ar.WriteByteBool(m_pEmitter->m_emitting);
            ar.WriteFloat(m_pEmitter->m_value);
            ar.WriteUInt32(m_pEmitter->m_tint.GetPacked());
        }
        ar.EndChunk();
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kChunkId)
        throw CPlaceException("Invalid particle effect chunk");
    // Effect chunks before version 258 start directly with the emitter chunk, leaving values and
    // flags at their defaults.
    if (header.version >= 258) {
        for (float& value : m_effectValues)
            value = ar.ReadFloat();
        const int32_t flags = ar.ReadInt32();
        for (int bit = 0; bit < 6; ++bit) {
            const bool set = (flags >> bit & 1) != 0;
            m_effectFlags[bit] = bit == 2 ? !set : set;
        }
    }
    if (ar.ReadChunkHeader().id != kChunkId)
        throw CPlaceException("Invalid particle effect emitter chunk");
    const uint32_t id = ar.ReadUInt32();
    // The writer stores nothing after ID 0, so there is no emitter state to read.
    if (id == 0)
        return;
    CLumoLibrary* library = m_pDoc->GetEffectLibrary();
    // A document without an effect library fails in the same way as an ID the library does not
    // know.
    const CLumoLibrary::SEmitterEntry* entry = library ? library->FindEmitter(id) : nullptr;
    if (!entry)
        throw CException(FormatString("Can't find emitter by ID '%d'", int(id)));
    SetEmitter(m_pDoc->GetFactory()->CreateEmitter(entry->file, entry->name));
    if (!m_pEmitter)
        return;
    m_pEmitter->m_emitting = ar.ReadByteBool();
    m_pEmitter->m_value = ar.ReadFloat();
    m_pEmitter->m_tint = CColor(ar.ReadUInt32());
    // Called last, when the stored switch, value and tint are already in place.
    m_pEmitter->OnEmitterLoaded();
}

// --- object lists -------------------------------------------------------------------------

CPlaceObject* ReadPlaceObject(CArchive& ar, CPlaceDoc* document, uint32_t documentVersion)
{
    const int32_t code = ar.ReadInt32();
    CPlaceFileFactory* factory = document->GetFactory();
    CPlaceObject* object = nullptr;
    switch (code) {
    case kKindSprite:
    // Both sprite codes make the same class; they differ only in whether a sprite was set when the
    // object was saved.
    case kKindSpriteNone:
        object = factory->CreateSpriteObject(document);
        break;
    case kKindSpline:
        object = factory->CreateSplineObject(document);
        break;
    case kKindGroup:
        object = factory->CreateGroupObject(document);
        break;
    case kKindPoint:
        object = factory->CreatePointObject(document);
        break;
    case kKindLumo:
        object = factory->CreateLumoObject(document);
        break;
    case kKindCamera:
        object = factory->CreateCameraObject(document);
        break;
    case kKindMesh:
        object = factory->CreateMeshObject(document);
        break;
    default:
        throw CPlaceException("Unknown object kind %d", int(code));
    }
    // Must come before Serialize, because the base part uses the kind to decide how to treat the
    // mask chunk.
    object->m_kind = code;
    try {
        object->Serialize(ar, documentVersion);
    } catch (...) {
        // The caller never sees an object that failed, so it is destroyed here through the factory
        // and the original exception passes on. On success the object has no parent or layer yet,
        // and attaching it is up to the caller.
        factory->DestroyObject(object);
        throw;
    }
    return object;
}

void WritePlaceObject(CArchive& ar, CPlaceObject* object, uint32_t documentVersion)
{
    // The class is tested rather than m_kind, because the stored kind can be out of date when the
    // sprite pointer was set directly.
    if (auto* sprite = dynamic_cast<CPlaceSpriteObject*>(object))
        sprite->m_kind = sprite->GetSprite() ? kKindSprite : kKindSpriteNone;
    ar.WriteInt32(object->m_kind);
    object->Serialize(ar, documentVersion);
}

} // namespace PlaceSDK
