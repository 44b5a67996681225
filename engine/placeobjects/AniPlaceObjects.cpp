/*
 * Lets scene animation read and write the objects of a place document as properties in editor
 * units. An animatable keeps a plain pointer to its target, and accessors cast that pointer afresh
 * on each call, so rebinding takes effect at once and a missing target turns setters into no-ops.
 * Binding runs both ways: the constructor or Bind stores the target and hands the animatable to
 * it. When a scene is read, Serialize finds the object by file ID first, and derived classes then
 * read their own chunks in the order they were written. Mesh and morph animatables go one level
 * deeper, attaching further animatables to modifiers and morph targets by index.
 */
#include "engine/placeobjects/AniPlaceObjects.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MathConstants.h"
#include "engine/reflection/Color.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/SceneFile.h"
#include "sdk/anim/SprAnimation.h"
#include "sdk/place/LumoLibrary.h"
#include "sdk/place/MeshModifiers.h"
#include "sdk/place/PlaceDoc.h"
#include "sdk/place/PlaceException.h"
#include "sdk/spr/SprSpriteLib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using Engine::CArchive;
using Engine::CColor;
using Engine::CException;
using Engine::CString;
using Engine::Geometry::CAXYZ;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using Engine::Geometry::CVector4;
using Engine::Scene::CAnimatable;
using Engine::Scene::IAnimatableTarget;
using PlaceSDK::CPlaceObject;

namespace {

// The two factors are used as a pair: getters multiply a stored fraction by kPercent, setters
// multiply the incoming percentage by kFraction. A stored 0.5 is shown as 50 and comes back as
// about 0.5.
constexpr float kPercent = 100.0f;
constexpr float kFraction = 0.01f;

// A packed byte as a percentage.
float BytePercent(uint32_t packed, int shift)
{
    // The shift picks the byte and the mask drops the ones above it. With packed 0xFF800000, shift
    // 24 gives 255 and so 100 percent, while shift 16 gives 128 and so about 50.2 percent.
    return float((packed >> shift) & 0xFFu) * (1.0f / 255.0f) * kPercent;
}

} // namespace

// --- base ---------------------------------------------------------------------------------

CAniBaseObject::CAniBaseObject(IAnimatableTarget* target) : m_pTarget(target)
{
    // The cast also covers a null target, which stays null and is skipped. A target of another
    // kind is still kept in m_pTarget, but it is not given this animatable.
    if (auto* placeTarget = dynamic_cast<PlaceSDK::CPlaceAnimatableTarget*>(target))
        placeTarget->SetAnimatable(AnimatablePtr(this));
}

void CAniBaseObject::ForgetTarget(const IAnimatableTarget* target)
{
    // The comparison matters after a rebind: a call naming an earlier target must not clear the
    // binding to the current one.
    if (m_pTarget == target)
        m_pTarget = nullptr;
}

// Unlike the constructor, this takes a target that must not be null, because it is dereferenced
// without a test. It replaces whatever binding the constructor made.
void CAniBaseObject::Bind(PlaceSDK::CPlaceAnimatableTarget* target)
{
    m_pTarget = target;
    target->SetAnimatable(AnimatablePtr(this));
}

// --- place objects ------------------------------------------------------------------------

CPlaceObject* CAniPlaceBaseObject::GetPlaceObject() const
{
    // A null m_pTarget and a target of another class both come out as null, so callers need only
    // one test.
    return dynamic_cast<CPlaceObject*>(m_pTarget);
}

// Once the controllers are gone the target is dropped too. From then on GetPlaceObject returns
// null, so getters give their defaults and setters do nothing.
void CAniPlaceBaseObject::ReleaseControllers()
{
    CAnimatable::ReleaseControllers();
    m_pTarget = nullptr;
}

CString CAniPlaceBaseObject::GetName() const
{
    const CPlaceObject* object = GetPlaceObject();
    return object ? object->m_name : CString();
}

bool CAniPlaceBaseObject::Serialize(CArchive& archive, int version)
{
    // The test stands before the split into storing and loading, so both directions agree on the
    // layout. A version 260 stream begins directly with the target chunk, and a failure here stops
    // before that chunk is touched.
    if (version >= 261 && !CAnimatable::Serialize(archive, version))
        return false;
    if (archive.IsStoring()) {
        CPlaceObject* object = GetPlaceObject();
        archive.BeginChunk(kTargetChunkId, 257);
        // ID 0 stands for an animatable without a place object, so an unbound one can still be
        // stored.
        archive.WriteUInt32(object ? object->GetDocument()->GetWriteId(object) : 0u);
        archive.EndChunk();
        return true;
    }
    archive.ReadChunkHeader();
    const uint32_t id = archive.ReadUInt32();
    // Nothing is bound for ID 0, and a binding made earlier, for example by the constructor, stays
    // as it is.
    if (id == 0)
        return true;
    // A file ID has meaning only within the document it came from, so g_LoadingPlaceDoc has to be
    // set while a scene part with bound objects is read.
    if (!PlaceSDK::g_LoadingPlaceDoc)
        throw PlaceSDK::CPlaceException("Can't bind object ID '%u': no scene document is being loaded", unsigned(id));
    Bind(PlaceSDK::g_LoadingPlaceDoc->FindObjectById(id));
    return true;
}

// The place object works in radians and the property in degrees, so SetAngle applies the inverse
// factor: 180 degrees is stored as about 3.1416.
float CAniPlaceBaseObject::GetAngle() const
{
    const CPlaceObject* object = GetPlaceObject();
    return object ? object->GetAngle() * Engine::kRadiansToDegrees : 0.0f;
}

void CAniPlaceBaseObject::SetAngle(float degrees)
{
    if (CPlaceObject* object = GetPlaceObject())
        object->SetAngle(degrees * Engine::kDegreesToRadians);
}

CVector2 CAniPlaceBaseObject::GetPosition() const
{
    const CPlaceObject* object = GetPlaceObject();
    return object ? object->GetRect()->GetPosition() : CVector2();
}

// The 2D form writes a depth of 0 instead of keeping the old one. To move an object and keep its
// z, go through SetPosition3D.
void CAniPlaceBaseObject::SetPosition(CVector2 value)
{
    if (CPlaceObject* object = GetPlaceObject())
        object->GetRect()->position = CVector3(value.x, value.y, 0.0f);
}

CVector3 CAniPlaceBaseObject::GetPosition3D() const
{
    const CPlaceObject* object = GetPlaceObject();
    return object ? object->GetRect()->GetPosition3D() : CVector3();
}

void CAniPlaceBaseObject::SetPosition3D(CVector3 value)
{
    if (CPlaceObject* object = GetPlaceObject())
        object->GetRect()->position = value;
}

// The angle and the axis are handed over just as the rect stores them. Unlike GetAngle, no
// conversion to degrees takes place, and SetRotation3D mirrors this.
CAXYZ CAniPlaceBaseObject::GetRotation3D() const
{
    const CPlaceObject* object = GetPlaceObject();
    if (!object)
        return CAXYZ();
    const PlaceSDK::CPlaceRect& r = *object->GetRect();
    return CAXYZ(r.angle, r.axis.x, r.axis.y, r.axis.z);
}

void CAniPlaceBaseObject::SetRotation3D(CAXYZ value)
{
    if (CPlaceObject* object = GetPlaceObject()) {
        object->GetRect()->angle = value.angle;
        object->GetRect()->axis = CVector3(value.x, value.y, value.z);
    }
}

CVector2 CAniPlaceBaseObject::GetZoom() const
{
    const CPlaceObject* object = GetPlaceObject();
    return object ? CVector2(object->GetRect()->zoom.x * kPercent, object->GetRect()->zoom.y * kPercent) : CVector2();
}

// 150 percent is stored as a factor of about 1.5. As with SetPosition, the third component is
// written as 0, so SetZoom3D is the one that carries a z factor.
void CAniPlaceBaseObject::SetZoom(CVector2 percent)
{
    if (CPlaceObject* object = GetPlaceObject())
        object->GetRect()->zoom = CVector3(percent.x * kFraction, percent.y * kFraction, 0.0f);
}

CVector3 CAniPlaceBaseObject::GetZoom3D() const
{
    const CPlaceObject* object = GetPlaceObject();
    if (!object)
        return CVector3();
    const CVector3& zoom = object->GetRect()->zoom;
    return CVector3(zoom.x * kPercent, zoom.y * kPercent, zoom.z * kPercent);
}

void CAniPlaceBaseObject::SetZoom3D(CVector3 percent)
{
    if (CPlaceObject* object = GetPlaceObject())
        object->GetRect()->zoom = CVector3(percent.x * kFraction, percent.y * kFraction, percent.z * kFraction);
}

CVector2 CAniPlaceBaseObject::GetSize() const
{
    const CPlaceObject* object = GetPlaceObject();
    return object ? CVector2(object->GetRect()->size.x, object->GetRect()->size.y) : CVector2();
}

// Sizes are passed through without a percent scale, and the third component is set to 0.
void CAniPlaceBaseObject::SetSize(CVector2 value)
{
    if (CPlaceObject* object = GetPlaceObject())
        object->GetRect()->size = CVector3(value.x, value.y, 0.0f);
}

// The components come from the packed colour lowest byte first, so x is bits 0 to 7 and w is bits
// 24 to 31.
CVector4 CAniPlaceBaseObject::GetColor() const
{
    const CPlaceObject* object = GetPlaceObject();
    if (!object)
        return CVector4();
    const uint32_t packed = object->m_color.GetPacked();
    return CVector4(BytePercent(packed, 0), BytePercent(packed, 8), BytePercent(packed, 16), BytePercent(packed, 24));
}

// The colour is stored packed in bytes, so a value read back can differ slightly from the one set:
// 50 percent falls between 127 and 128 and returns as about 49.8 or 50.2.
void CAniPlaceBaseObject::SetColor(CVector4 percent)
{
    if (CPlaceObject* object = GetPlaceObject())
        object->SetColor(
            CColor(percent.x * kFraction, percent.y * kFraction, percent.z * kFraction, percent.w * kFraction)
                .GetPacked());
}

bool CAniPlaceBaseObject::GetHide() const
{
    const CPlaceObject* object = GetPlaceObject();
    return object && object->GetFlag(CPlaceObject::kFlagHidden);
}

void CAniPlaceBaseObject::SetHide(bool value)
{
    if (CPlaceObject* object = GetPlaceObject())
        object->SetFlag(CPlaceObject::kFlagHidden, value);
}

// Finish has to run in the concrete constructor: it passes on a pointer of the concrete type, and
// properties are then rebuilt for that value. The base constructor would only know the base type,
// which is why the intermediate classes do not call it. The constructors below follow the same
// pattern.
CAniPlaceObject::CAniPlaceObject(IAnimatableTarget* target) : CAniPlaceBaseObject(target)
{
    Finish(this);
}

CAniGroupObject::CAniGroupObject(IAnimatableTarget* target) : CAniPlaceBaseObject(target)
{
    Finish(this);
}

CAniSplineObject::CAniSplineObject(IAnimatableTarget* target) : CAniPlaceBaseObject(target)
{
    Finish(this);
}

CAniPointObject::CAniPointObject(IAnimatableTarget* target) : CAniPlaceBaseObject(target)
{
    Finish(this);
}

// --- camera -------------------------------------------------------------------------------

CAniCameraObject::CAniCameraObject(IAnimatableTarget* target) : CAniPlaceBaseObject(target)
{
    Finish(this);
}

// Narrower than GetPlaceObject: an animatable bound to a place object that is no camera still has
// its position and angle, but gets null here, so GetFOV gives 0.
PlaceSDK::CPlaceCameraObject* CAniCameraObject::GetCamera() const
{
    return dynamic_cast<PlaceSDK::CPlaceCameraObject*>(m_pTarget);
}

float CAniCameraObject::GetFOV() const
{
    const PlaceSDK::CPlaceCameraObject* camera = GetCamera();
    return camera ? camera->m_fieldOfView * Engine::kRadiansToDegrees : 0.0f;
}

// The camera holds radians, so a field of view of 60 degrees is stored as about 1.047.
void CAniCameraObject::SetFOV(float degrees)
{
    if (PlaceSDK::CPlaceCameraObject* camera = GetCamera())
        camera->m_fieldOfView = degrees * Engine::kDegreesToRadians;
}

// --- sprite -------------------------------------------------------------------------------

CAniSpriteObject::CAniSpriteObject(IAnimatableTarget* target) : CAniPlaceBaseObject(target)
{
    Finish(this);
}

PlaceSDK::CPlaceSpriteObject* CAniSpriteObject::GetSpriteObject() const
{
    return dynamic_cast<PlaceSDK::CPlaceSpriteObject*>(m_pTarget);
}

// The two failure values let a caller tell a missing sprite from one without animation. GetFrame
// and SetFrame both treat them alike, by testing for a count above 0.
int CAniSpriteObject::GetFrameCount() const
{
    const PlaceSDK::CPlaceSpriteObject* object = GetSpriteObject();
    const SprSDK::CSprSprite* sprite = object ? object->GetSprite() : nullptr;
    if (!sprite)
        return -1;
    return sprite->m_animation ? sprite->m_animation->GetFrameCount() : 0;
}

bool CAniSpriteObject::Serialize(CArchive& archive, int version)
{
    if (!CAniPlaceBaseObject::Serialize(archive, version))
        return false;
    if (archive.IsStoring()) {
        archive.BeginChunk(kChunkId, 258);
        // Bit 0 is set for percent frames, but bit 1 is inverted and is set when clamping is off.
        // The defaults, percent and clamped, give 1; percent with wrapping gives 3. The reading
        // side below must keep the same inversion.
        archive.WriteInt32((m_percentFrame ? 1 : 0) | (m_clampFrame ? 0 : 2));
        archive.EndChunk();
        return true;
    }
    // The base part has already consumed its chunks, so the sprite chunk must come next. Any other
    // ID means the stream is out of step, and reading stops with an exception.
    if (archive.ReadChunkHeader().id != kChunkId)
        throw CException("Invalid chunk");
    const int32_t flags = archive.ReadInt32();
    m_percentFrame = (flags & 1) != 0;
    m_clampFrame = (flags & 2) == 0;
    return true;
}

float CAniSpriteObject::GetFrame()
{
    const PlaceSDK::CPlaceSpriteObject* object = GetSpriteObject();
    if (!object)
        return 0.0f;
    const float current = float(object->GetFrame());
    const int count = GetFrameCount();
    // Frame 5 of 10 reads as 50 in percent mode. Without frames the raw index is returned, which
    // also avoids a division by zero.
    return m_percentFrame && count > 0 ? current / float(count) * kPercent : current;
}

void CAniSpriteObject::SetFrame(float value)
{
    PlaceSDK::CPlaceSpriteObject* object = GetSpriteObject();
    const int count = GetFrameCount();
    // Without frames there is no index to take.
    if (!object || count <= 0)
        return;
    // In percent mode the value is scaled by the frame count: 25 percent of 10 frames gives 2.5,
    // which the floor below turns into index 2.
    const float v = m_percentFrame ? float(count) * value * kFraction : value;
    double floored = std::floor(double(v));
    // NaN would pass through the min and max below unchanged, and converting it to an integer is
    // undefined, so it becomes frame 0 here.
    if (std::isnan(floored))
        floored = 0.0;
    // The bounds are those of int32_t. Converting a larger double would be undefined, so huge
    // values and infinities are cut to the limits first.
    const int32_t index = int32_t(std::min(std::max(floored, -2147483648.0), 2147483647.0));
    int32_t frame;
    // With 10 frames, index 12 becomes 9 and index -3 becomes 0. A value of 100 percent therefore
    // shows the last frame when clamping.
    if (m_clampFrame)
        frame = index < count ? std::max(index, 0) : count - 1;
    else if (index >= 0)
        frame = index % count;
    else
        frame = int32_t(count - 1 - (int64_t(count) - 1 - index) % count);
    object->SetFrame(frame);
}

CVector2 CAniSpriteObject::GetSpriteOffset()
{
    const PlaceSDK::CPlaceSpriteObject* object = GetSpriteObject();
    return object ? CVector2(object->m_offset[0] * kPercent, object->m_offset[1] * kPercent) : CVector2();
}

void CAniSpriteObject::SetSpriteOffset(CVector2 percent)
{
    if (PlaceSDK::CPlaceSpriteObject* object = GetSpriteObject()) {
        object->m_offset[0] = percent.x * kFraction;
        object->m_offset[1] = percent.y * kFraction;
    }
}

// The tile factor is a plain multiplier, so unlike the offset it is passed through without a
// percent scale.
CVector2 CAniSpriteObject::GetSpriteTile()
{
    const PlaceSDK::CPlaceSpriteObject* object = GetSpriteObject();
    return object ? CVector2(object->m_tileFactor[0], object->m_tileFactor[1]) : CVector2();
}

void CAniSpriteObject::SetSpriteTile(CVector2 value)
{
    if (PlaceSDK::CPlaceSpriteObject* object = GetSpriteObject()) {
        object->m_tileFactor[0] = value.x;
        object->m_tileFactor[1] = value.y;
    }
}

float CAniSpriteObject::GetOpacity()
{
    const PlaceSDK::CPlaceSpriteObject* object = GetSpriteObject();
    return object ? CColor(object->m_color.GetPacked()).a * kPercent : 0.0f;
}

// The whole colour is unpacked and packed again so that only alpha changes and the other channels
// are kept. This is the same alpha that SetColor writes through its w component, so the two
// properties affect each other.
void CAniSpriteObject::SetOpacity(float percent)
{
    if (PlaceSDK::CPlaceSpriteObject* object = GetSpriteObject()) {
        CColor quantised(object->m_color.GetPacked());
        quantised.a = percent * kFraction;
        object->SetColor(quantised.GetPacked());
    }
}

bool CAniSpriteObject::GetFlipX()
{
    const PlaceSDK::CPlaceSpriteObject* object = GetSpriteObject();
    return object && object->GetFlag(CPlaceObject::kFlagFlipX);
}

void CAniSpriteObject::SetFlipX(bool value)
{
    if (PlaceSDK::CPlaceSpriteObject* object = GetSpriteObject())
        object->SetFlag(CPlaceObject::kFlagFlipX, value);
}

bool CAniSpriteObject::GetFlipY()
{
    const PlaceSDK::CPlaceSpriteObject* object = GetSpriteObject();
    return object && object->GetFlag(CPlaceObject::kFlagFlipY);
}

void CAniSpriteObject::SetFlipY(bool value)
{
    if (PlaceSDK::CPlaceSpriteObject* object = GetSpriteObject())
        object->SetFlag(CPlaceObject::kFlagFlipY, value);
}

// --- effect -------------------------------------------------------------------------------

CAniLumoObject::CAniLumoObject(IAnimatableTarget* target) : CAniPlaceBaseObject(target)
{
    Finish(this);
}

// Two steps can fail: the target may not be an effect, or the effect may have no emitter. Both
// give null, and the accessors below test only for that.
PlaceSDK::CLumoEmitter* CAniLumoObject::GetEmitter() const
{
    const auto* effect = dynamic_cast<PlaceSDK::CPlaceLumoObject*>(m_pTarget);
    return effect ? effect->GetEmitter() : nullptr;
}

bool CAniLumoObject::Serialize(CArchive& archive, int version)
{
    if (!CAniPlaceBaseObject::Serialize(archive, version))
        return false;
    if (archive.IsStoring()) {
        // The chunk has no content, since the emitter's time, state and tint are not stored here.
        // It must still be written, because the reading side insists on finding its header.
        archive.BeginChunk(kChunkId, 257);
        archive.EndChunk();
        return true;
    }
    if (archive.ReadChunkHeader().id != kChunkId)
        throw CException("Invalid chunk");
    return true;
}

float CAniLumoObject::GetTime()
{
    const PlaceSDK::CLumoEmitter* emitter = GetEmitter();
    return emitter ? emitter->m_time : 0.0f;
}

void CAniLumoObject::SetTime(float value)
{
    if (PlaceSDK::CLumoEmitter* emitter = GetEmitter())
        emitter->m_time = value;
}

bool CAniLumoObject::GetIsEmitting()
{
    const PlaceSDK::CLumoEmitter* emitter = GetEmitter();
    return emitter && emitter->m_emitting;
}

void CAniLumoObject::SetIsEmitting(bool value)
{
    if (PlaceSDK::CLumoEmitter* emitter = GetEmitter())
        emitter->m_emitting = value;
}

// Tint components are the emitter's own colour values, not percentages as in GetColor, so
// SetTintColor does not scale them either.
CVector4 CAniLumoObject::GetTintColor()
{
    const PlaceSDK::CLumoEmitter* emitter = GetEmitter();
    return emitter ? CVector4(emitter->m_tint.r, emitter->m_tint.g, emitter->m_tint.b, emitter->m_tint.a) : CVector4();
}

void CAniLumoObject::SetTintColor(CVector4 value)
{
    if (PlaceSDK::CLumoEmitter* emitter = GetEmitter())
        emitter->m_tint = CColor(value.x, value.y, value.z, value.w);
}

// --- mesh ---------------------------------------------------------------------------------

CAniMeshObject::CAniMeshObject(IAnimatableTarget* target) : CAniPlaceBaseObject(target)
{
    // The list gets a plain pointer back to this object, which the destructor has to clear. The
    // base constructor has already stored the target, so the list can reach the mesh while it is
    // being built.
    m_list = new CAniMeshModifierList(this);
    AddReference(Ptr(m_list.Get()), 0);
    Finish(this);
}

// Other holders may keep the list alive beyond this object. ForgetOwner therefore runs before the
// reference is released, after which the list finds no mesh and reports no entries.
CAniMeshObject::~CAniMeshObject()
{
    if (m_list.get_raw())
        m_list->ForgetOwner();
    m_list.Reset();
}

PlaceSDK::CPlaceMeshObject* CAniMeshObject::GetMeshObject() const
{
    return dynamic_cast<PlaceSDK::CPlaceMeshObject*>(m_pTarget);
}

CAniMeshModifierList* CAniMeshObject::GetModifierList() const
{
    return m_list.Get();
}

bool CAniMeshObject::Serialize(CArchive& archive, int version)
{
    if (!CAniPlaceBaseObject::Serialize(archive, version))
        return false;
    // Streams up to version 260 hold no list, so nothing more is read or written for them. The
    // base part has to come first, because binding to the mesh is what tells the list which
    // modifiers the records belong to.
    if (version > 260 && m_list.get_raw())
        m_list->Serialize(archive, version);
    return true;
}

// Indices below GetPairCount belong to the reflected properties and go to the base class; the
// index equal to it is the modifier list. With 12 pairs, 0 to 11 are properties, 12 is the list
// and the count is 13. The list slot has no controller and no property, and its content is reached
// through GetSubAnim. The overrides below must all agree on this split.
CAniMeshObject::ControllerPtr CAniMeshObject::GetController(int i) const
{
    return i == GetPairCount() ? ControllerPtr() : CAniPlaceBaseObject::GetController(i);
}

void CAniMeshObject::SetController(ControllerPtr controller, int i)
{
    // A controller offered for the list slot is ignored, since that slot holds an animatable and
    // not an animated value.
    if (i != GetPairCount())
        CAniPlaceBaseObject::SetController(controller, i);
}

int CAniMeshObject::GetControllerCount() const
{
    return GetPairCount() + 1;
}

CAniMeshObject::AnimatablePtr CAniMeshObject::GetSubAnim(int i) const
{
    return i == GetPairCount() ? AnimatablePtr(m_list.Get()) : CAniPlaceBaseObject::GetSubAnim(i);
}

CString CAniMeshObject::GetSubAnimName(int i) const
{
    return i == GetPairCount() ? CString("ModifierList") : CAniPlaceBaseObject::GetSubAnimName(i);
}

Engine::Reflection::CPropertyInfo* CAniMeshObject::GetProperty(int i) const
{
    return i == GetPairCount() ? nullptr : CAniPlaceBaseObject::GetProperty(i);
}

// --- modifier list ------------------------------------------------------------------------

namespace {

// Reads the {count, index, record} body of a list whose entries belong to
// the targets given; without targets (an unbound owner) the records are read
// and dropped.
void ReadIndexedRecords(CArchive& archive, int version, CAnimatable& owner,
                        const std::vector<PlaceSDK::CPlaceAnimatableTarget*>* targets)
{
    const int32_t count = archive.ReadInt32();
    Engine::Scene::CheckCount(archive, count, 8);
    for (int32_t n = 0; n < count; ++n) {
        const int32_t index = archive.ReadInt32();
        if (!targets) {
            // The record is read in full even though nothing will own it, so that the archive
            // stands at the next index and at whatever follows the list.
            Engine::Scene::NoteDroppedObject(Engine::Scene::ReadAnimatableRef(archive, version, nullptr));
            continue;
        }
        // The index is a position in the current target list, so a scene with records for more
        // members than the object has is refused. With 3 members, 0 to 2 are accepted and 3
        // throws.
        if (index < 0 || index >= int32_t(targets->size()))
            throw PlaceSDK::CPlaceException("Animated member index %d is outside the %d members", int(index),
                                            int(targets->size()));
        PlaceSDK::CPlaceAnimatableTarget* target = (*targets)[size_t(index)];
        Engine::ref_ptr<CAnimatable> object =
            Engine::Scene::ReadAnimatableRef(archive, version, static_cast<IAnimatableTarget*>(target));
        // A reference may resolve to no object. The target then keeps its present animatable and
        // the owner gains no reference.
        if (!object.IsValid())
            continue;
        target->SetAnimatable(object);
        owner.AddReference(Engine::Scene::CReferenceTarget::Ptr(object.Get()), 0);
    }
}

// Members without an animatable are left out, so each record carries its index. If the second of 3
// members has none, the count is 2 and the indices are 0 and 2. Indices are gathered first because
// the count has to precede the records.
void WriteIndexedRecords(CArchive& archive, int version, const CAnimatable& owner)
{
    std::vector<int> live;
    for (int i = 0; i < owner.GetControllerCount(); ++i)
        if (owner.GetSubAnim(i).IsValid())
            live.push_back(i);
    archive.WriteInt32(int32_t(live.size()));
    for (int i : live) {
        archive.WriteInt32(i);
        Engine::Scene::WriteAnimatableRef(archive, version, owner.GetSubAnim(i).Get());
    }
}

} // namespace

// The list derives from CAnimatable directly and so does the two steps of Finish itself. The owner
// is held by a plain pointer because it already holds a counted one to the list, and counting both
// ways would keep the two alive forever.
CAniMeshModifierList::CAniMeshModifierList(CAniMeshObject* owner) : m_pOwner(owner)
{
    SetTargetValue(Engine::Reflection::CValue(this));
    RebuildProperties();
}

PlaceSDK::CPlaceMeshObject* CAniMeshModifierList::GetMesh() const
{
    return m_pOwner ? m_pOwner->GetMeshObject() : nullptr;
}

// The count follows the mesh's modifiers at the time of the call, so adding or removing one needs
// no update here. An index kept from before such a change may mean another modifier.
int CAniMeshModifierList::GetControllerCount() const
{
    const PlaceSDK::CPlaceMeshObject* mesh = GetMesh();
    return mesh ? int(mesh->m_modifiers.size()) : 0;
}

// An empty result means an index out of range, no mesh, or a modifier that has no animatable yet.
// WriteIndexedRecords relies on the last case to skip such members.
CAniMeshModifierList::AnimatablePtr CAniMeshModifierList::GetSubAnim(int i) const
{
    const PlaceSDK::CPlaceMeshObject* mesh = GetMesh();
    if (!mesh || i < 0 || i >= int(mesh->m_modifiers.size()))
        return AnimatablePtr();
    return mesh->m_modifiers[size_t(i)]->GetAnimatable();
}

CString CAniMeshModifierList::GetSubAnimName(int i) const
{
    const PlaceSDK::CPlaceMeshObject* mesh = GetMesh();
    if (!mesh || i < 0 || i >= int(mesh->m_modifiers.size()))
        return CString();
    const PlaceSDK::CPlaceBaseMeshModifier& modifier = *mesh->m_modifiers[size_t(i)];
    // Taking typeid of the dereferenced modifier gives its actual class, so the entry is named
    // after the concrete modifier and not the base type.
    return CString(Engine::Reflection::GetTypeRegistry().GetType(typeid(modifier))->GetFullName().c_str());
}

bool CAniMeshModifierList::Serialize(CArchive& archive, int version)
{
    if (archive.IsStoring()) {
        WriteIndexedRecords(archive, version, *this);
        return true;
    }
    PlaceSDK::CPlaceMeshObject* mesh = GetMesh();
    std::vector<PlaceSDK::CPlaceAnimatableTarget*> targets;
    // Copying the modifiers as plain target pointers lets one reader serve both modifiers and
    // morph targets. The order is kept, so an index means the same member as when it was written.
    // An unbound list passes null instead of an empty vector, which would make any record throw.
    if (mesh)
        targets.assign(mesh->m_modifiers.begin(), mesh->m_modifiers.end());
    ReadIndexedRecords(archive, version, *this, mesh ? &targets : nullptr);
    return true;
}

// --- modifiers ----------------------------------------------------------------------------

CAniMeshMorphModifierTarget::CAniMeshMorphModifierTarget(IAnimatableTarget* target) : CAniMeshBaseModifier(target)
{
    Finish(this);
}

// The target here is a single morph target, not the morph modifier that contains it. Its weight is
// a fraction, so 0.25 reads as 25.
float CAniMeshMorphModifierTarget::GetWeight()
{
    const auto* target = dynamic_cast<PlaceSDK::CPlaceMeshMorphModifier::CMorphTarget*>(m_pTarget);
    return target ? target->m_weight * kPercent : 0.0f;
}

void CAniMeshMorphModifierTarget::SetWeight(float percent)
{
    if (auto* target = dynamic_cast<PlaceSDK::CPlaceMeshMorphModifier::CMorphTarget*>(m_pTarget))
        target->m_weight = percent * kFraction;
}

CAniMeshMorphModifier::CAniMeshMorphModifier(IAnimatableTarget* target) : CAniMeshBaseModifier(target)
{
    Finish(this);
}

PlaceSDK::CPlaceMeshMorphModifier* CAniMeshMorphModifier::GetMorph() const
{
    return dynamic_cast<PlaceSDK::CPlaceMeshMorphModifier*>(m_pTarget);
}

// Each morph target counts as one sub-anim, with the same index as in the modifier's m_targets, so
// the position is also what gets written to the scene file.
int CAniMeshMorphModifier::GetControllerCount() const
{
    const PlaceSDK::CPlaceMeshMorphModifier* morph = GetMorph();
    return morph ? int(morph->m_targets.size()) : 0;
}

CAniMeshMorphModifier::AnimatablePtr CAniMeshMorphModifier::GetSubAnim(int i) const
{
    const PlaceSDK::CPlaceMeshMorphModifier* morph = GetMorph();
    if (!morph || i < 0 || i >= int(morph->m_targets.size()))
        return AnimatablePtr();
    return morph->m_targets[size_t(i)]->GetAnimatable();
}

// The number is the zero-based index, so the first entry is "Target 0". The index is not checked,
// and a name is returned even where GetSubAnim gives nothing.
CString CAniMeshMorphModifier::GetSubAnimName(int i) const
{
    return Engine::FormatString("Target %d", i);
}

// The index is ignored because all morph targets animate the same kind of value, a float weight.
Engine::Scene::SAnimType CAniMeshMorphModifier::GetSubAnimType(int) const
{
    return Engine::Scene::SAnimType{Engine::Reflection::GetType<float>(), true};
}

bool CAniMeshMorphModifier::Serialize(CArchive& archive, int version)
{
    // Unlike the modifier list, this writes the animatable part first and with no version test.
    // Both directions pass through it before the records, so the order stays the same.
    if (!CAnimatable::Serialize(archive, version))
        return false;
    if (archive.IsStoring()) {
        WriteIndexedRecords(archive, version, *this);
        return true;
    }
    PlaceSDK::CPlaceMeshMorphModifier* morph = GetMorph();
    std::vector<PlaceSDK::CPlaceAnimatableTarget*> targets;
    if (morph)
        targets.assign(morph->m_targets.begin(), morph->m_targets.end());
    // As with the modifier list, an animatable not bound to a morph modifier passes null, so its
    // records are consumed and dropped.
    ReadIndexedRecords(archive, version, *this, morph ? &targets : nullptr);
    return true;
}

CAniMeshEditableMeshModifier::CAniMeshEditableMeshModifier(IAnimatableTarget* target) : CAniMeshBaseModifier(target)
{
    Finish(this);
}

CAniMeshHotelFlagModifier::CAniMeshHotelFlagModifier(IAnimatableTarget* target) : CAniMeshBaseModifier(target)
{
    Finish(this);
}
