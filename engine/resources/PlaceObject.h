// The engine's counterparts of a scene document's layers and objects: each
// document item made through the place file's factory gets one, which
// answers the game's questions (geometry in whole pixels, custom properties
// by name) and draws it.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/reflection/FloatRect.h"
#include "engine/reflection/Point.h"
#include "engine/reflection/Rect.h"
#include "engine/reflection/Vector2.h"
#include "sdk/place/PlaceDoc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

class CSprFrame;

namespace Engine::Graphics {

class CAnimSprite;
class CSpriteBatch;
class CTexture;

namespace PlaceFile {

class CPlaceFile;
class CPlaceSpriteObject;
class IPlaceEffect;

class CPlaceObject
{
public:
    CPlaceObject(CPlaceFile* file, PlaceSDK::CPlaceObject* object);
    virtual const CString& GetName() const { return m_object->m_name; }
    virtual Geometry::CVector2 GetTopLeft() const { return Geometry::CVector2(GetLeft(), GetTop()); }
    virtual Geometry::CVector2 GetScaledSize() const { return Geometry::CVector2(GetScaledWidth(), GetScaledHeight()); }
    virtual ~CPlaceObject();
    // Queues the object's picture (nothing in the base); unless force is
    // set, a hidden object draws nothing.
    virtual void DrawToBatch(CSpriteBatch& /*batch*/, float /*x*/, float /*y*/, bool /*force*/, float /*alpha*/) {}
    // The same through a batch of its own.
    virtual void Draw(float /*x*/, float /*y*/, bool /*force*/, float /*alpha*/) {}

    // --- geometry -----------------------------------------------------------------------------
    const PlaceSDK::CPlaceRect& GetPlaceRect() const { return *m_object->m_pRect; }
    Geometry::CVector2 GetPosition() const { return GetPlaceRect().GetPosition(); }
    Geometry::CVector2 GetAnchor() const
    {
        return Geometry::CVector2(GetPlaceRect().anchor.x, GetPlaceRect().anchor.y);
    }
    float GetScaledWidth() const { return GetPlaceRect().size.x * GetPlaceRect().zoom.x; }
    float GetScaledHeight() const { return GetPlaceRect().size.y * GetPlaceRect().zoom.y; }
    float GetLeft() const { return GetPlaceRect().position.x - GetScaledWidth() * GetPlaceRect().anchor.x; }
    float GetTop() const { return GetPlaceRect().position.y - GetScaledHeight() * GetPlaceRect().anchor.y; }
    float GetRight() const { return GetPlaceRect().position.x - GetScaledWidth() * (GetPlaceRect().anchor.x - 1.0f); }
    float GetBottom() const { return GetPlaceRect().position.y - GetScaledHeight() * (GetPlaceRect().anchor.y - 1.0f); }
    Geometry::CFloatRect GetRect() const { return Geometry::CFloatRect(GetLeft(), GetTop(), GetRight(), GetBottom()); }
    // Whole pixels: floor(value + 0.5). Values come from documents: those
    // beyond the 32-bit range are clamped to it, NaN gives 0.
    static int32_t ToPixel(float value)
    {
        const double pixel = std::floor(double(value + 0.5f));
        if (!(pixel == pixel))
            return 0;
        return int32_t(std::clamp(pixel, double(INT32_MIN), double(INT32_MAX)));
    }
    int32_t GetPixelLeft() const { return ToPixel(GetLeft()); }
    int32_t GetPixelTop() const { return ToPixel(GetTop()); }
    int32_t GetPixelWidth() const { return ToPixel(GetScaledWidth()); }
    int32_t GetPixelHeight() const { return ToPixel(GetScaledHeight()); }
    int32_t GetPixelRight() const { return Geometry::CPoint::WrapAdd(GetPixelLeft(), GetPixelWidth()); }
    int32_t GetPixelBottom() const { return Geometry::CPoint::WrapAdd(GetPixelTop(), GetPixelHeight()); }
    Geometry::CRect GetPixelRect() const
    {
        return Geometry::CRect(GetPixelLeft(), GetPixelTop(), GetPixelRight(), GetPixelBottom());
    }
    // Halves truncate toward zero.
    int32_t GetCenterX() const { return Geometry::CPoint::WrapAdd(GetPixelLeft(), GetPixelWidth() / 2); }
    int32_t GetCenterY() const { return Geometry::CPoint::WrapAdd(GetPixelTop(), GetPixelHeight() / 2); }
    Geometry::CPoint GetCenter() const { return Geometry::CPoint(GetCenterX(), GetCenterY()); }
    float GetCenterXF() const { return GetLeft() + GetScaledWidth() * 0.5f; }
    float GetCenterYF() const { return GetTop() + GetScaledHeight() * 0.5f; }
    Geometry::CVector2 GetCenterF() const { return Geometry::CVector2(GetCenterXF(), GetCenterYF()); }
    float GetAngle() const { return m_object->GetAngle(); }
    // A packed colour, red in the low byte.
    void SetColor(uint32_t packed) { m_object->SetColor(packed); }
    bool IsHidden() const { return m_object->GetFlag(PlaceSDK::CPlaceObject::kFlagHidden); }

    // --- kinds ---------------------------------------------------------------------------------
    // The object when its document kind is a drawn sprite (1), else null.
    CPlaceSpriteObject* AsSpriteObject();
    // Throws CException "Incompatible region type in '%s', SpriteObject
    // requested".
    CPlaceSpriteObject* GetSpriteObject();

    // --- custom properties (declared in the document, valued per object) -------------------
    bool HasProperty(const char* name) const;
    // Throws CException "Can't find setting named '%s'" when the document
    // declares no such property or the object holds no value of it, and
    // when the value is of another kind than asked for.
    int32_t GetIntProperty(const char* name) const;
    float GetFloatProperty(const char* name) const;
    CString GetStringProperty(const char* name) const;
    bool GetBoolProperty(const char* name) const;

    PlaceSDK::CPlaceObject* GetDocObject() const { return m_object; }
    CPlaceFile* GetFile() const { return m_file; }
    // The engine object of a document object (null for none).
    static CPlaceObject* Of(const PlaceSDK::CPlaceObject* object)
    {
        return object ? static_cast<CPlaceObject*>(object->userData) : nullptr;
    }

protected:
    CPlaceFile* m_file;
    PlaceSDK::CPlaceObject* m_object;
};

class CPlaceSpriteObject : public CPlaceObject
{
public:
    using CPlaceObject::CPlaceObject;
    ~CPlaceSpriteObject() override;

    void DrawToBatch(CSpriteBatch& batch, float x, float y, bool force, float alpha) override;
    void Draw(float x, float y, bool force, float alpha) override;

    // The private instance (null until the file's sprites are bound).
    CAnimSprite* GetAnimSprite() const { return m_animSprite; }
    void SetAnimSprite(CAnimSprite* sprite);
    void SetFrame(int frame);
    void SetFrameWrapped(int frame);
    // The rotation in radians that drawing uses.
    void SetAngle(float radians) { m_object->SetAngle(radians); }
    PlaceSDK::CPlaceSpriteObject* GetDocSprite() const { return static_cast<PlaceSDK::CPlaceSpriteObject*>(m_object); }

    // The sprite flags of a blend mode (0 to 4; others none).
    static int BlendFlags(int32_t blendMode);

private:
    CAnimSprite* m_animSprite = nullptr; // owned
};

class CPlaceSplineObject : public CPlaceObject
{
public:
    using CPlaceObject::CPlaceObject;
};

class CPlaceGroupObject : public CPlaceObject
{
public:
    using CPlaceObject::CPlaceObject;
};

class CPlacePointObject : public CPlaceObject
{
public:
    using CPlaceObject::CPlaceObject;
};

class CPlaceCameraObject : public CPlaceObject
{
public:
    using CPlaceObject::CPlaceObject;
};

class CPlaceLumoObject : public CPlaceObject
{
public:
    using CPlaceObject::CPlaceObject;
    // The effect when it passes the visibility test (see the file's draw).
    void DrawEffect(float x, float y);
    // The running effect of the document's emitter reference, or null.
    IPlaceEffect* GetParticleEmitter() const;
};

class CPlaceMeshObject : public CPlaceObject
{
public:
    using CPlaceObject::CPlaceObject;
    ~CPlaceMeshObject() override;
    void Draw(float x, float y, bool force, float alpha) override;

private:
    // The engine texture of a sprite-frame piece of the library's files.
    CTexture* FindTexture(const CSprFrame* piece);

    const CSprFrame* m_texturePiece = nullptr;
    CTexture* m_texture = nullptr;
    ref_ptr<CVertexBuffer> m_vertices;
    int m_vertexCount = 0;
    ref_ptr<CIndexBuffer> m_indices;
    int m_indexCount = 0;
};

// The document's sprite object: frame questions go to the engine object's
// instance when there is one.
class CPlaceSDKSpriteObject : public PlaceSDK::CPlaceSpriteObject
{
public:
    using PlaceSDK::CPlaceSpriteObject::CPlaceSpriteObject;
    int32_t GetFrame() const override;
    void SetFrame(int32_t frame) override;
};

class CPlaceLayer
{
public:
    CPlaceLayer(CPlaceFile* file, PlaceSDK::CPlaceLayer* layer) : m_file(file), m_layer(layer) {}
    virtual PlaceSDK::CCustomPropertyValues& GetCustomValues() { return m_layer->m_values; }
    virtual Geometry::CVector2 GetOffset() const { return Geometry::CVector2(0.0f, 0.0f); }
    virtual Geometry::CVector2 GetScale() const { return Geometry::CVector2(1.0f, 1.0f); }
    virtual ~CPlaceLayer() = default;

    const CString& GetName() const { return m_layer->m_name; }
    int GetObjectCount() const { return int(m_layer->m_objects.size()); }
    // No range check: callers stay below the count.
    CPlaceObject* GetObjectAt(int index) const { return CPlaceObject::Of(m_layer->m_objects[size_t(index)]); }
    // The first top-level object whose name equals the text ignoring case
    // (an object without a name matches only a null text).
    CPlaceObject* FindObject(const char* name) const;
    // Throws CException "Can't find object '%s' in place layer '%s'".
    CPlaceObject* GetObject(const char* name) const;

    // Every object in order through one sorting batch (groups with their
    // children, effects between flushes), at the offset (x, y).
    void Draw(float x, float y, float alpha = 1.0f);

    PlaceSDK::CPlaceLayer* GetDocLayer() const { return m_layer; }
    CPlaceFile* GetFile() const { return m_file; }
    static CPlaceLayer* Of(const PlaceSDK::CPlaceLayer* layer)
    {
        return layer ? static_cast<CPlaceLayer*>(layer->userData) : nullptr;
    }

private:
    void DrawObject(CSpriteBatch& batch, PlaceSDK::CPlaceObject* object, float x, float y, float alpha);

    CPlaceFile* m_file;
    PlaceSDK::CPlaceLayer* m_layer;
};

} // namespace PlaceFile
} // namespace Engine::Graphics
