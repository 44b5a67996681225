// Animated place objects: the scene-animation counterparts of the objects of
// a scene document. Each is an animatable whose reflected properties read
// and write its place object in editor units (degrees, percent), bound to
// its object by the object's animatable target, or, when a scene part is
// read, by the place object's file ID in the loading document.
//
// An animated object bound to a place object of another class keeps the
// binding, but the properties of its own kind answer 0 or false there and
// set nothing.
#pragma once

#include "engine/reflection/AXYZ.h"
#include "engine/reflection/Vector2.h"
#include "engine/reflection/Vector3.h"
#include "engine/reflection/Vector4.h"
#include "engine/scene/Animatable.h"
#include "engine/scene/AnimatableTarget.h"
#include "engine/scene/Controller.h"

namespace PlaceSDK {
class CLumoEmitter;
class CPlaceAnimatableTarget;
class CPlaceCameraObject;
class CPlaceLumoObject;
class CPlaceMeshMorphModifier;
class CPlaceMeshObject;
class CPlaceObject;
class CPlaceSpriteObject;
} // namespace PlaceSDK

// The counterparts carry no namespace: scene files name them so.

class CAniBaseObject : public Engine::Scene::CAnimatable
{
public:
    // Binds itself to the target when there is one.
    explicit CAniBaseObject(Engine::Scene::IAnimatableTarget* target);

    Engine::Scene::IAnimatableTarget* GetTarget() const { return m_pTarget; }

protected:
    // target := the object's target, which then holds this object.
    void Bind(PlaceSDK::CPlaceAnimatableTarget* target);
    // The concrete class's last constructor step.
    template <class T> void Finish(T* self)
    {
        SetTargetValue(Engine::Reflection::CValue(self));
        RebuildProperties();
    }

    Engine::Scene::IAnimatableTarget* m_pTarget;
};

class CAniPlaceBaseObject : public CAniBaseObject
{
public:
    static constexpr uint32_t kTargetChunkId = 0x4545;

    using CAniBaseObject::CAniBaseObject;

    void ReleaseControllers() override;
    Engine::CString GetName() const override;
    // The animatable chunk (scene versions from 261), then the target chunk
    // with the place object's file ID.
    bool Serialize(Engine::CArchive& archive, int version) override;

    PlaceSDK::CPlaceObject* GetPlaceObject() const;

    float GetAngle() const;
    void SetAngle(float degrees);
    Engine::Geometry::CVector2 GetPosition() const;
    void SetPosition(Engine::Geometry::CVector2 value);
    Engine::Geometry::CVector3 GetPosition3D() const;
    void SetPosition3D(Engine::Geometry::CVector3 value);
    Engine::Geometry::CAXYZ GetRotation3D() const;
    void SetRotation3D(Engine::Geometry::CAXYZ value);
    Engine::Geometry::CVector2 GetZoom() const;
    void SetZoom(Engine::Geometry::CVector2 percent);
    Engine::Geometry::CVector3 GetZoom3D() const;
    void SetZoom3D(Engine::Geometry::CVector3 percent);
    Engine::Geometry::CVector2 GetSize() const;
    void SetSize(Engine::Geometry::CVector2 value);
    Engine::Geometry::CVector4 GetColor() const;
    void SetColor(Engine::Geometry::CVector4 percent);
    bool GetHide() const;
    void SetHide(bool value);
};

class CAniPlaceObject : public CAniPlaceBaseObject
{
public:
    explicit CAniPlaceObject(Engine::Scene::IAnimatableTarget* target);
};

class CAniGroupObject : public CAniPlaceBaseObject
{
public:
    explicit CAniGroupObject(Engine::Scene::IAnimatableTarget* target);
};

class CAniSplineObject : public CAniPlaceBaseObject
{
public:
    explicit CAniSplineObject(Engine::Scene::IAnimatableTarget* target);
};

class CAniPointObject : public CAniPlaceBaseObject
{
public:
    explicit CAniPointObject(Engine::Scene::IAnimatableTarget* target);
};

class CAniCameraObject : public CAniPlaceBaseObject
{
public:
    explicit CAniCameraObject(Engine::Scene::IAnimatableTarget* target);

    float GetFOV() const;
    void SetFOV(float degrees);

private:
    PlaceSDK::CPlaceCameraObject* GetCamera() const;
};

class CAniSpriteObject : public CAniPlaceBaseObject
{
public:
    static constexpr uint32_t kChunkId = 0x5050;

    explicit CAniSpriteObject(Engine::Scene::IAnimatableTarget* target);
    bool Serialize(Engine::CArchive& archive, int version) override;

    // In percent of the frame count while the percent flag is set; an index
    // outside the frames is clamped, or wrapped when the clamp flag is clear.
    // Nothing changes for a sprite without frames.
    float GetFrame();
    void SetFrame(float value);
    Engine::Geometry::CVector2 GetSpriteOffset();
    void SetSpriteOffset(Engine::Geometry::CVector2 percent);
    Engine::Geometry::CVector2 GetSpriteTile();
    void SetSpriteTile(Engine::Geometry::CVector2 value);
    float GetOpacity();
    void SetOpacity(float percent);
    bool GetFlipX();
    void SetFlipX(bool value);
    bool GetFlipY();
    void SetFlipY(bool value);

    bool m_percentFrame = true;
    bool m_clampFrame = true;

private:
    PlaceSDK::CPlaceSpriteObject* GetSpriteObject() const;
    // The frames of the object's sprite: -1 without a sprite, 0 without a
    // frame record.
    int GetFrameCount() const;
};

class CAniLumoObject : public CAniPlaceBaseObject
{
public:
    static constexpr uint32_t kChunkId = 0xACDC;

    explicit CAniLumoObject(Engine::Scene::IAnimatableTarget* target);
    bool Serialize(Engine::CArchive& archive, int version) override;

    float GetTime();
    void SetTime(float value);
    bool GetIsEmitting();
    void SetIsEmitting(bool value);
    Engine::Geometry::CVector4 GetTintColor();
    void SetTintColor(Engine::Geometry::CVector4 value);

private:
    PlaceSDK::CLumoEmitter* GetEmitter() const;
};

class CAniMeshModifierList;

class CAniMeshObject : public CAniPlaceBaseObject
{
public:
    explicit CAniMeshObject(Engine::Scene::IAnimatableTarget* target);
    ~CAniMeshObject() override;

    // The modifier list after the target chunk (scene versions above 260).
    bool Serialize(Engine::CArchive& archive, int version) override;
    // One sub-anim past the property pairs: the modifier list.
    ControllerPtr GetController(int i) const override;
    void SetController(ControllerPtr controller, int i) override;
    int GetControllerCount() const override;
    AnimatablePtr GetSubAnim(int i) const override;
    Engine::CString GetSubAnimName(int i) const override;
    Engine::Reflection::CPropertyInfo* GetProperty(int i) const override;

    CAniMeshModifierList* GetModifierList() const;
    PlaceSDK::CPlaceMeshObject* GetMeshObject() const;

private:
    Engine::ref_ptr<CAniMeshModifierList> m_list;
};

// The animated modifiers of a mesh object, found through the owner's place
// mesh object each time.
class CAniMeshModifierList : public Engine::Scene::CAnimatable
{
public:
    explicit CAniMeshModifierList(CAniMeshObject* owner);

    Engine::CString GetName() const override { return "Modifiers"; }
    // {count, then index and object record per live animated modifier}.
    bool Serialize(Engine::CArchive& archive, int version) override;
    ControllerPtr GetController(int) const override { return ControllerPtr(); }
    void SetController(ControllerPtr, int) override {}
    int GetControllerCount() const override;
    AnimatablePtr GetSubAnim(int i) const override;
    Engine::CString GetSubAnimName(int i) const override;
    Engine::Reflection::CPropertyInfo* GetProperty(int) const override { return nullptr; }

    void ForgetOwner() { m_pOwner = nullptr; }

private:
    PlaceSDK::CPlaceMeshObject* GetMesh() const;
    CAniMeshObject* m_pOwner;
};

class CAniMeshBaseModifier : public CAniBaseObject
{
public:
    using CAniBaseObject::CAniBaseObject;
};

class CAniMeshMorphModifierTarget : public CAniMeshBaseModifier
{
public:
    explicit CAniMeshMorphModifierTarget(Engine::Scene::IAnimatableTarget* target);
    ~CAniMeshMorphModifierTarget() override = default;

    // The target's weight in percent.
    float GetWeight();
    void SetWeight(float percent);
};

class CAniMeshMorphModifier : public CAniMeshBaseModifier
{
public:
    explicit CAniMeshMorphModifier(Engine::Scene::IAnimatableTarget* target);

    // The animatable chunk, then {count, index and record per live target}.
    bool Serialize(Engine::CArchive& archive, int version) override;
    ControllerPtr GetController(int) const override { return ControllerPtr(); }
    void SetController(ControllerPtr, int) override {}
    int GetControllerCount() const override;
    AnimatablePtr GetSubAnim(int i) const override;
    Engine::CString GetSubAnimName(int i) const override;
    Engine::Reflection::CPropertyInfo* GetProperty(int) const override { return nullptr; }
    Engine::Scene::SAnimType GetSubAnimType(int i) const override;

private:
    PlaceSDK::CPlaceMeshMorphModifier* GetMorph() const;
};

class CAniMeshEditableMeshModifier : public CAniMeshBaseModifier
{
public:
    explicit CAniMeshEditableMeshModifier(Engine::Scene::IAnimatableTarget* target);
};

class CAniMeshHotelFlagModifier : public CAniMeshBaseModifier
{
public:
    explicit CAniMeshHotelFlagModifier(Engine::Scene::IAnimatableTarget* target);
};

// Registers the fifteen classes (the module's static initialiser calls it;
// later calls do nothing).
void RegisterAnimatedPlaceObjects();
