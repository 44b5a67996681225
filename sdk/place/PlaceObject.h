// Place objects: the items of a scene document's layers. Every object has a
// geometry record, a colour, a name, flags, custom values and an optional
// mask shape; each kind adds its own data (a sprite, children, spline
// points, a camera's view, a mesh with modifiers, an effect emitter). All of
// them are made and destroyed through the document's factory.
//
// Each object reads and writes its chunks; the kind code in front of every
// object of a list is written and read by the list, never by Serialize.
#pragma once

#include "engine/core/String.h"
#include "engine/reflection/Color.h"
#include "engine/reflection/Matrix.h"
#include "engine/reflection/Rect.h"
#include "engine/reflection/Vector2.h"
#include "engine/reflection/Vector3.h"
#include "sdk/place/CustomProperty.h"
#include "sdk/place/PlaceAnimatableTarget.h"

#include <cstdint>
#include <vector>

namespace Engine {
class CArchive;
}

namespace SprSDK {
class CSprSprite;
class CSprSpriteVisitor;
} // namespace SprSDK

class CSprFrame;

namespace PlaceSDK {

class CLumoEmitter;
class CPlaceDoc;
class CPlaceGroupObject;
class CPlaceLayer;
class CPlaceSplineShape;
class CPlaceBaseMeshModifier;
class CPlaceMeshObject;

// The host's counterpart of a document item.
class CUserDataProvider
{
public:
    void* userData = nullptr;
};

// Kind codes; also the codes in front of every object in a file.
enum EPlaceObjectKind : int32_t
{
    kKindSprite = 1,
    kKindSpline = 2,
    kKindSpriteNone = 3,
    kKindGroup = 4,
    kKindPoint = 5,
    kKindLumo = 6,
    kKindCamera = 7,
    kKindMesh = 8,
};

// An object's geometry.
class CPlaceRect
{
public:
    virtual ~CPlaceRect() = default;
    // Size and centre from an integer rectangle; zoom, angle and axis stay.
    virtual void SetFromRect(const Engine::Geometry::CRect& rect);

    Engine::Geometry::CVector3 GetScaledSize() const;
    Engine::Geometry::CVector2 GetPosition() const { return Engine::Geometry::CVector2(position.x, position.y); }
    const Engine::Geometry::CVector3& GetPosition3D() const { return position; }
    float GetAngle() const { return angle; }

    Engine::Geometry::CVector3 size{0.0f, 0.0f, 0.0f};
    Engine::Geometry::CVector3 position{0.0f, 0.0f, 0.0f};
    Engine::Geometry::CVector3 anchor{0.5f, 0.5f, 0.0f};
    Engine::Geometry::CVector3 zoom{1.0f, 1.0f, 0.0f};
    float angle = 0.0f; // radians about the axis
    Engine::Geometry::CVector3 axis{0.0f, 0.0f, 1.0f};
};

class CPlaceObject : public IPlaceCustomPropertyValuesContainer,
                     public CPlaceObjectAnimatableTarget,
                     public CUserDataProvider
{
public:
    static constexpr uint32_t kBaseChunkId = 0x1111;
    static constexpr uint32_t kBaseChunkVersion = 258;
    static constexpr uint32_t kMaskChunkId = 0x7383;

    // Object flags by their bit in the flag word.
    static constexpr int kFlagHidden = 0;
    static constexpr int kFlagFlipX = 3;
    static constexpr int kFlagFlipY = 4;
    static constexpr int kFlagFollowParent = 9;
    static constexpr int kFlagCount = 10;

    explicit CPlaceObject(CPlaceDoc* document);
    // Releases a live animated object, leaves its layer or group, frees the
    // shape and the rect.
    ~CPlaceObject() override;
    CPlaceObject(const CPlaceObject&) = delete;
    CPlaceObject& operator=(const CPlaceObject&) = delete;

    void VisitCustomValues(CCustomValuesVisitor& visitor) override;
    virtual bool GetFlag2() const { return m_flags[2]; }
    virtual CPlaceObject* FindObject(CPlaceObject* object) { return object == this ? this : nullptr; }
    // The base part, then the kind's part.
    virtual void Serialize(Engine::CArchive& archive, uint32_t documentVersion);
    // After the whole file is read (cameras turn layer IDs into layers).
    virtual void ResolveReferences() {}
    // Presents every stored sprite reference.
    virtual void VisitSprites(SprSDK::CSprSpriteVisitor& /*visitor*/) {}
    AnimatablePtr CreateAnimatable() override;

    // Transforms: local maps the unit space to the scaled size about the
    // anchor; place moves and rotates into the parent's space; parent is the
    // chain of followed parents; world = parent · place.
    Engine::Geometry::CMatrix GetLocalTransform() const;
    Engine::Geometry::CMatrix GetPlaceTransform() const;
    Engine::Geometry::CMatrix GetParentTransform() const;
    Engine::Geometry::CMatrix GetWorldTransform() const;

    float GetAngle() const { return m_pRect->angle; }
    void SetAngle(float radians) { m_pRect->angle = radians; }
    // From a packed colour, red in the low byte.
    void SetColor(uint32_t packed) { m_color = Engine::CColor(packed); }

    CPlaceRect* GetRect() const { return m_pRect; }
    CPlaceDoc* GetDocument() const { return m_pDoc; }
    CPlaceGroupObject* GetParent() const { return m_pParent; }
    CPlaceLayer* GetLayer() const { return m_pLayer; }
    // The layer of the top-level ancestor (this object without a parent).
    CPlaceLayer* GetTopLayer() const;
    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    bool GetFlag(int bit) const { return bit >= 0 && bit < kFlagCount && m_flags[bit]; }
    void SetFlag(int bit, bool on)
    {
        if (bit >= 0 && bit < kFlagCount)
            m_flags[bit] = on;
    }
    CCustomPropertyValues& GetValues() { return m_values; }
    CPlaceSplineShape* GetShape() const { return m_pShape; }
    // Takes ownership (the old shape is freed).
    void SetShape(CPlaceSplineShape* shape);

    CPlaceRect* m_pRect;
    CCustomPropertyValues m_values;
    CCustomDocProperty* m_pDescriptions;
    CPlaceGroupObject* m_pParent = nullptr;
    CPlaceLayer* m_pLayer = nullptr;
    // Flag 8 is stored inverted: an object made here has it set, so that an
    // object written before it was ever read stores a clear bit.
    bool m_flags[kFlagCount] = {false, false, false, false, false, false, false, false, true, false};
    Engine::CColor m_color;
    Engine::CString m_name;
    CPlaceDoc* m_pDoc;
    CPlaceSplineShape* m_pShape = nullptr;
    int32_t m_kind = kKindSpriteNone;
    uint32_t m_readId = 0; // the file ID while the document is read

protected:
    // The kind's own part after the base part.
    virtual void SerializeKind(Engine::CArchive& /*archive*/, uint32_t /*documentVersion*/) {}

private:
    void SerializeBase(Engine::CArchive& archive, uint32_t documentVersion);
};

class CPlaceSpriteObject : public CPlaceObject
{
public:
    static constexpr uint32_t kChunkId = 0x0040;
    static constexpr uint32_t kChunkVersion = 2;

    explicit CPlaceSpriteObject(CPlaceDoc* document);

    virtual SprSDK::CSprSprite* GetSprite() const { return m_pSprite; }
    // Also sets the kind: 1 with a sprite, 3 without.
    virtual void SetSprite(SprSDK::CSprSprite* sprite);
    virtual int32_t GetFrame() const { return m_frame; }
    virtual void SetFrame(int32_t frame) { m_frame = frame; }

    void VisitSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    AnimatablePtr CreateAnimatable() override;

    int32_t m_frame = 0;
    bool m_tileX = false, m_tileY = false;
    float m_tileFactor[2] = {1.0f, 1.0f};
    float m_offset[2] = {0.0f, 0.0f}; // fractions of the sprite size
    bool m_clamp = false;
    int32_t m_blendMode = 0;
    bool m_spriteFlag0 = false;
    SprSDK::CSprSprite* m_pSprite = nullptr;

protected:
    void SerializeKind(Engine::CArchive& archive, uint32_t documentVersion) override;
};

class CPlaceGroupObject : public CPlaceObject
{
public:
    static constexpr uint32_t kChunkId = 0xABAB;
    static constexpr uint32_t kChunkVersion = 257;

    explicit CPlaceGroupObject(CPlaceDoc* document);
    // Destroys the children, last first.
    ~CPlaceGroupObject() override;

    // Detaches the object from its group or layer and appends it; nothing
    // when it is a child here already.
    void AddChild(CPlaceObject* object);
    // Removes the first occurrence and clears the parent; false when absent.
    bool RemoveChild(CPlaceObject* object);
    const std::vector<CPlaceObject*>& GetChildren() const { return m_children; }

    void VisitCustomValues(CCustomValuesVisitor& visitor) override;
    void VisitSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    AnimatablePtr CreateAnimatable() override;

    std::vector<CPlaceObject*> m_children;

protected:
    void SerializeKind(Engine::CArchive& archive, uint32_t documentVersion) override;
};

class CPlacePointObject : public CPlaceObject
{
public:
    explicit CPlacePointObject(CPlaceDoc* document) : CPlaceObject(document) { m_kind = kKindPoint; }
    AnimatablePtr CreateAnimatable() override;
};

class CPlaceSplineObject : public CPlaceObject
{
public:
    // Always has a shape.
    explicit CPlaceSplineObject(CPlaceDoc* document);
    AnimatablePtr CreateAnimatable() override;

protected:
    void SerializeKind(Engine::CArchive& archive, uint32_t documentVersion) override;
};

class CPlaceCameraObject : public CPlaceObject
{
public:
    static constexpr uint32_t kChunkId = 0xCAAA;
    static constexpr uint32_t kChunkVersion = 258;
    static constexpr uint32_t kLayersChunkId = 0xCAAD;

    explicit CPlaceCameraObject(CPlaceDoc* document);

    void ResolveReferences() override;
    AnimatablePtr CreateAnimatable() override;
    // Removes every occurrence: a layer that goes leaves no ID behind.
    void RemoveLayer(CPlaceLayer* layer);

    std::vector<CPlaceLayer*> m_layers; // not owned
    std::vector<uint32_t> m_layerIds; // read, not yet resolved
    int32_t m_aspect[2] = {4, 3};
    float m_distance = 100.0f;
    float m_projection;
    float m_fieldOfView = 0.7853982f;
    bool m_cameraFlags[4] = {true, true, false, true};

protected:
    void SerializeKind(Engine::CArchive& archive, uint32_t documentVersion) override;
};

// A vertex of a mesh, pre-transformed: position, w, packed colour, texture.
struct SPlaceMeshVertex
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    uint32_t color = 0xFFFFFFFFu;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(SPlaceMeshVertex) == 28, "a mesh vertex is seven four-byte values");

class CPlaceMeshObject : public CPlaceObject
{
public:
    explicit CPlaceMeshObject(CPlaceDoc* document) : CPlaceObject(document) { m_kind = kKindMesh; }
    // Detaches and deletes every modifier, then frees the geometry.
    ~CPlaceMeshObject() override;

    void VisitSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    AnimatablePtr CreateAnimatable() override;
    // Runs every modifier for a time in seconds.
    void Apply(double time);

    std::vector<CPlaceBaseMeshModifier*> m_modifiers; // owned
    std::vector<uint16_t> m_indices;
    std::vector<SPlaceMeshVertex> m_vertices;
    // The piece of a sprite frame whose bitmap textures the mesh; null when
    // the modifiers found none.
    const CSprFrame* m_pTexture = nullptr;
    bool m_clamp = false;
    bool m_meshFlag1 = false;
    int32_t m_blendMode = 0;

protected:
    void SerializeKind(Engine::CArchive& archive, uint32_t documentVersion) override;
};

class CPlaceLumoObject : public CPlaceObject
{
public:
    static constexpr uint32_t kChunkId = 0x5151;
    static constexpr uint32_t kChunkVersion = 258;
    static constexpr uint32_t kEmitterChunkVersion = 257;

    // The two effect flags the engine reads: whether an emitter outside the
    // view is skipped, and whether the effect is drawn centred on the
    // object.
    static constexpr int kEffectFlagCull = 0;
    static constexpr int kEffectFlagCentre = 2;

    explicit CPlaceLumoObject(CPlaceDoc* document) : CPlaceObject(document) { m_kind = kKindLumo; }
    // Deletes the emitter.
    ~CPlaceLumoObject() override;

    AnimatablePtr CreateAnimatable() override;
    CLumoEmitter* GetEmitter() const { return m_pEmitter; }
    // Takes ownership (the old emitter is deleted).
    void SetEmitter(CLumoEmitter* emitter);
    bool IsCulled() const { return m_effectFlags[kEffectFlagCull]; }
    bool IsCentred() const { return m_effectFlags[kEffectFlagCentre]; }

    float m_effectValues[3] = {0.0f, 0.2f, 3.0f};
    bool m_effectFlags[6] = {true, false, true, false, false, false};
    CLumoEmitter* m_pEmitter = nullptr;

protected:
    void SerializeKind(Engine::CArchive& archive, uint32_t documentVersion) override;
};

// Reads one object of a list: the kind code, the new object from the
// factory, its chunks. Throws CPlaceException "Unknown object kind %d" for a
// code outside 1..8; the object is destroyed when its chunks fail.
CPlaceObject* ReadPlaceObject(Engine::CArchive& archive, CPlaceDoc* document, uint32_t documentVersion);
// Writes one object of a list: a sprite object's kind is set to 1 or 3
// first, then the code and the chunks.
void WritePlaceObject(Engine::CArchive& archive, CPlaceObject* object, uint32_t documentVersion);

} // namespace PlaceSDK
