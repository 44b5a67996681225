// Mesh modifiers: what gives a mesh object its geometry. The hotel flag
// bends a grid with a travelling sine wave under an isometric projection,
// the morph blends target shapes by weight, the editable mesh copies a
// stored mesh. Each reads and writes its own chunk, is created by its
// registered type name with the mesh object as its one argument, and holds
// its animated counterpart through its animatable target.
#pragma once

#include "engine/reflection/CustomAttribute.h"
#include "engine/reflection/Point.h"
#include "engine/reflection/Vector2.h"
#include "engine/reflection/Vector3.h"
#include "sdk/place/PlaceObject.h"

#include <cstdint>
#include <vector>

class CSprFrame;

namespace PlaceSDK {

// Marks a reflected property as editable in a property grid.
class CPlacePropGridEditable : public Engine::Reflection::CCustomAttribute
{};

// A property grid shows and takes the value times the factor.
class CPlacePropGridScale : public Engine::Reflection::CCustomAttribute
{
public:
    explicit CPlacePropGridScale(float factor) : m_factor(factor) {}
    float m_factor;
};

class CPlaceBaseModifier : public CUserDataProvider, public CPlaceAnimatableTarget
{
public:
    // Meshes of more vertices cannot be indexed with 16 bits.
    static constexpr int32_t kMaxVertices = 65536;

    explicit CPlaceBaseModifier(CPlaceMeshObject* owner) : m_pOwner(owner) {}

    virtual void VisitSprites(SprSDK::CSprSpriteVisitor& visitor) = 0;
    virtual void Serialize(Engine::CArchive& archive, uint32_t documentVersion) = 0;
    // Rebuilds the owner's geometry; time in seconds.
    virtual void Apply(double time) = 0;
    // Only while the owner has a live animated object: a new animated
    // object, linked into the owner's modifier list.
    void RebuildAnimatable() override;

    CPlaceMeshObject* GetOwner() const { return m_pOwner; }

protected:
    // The owner's texture from the first piece of the sprite's first frame;
    // the texture rectangle (0, 0, 1, 1) when there is none.
    void ApplyTexture(SprSDK::CSprSprite* sprite, float rect[4]) const;
    SprSDK::CSprSprite* ReadSprite(Engine::CArchive& archive) const;
    void WriteSprite(Engine::CArchive& archive, SprSDK::CSprSprite* sprite) const;

    CPlaceMeshObject* m_pOwner;
};

class CPlaceBaseMeshModifier : public CPlaceBaseModifier
{
public:
    using CPlaceBaseModifier::CPlaceBaseModifier;
};

class CPlaceMeshHotelFlagModifier : public CPlaceBaseMeshModifier
{
public:
    static constexpr uint32_t kChunkId = 0x2312;
    static constexpr uint32_t kChunkVersion = 258;

    explicit CPlaceMeshHotelFlagModifier(CPlaceMeshObject* owner) : CPlaceBaseMeshModifier(owner) {}

    void VisitSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    void Serialize(Engine::CArchive& archive, uint32_t documentVersion) override;
    void Apply(double time) override;
    AnimatablePtr CreateAnimatable() override;

    SprSDK::CSprSprite* GetSprite() const { return m_pSprite; }
    void SetSprite(SprSDK::CSprSprite* sprite) { m_pSprite = sprite; }
    bool GetFixTop() const { return m_fixTop; }
    void SetFixTop(bool value) { m_fixTop = value; }
    bool GetFixLeft() const { return m_fixLeft; }
    void SetFixLeft(bool value) { m_fixLeft = value; }
    bool GetFixRight() const { return m_fixRight; }
    void SetFixRight(bool value) { m_fixRight = value; }
    bool GetFixBottom() const { return m_fixBottom; }
    void SetFixBottom(bool value) { m_fixBottom = value; }
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float value) { m_speed = value; }
    float GetWaveAmp() const { return m_waveAmp; }
    void SetWaveAmp(float value) { m_waveAmp = value; }
    float GetXAngle() const { return m_xAngle; }
    void SetXAngle(float value) { m_xAngle = value; }
    float GetYAngle() const { return m_yAngle; }
    void SetYAngle(float value) { m_yAngle = value; }
    Engine::Geometry::CVector2 GetWaveDir() const { return m_waveDir; }
    void SetWaveDir(Engine::Geometry::CVector2 value) { m_waveDir = value; }
    Engine::Geometry::CPoint GetSegments() const { return m_segments; }
    void SetSegments(Engine::Geometry::CPoint value) { m_segments = value; }
    Engine::Geometry::CVector2 GetSize() const { return m_size; }
    void SetSize(Engine::Geometry::CVector2 value) { m_size = value; }
    Engine::Geometry::CVector2 GetStart() const { return m_start; }
    void SetStart(Engine::Geometry::CVector2 value) { m_start = value; }

    Engine::Geometry::CPoint m_segments{10, 10}; // columns, rows
    float m_xAngle = -1.5707964f;
    float m_yAngle = 0.0f;
    Engine::Geometry::CVector2 m_size{1.0f, 1.0f};
    Engine::Geometry::CVector2 m_start{0.0f, 0.0f};
    SprSDK::CSprSprite* m_pSprite = nullptr;
    bool m_fixTop = true;
    bool m_fixLeft = false;
    bool m_fixRight = false;
    bool m_fixBottom = false;
    float m_speed = 1.0f;
    Engine::Geometry::CVector2 m_waveDir{0.08f, 0.04f};
    float m_waveAmp = 0.03f;
};

class CPlaceEditableMeshModifier : public CPlaceBaseMeshModifier
{
public:
    static constexpr uint32_t kChunkId = 0x21F3;
    static constexpr uint32_t kChunkVersion = 257;

    explicit CPlaceEditableMeshModifier(CPlaceMeshObject* owner) : CPlaceBaseMeshModifier(owner) {}

    void VisitSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    void Serialize(Engine::CArchive& archive, uint32_t documentVersion) override;
    void Apply(double time) override;
    AnimatablePtr CreateAnimatable() override;

    SprSDK::CSprSprite* GetSprite() const { return m_pSprite; }
    void SetSprite(SprSDK::CSprSprite* sprite) { m_pSprite = sprite; }

    std::vector<uint16_t> m_indices;
    std::vector<SPlaceMeshVertex> m_vertices;
    SprSDK::CSprSprite* m_pSprite = nullptr;
};

class CPlaceMeshMorphModifier : public CPlaceBaseMeshModifier
{
public:
    static constexpr uint32_t kChunkId = 0x28F3;
    static constexpr uint32_t kTargetChunkId = 0x28F4;
    static constexpr uint32_t kChunkVersion = 257;

    struct SVertexAttributes
    {
        uint32_t color = 0xFFFFFFFFu;
        float u = 0.0f, v = 0.0f;
    };

    // One shape to blend: a position per vertex of the owner and a weight.
    class CMorphTarget : public CUserDataProvider, public CPlaceAnimatableTarget
    {
    public:
        explicit CMorphTarget(CPlaceMeshMorphModifier* owner) : m_pOwner(owner) {}
        // Only while the morph modifier has a live animated object.
        void RebuildAnimatable() override;
        AnimatablePtr CreateAnimatable() override;
        virtual void Serialize(Engine::CArchive& archive, uint32_t documentVersion);

        CPlaceMeshMorphModifier* m_pOwner;
        float m_weight = 1.0f; // a fraction
        std::vector<Engine::Geometry::CVector3> m_positions;
    };

    explicit CPlaceMeshMorphModifier(CPlaceMeshObject* owner) : CPlaceBaseMeshModifier(owner) {}
    // Removes the first target until there is none.
    ~CPlaceMeshMorphModifier() override;

    void VisitSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    void Serialize(Engine::CArchive& archive, uint32_t documentVersion) override;
    void Apply(double time) override;
    AnimatablePtr CreateAnimatable() override;

    SprSDK::CSprSprite* GetSprite() const { return m_pSprite; }
    void SetSprite(SprSDK::CSprSprite* sprite) { m_pSprite = sprite; }
    // A target of weight 1 without positions, appended (message 19 to the
    // live animated object's dependents).
    CMorphTarget* AddTarget();
    // Message 18, the target's animated object released, the target gone.
    void RemoveFirstTarget();

    std::vector<uint16_t> m_indices;
    SprSDK::CSprSprite* m_pSprite = nullptr;
    std::vector<SVertexAttributes> m_attributes; // one per vertex
    std::vector<CMorphTarget*> m_targets; // owned
};

// Registers the modifier types (the library's static initialiser calls it;
// later calls do nothing).
void RegisterMeshModifierTypes();

} // namespace PlaceSDK
