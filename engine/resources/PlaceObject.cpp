/*
 * Ties the items of a scene document to engine objects and draws them. Constructing an engine
 * object stores its address in the document item's userData, and CPlaceObject::Of follows that
 * link back, so a layer can walk the document's own lists and still reach the drawing code. A
 * layer's Draw opens one sprite batch and passes it down through DrawObject: groups recurse,
 * sprites queue into the batch, and effects flush it and then render by themselves. Meshes bypass
 * the batch and fill buffers of their own. The property getters read the item's value store and
 * throw when a value is missing or of another type.
 */
#include "engine/resources/PlaceObject.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/FillCounter.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/SprFile.h"
#include "engine/resources/SprSDKSpriteLib.h"
#include "sdk/anim/SprFrame.h"

#include <cstring>

namespace Engine::Graphics::PlaceFile {

namespace {

// Names compare ignoring letter case; an item without a name matches only a
// null text.
bool NameMatches(const CString& itemName, const char* name)
{
    return itemName.CompareNoCase(name) == 0;
}

} // namespace

// --- objects ----------------------------------------------------------------------------------

CPlaceObject::CPlaceObject(CPlaceFile* file, PlaceSDK::CPlaceObject* object) : m_file(file), m_object(object)
{
    // Of() reads this link, so the document object must exist before its counterpart and must not
    // be null.
    m_object->userData = this;
}

CPlaceObject::~CPlaceObject()
{
    // The link is cleared only while it still points here; if a newer counterpart has taken over
    // the document object, its link survives this destructor.
    if (m_object && m_object->userData == this)
        m_object->userData = nullptr;
}

CPlaceSpriteObject* CPlaceObject::AsSpriteObject()
{
    // The cast is unchecked and trusts the document kind: an item of the sprite kind must have
    // been given a CPlaceSpriteObject as its counterpart.
    return m_object->GetKind() == PlaceSDK::kKindSprite ? static_cast<CPlaceSpriteObject*>(this) : nullptr;
}

CPlaceSpriteObject* CPlaceObject::GetSpriteObject()
{
    CPlaceSpriteObject* sprite = AsSpriteObject();
    if (!sprite)
        throw CException(FormatString("Incompatible region type in '%s', SpriteObject requested", GetName().c_str()));
    return sprite;
}

bool CPlaceObject::HasProperty(const char* name) const
{
    // Looks only at the values this object holds, not at the document's declarations. A null name
    // is looked up as the empty name.
    return m_object->m_values.Find(CString(name ? name : "")) != nullptr;
}

namespace {

[[noreturn]] void ThrowNoSetting(const CString& name)
{
    throw CException(FormatString("Can't find setting named '%s'", name.c_str()));
}

template <class T> const T& ValueOf(const PlaceSDK::CPlaceObject& object, const CString& name)
{
    // The store's own lookup, with its message for a missing value.
    Engine::IApplicationSettingValue* value =
        const_cast<PlaceSDK::CPlaceObject&>(object).m_values.GetSettings().GetSetting(name);
    // The cast demands the exact stored type and converts nothing: asking for a float where an
    // int32_t is stored throws, as does a null value.
    auto* typed = dynamic_cast<PlaceSDK::CPlaceCustomPropertyValue<T>*>(value);
    if (!typed)
        throw CException(FormatString("Setting named '%s' is of another kind", name.c_str()));
    return typed->Get();
}

} // namespace

int32_t CPlaceObject::GetIntProperty(const char* text) const
{
    const CString name(text ? text : "");
    const PlaceSDK::CCustomDocProperty* descriptions = m_object->m_pDescriptions;
    const PlaceSDK::SCustomPropertyDeclaration* declaration =
        descriptions ? descriptions->FindDeclaration(name) : nullptr;
    // The declaration is needed first because its type decides which C++ type the value is stored
    // as.
    if (!declaration)
        ThrowNoSetting(name);
    // Enum and flags values are stored in wrapper types, so reading them as int32_t would fail the
    // cast in ValueOf. A declaration without a type gives -1 and is read as a plain integer.
    const int32_t kind = declaration->type ? declaration->type->GetKind() : -1;
    if (kind == PlaceSDK::kPropertyEnum)
        return ValueOf<PlaceSDK::CPlaceEnum>(*m_object, name).value;
    if (kind == PlaceSDK::kPropertyFlags)
        return ValueOf<PlaceSDK::CPlaceFlags>(*m_object, name).value;
    return ValueOf<int32_t>(*m_object, name);
}

float CPlaceObject::GetFloatProperty(const char* name) const
{
    // Unlike GetIntProperty, this getter and the string and bool ones consult no declaration: each
    // has a single possible stored type, so the value lookup alone decides.
    return ValueOf<float>(*m_object, CString(name ? name : ""));
}

CString CPlaceObject::GetStringProperty(const char* name) const
{
    return ValueOf<CString>(*m_object, CString(name ? name : ""));
}

bool CPlaceObject::GetBoolProperty(const char* name) const
{
    return ValueOf<bool>(*m_object, CString(name ? name : ""));
}

// --- sprite objects -------------------------------------------------------------------------------

CPlaceSpriteObject::~CPlaceSpriteObject()
{
    delete m_animSprite;
}

void CPlaceSpriteObject::SetAnimSprite(CAnimSprite* sprite)
{
    // Takes ownership of the new instance. Setting the current one again must return here, or the
    // delete below would destroy the sprite that is then kept. Null drops the instance.
    if (sprite == m_animSprite)
        return;
    delete m_animSprite;
    m_animSprite = sprite;
}

void CPlaceSpriteObject::SetFrame(int frame)
{
    // Without a bound instance the request is dropped; CPlaceSDKSpriteObject::SetFrame stores the
    // frame in the document object instead.
    if (m_animSprite)
        m_animSprite->SetFrame(frame);
}

void CPlaceSpriteObject::SetFrameWrapped(int frame)
{
    if (m_animSprite)
        m_animSprite->SetFrameWrapped(frame);
}

int CPlaceSpriteObject::BlendFlags(int32_t blendMode)
{
    // Each known mode maps to one bit of its own, and the bits do not follow the mode order (mode
    // 1 gives 0x200, mode 2 gives 0x80), so the value cannot be computed by a shift. Meshes use
    // the same mapping.
    switch (blendMode) {
    case 0:
        return 0x40;
    case 1:
        return 0x200;
    case 2:
        return 0x80;
    case 3:
        return 0x100;
    case 4:
        return 0x400;
    default:
        return 0;
    }
}

void CPlaceSpriteObject::DrawToBatch(CSpriteBatch& batch, float x, float y, bool force, float alpha)
{
    // force overrides only the hidden flag; a sprite without an instance has nothing to draw
    // either way.
    if ((!force && IsHidden()) || !m_animSprite)
        return;
    const PlaceSDK::CPlaceSpriteObject& doc = *GetDocSprite();
    const float left = GetLeft(), top = GetTop();
    const float width = GetScaledWidth(), height = GetScaledHeight();
    float angle = doc.GetAngle();
    Geometry::CVector2 position = GetPosition();
    // The rotation point relative to the rectangle's centre, taken before any group turn changes
    // position. With width 20 and anchor 0, position equals left and pivot.x is -10; with anchor
    // 0.5 it is 0.
    const Geometry::CVector2 pivot(position.x - (left + width * 0.5f), position.y - (top + height * 0.5f));
    // Inside a group the sprite turns with the group about the group's
    // position and takes the group's angle.
    if (PlaceSDK::CPlaceGroupObject* group = doc.GetParent(); group && CPlaceObject::Of(group)) {
        const float g = group->GetAngle();
        const Geometry::CVector2 center = group->GetRect()->GetPosition();
        const float dx = position.x - center.x, dy = position.y - center.y;
        const float c = std::cos(g), s = std::sin(g);
        const Geometry::CVector2 turned(center.x + c * dx - s * dy, center.y + s * dx + c * dy);
        // The turn is applied as a shift of the drawing offset. For a group at (0, 0) turned by a
        // quarter and a sprite at (10, 0), turned is (0, 10), so x changes by -10 and y by +10.
        x += turned.x - position.x;
        y += turned.y - position.y;
        position = turned;
        angle = g;
    }

    uint32_t color = doc.m_color.ToPacked();
    const uint32_t a = color >> 24;
    if (alpha != 1.0f || a != 255) {
        // Scales the top byte with rounding and clamps it: a stored 255 at alpha 0.5 gives 128,
        // and 200 at alpha 2 gives 255. A negative or NaN alpha fails both comparisons and gives
        // 0, so the float is converted only when in range.
        const float scaled = alpha * float(a) + 0.5f;
        const uint32_t result = scaled >= 255.0f ? 255u : scaled > 0.0f ? uint32_t(scaled) : 0u;
        color = (color & 0x00FFFFFFu) | result << 24;
    }

    const Geometry::CPoint frame = m_animSprite->GetFrameSize();
    const float frameWidth = float(frame.x), frameHeight = float(frame.y);
    int flags = 0;
    float scaleX, scaleY, sourceWidth, sourceHeight;
    if (doc.m_tileX) {
        flags |= 0x800;
        // Tiling keeps the drawn width and changes how much source is covered: width 200 with
        // factor 2 gives a source of 400 at scale 0.5, again 200 on screen. Factor 0 gives scale 0
        // instead of a division by zero.
        const float tile = doc.m_tileFactor[0];
        scaleX = tile != 0.0f ? 1.0f / tile : 0.0f;
        sourceWidth = width * tile;
    } else {
        // Untiled, the whole frame is stretched over the rectangle: width 200 over a 50 pixel
        // frame gives scale 4.
        scaleX = frameWidth != 0.0f ? width / frameWidth : 0.0f;
        sourceWidth = frameWidth;
    }
    if (doc.m_tileY) {
        flags |= 0x1000;
        const float tile = doc.m_tileFactor[1];
        scaleY = tile != 0.0f ? 1.0f / tile : 0.0f;
        sourceHeight = height * tile;
    } else {
        scaleY = frameHeight != 0.0f ? height / frameHeight : 0.0f;
        sourceHeight = frameHeight;
    }
    // Set only when neither axis tiles; tiling on one axis is enough to leave it out.
    if (!doc.m_tileX && !doc.m_tileY)
        flags |= 0x8;
    if (doc.GetFlag(PlaceSDK::CPlaceObject::kFlagFlipX))
        flags |= 0x1;
    if (doc.GetFlag(PlaceSDK::CPlaceObject::kFlagFlipY))
        flags |= 0x2;
    if (doc.m_clamp)
        flags |= 0x4;
    flags |= BlendFlags(doc.m_blendMode);

    const Geometry::CVector2 centre(left + width * 0.5f + x, top + height * 0.5f + y);
    // The document's offsets are fractions of a frame, turned into pixels here: 0.25 of a 64 pixel
    // frame is 16.
    batch.Draw(*m_animSprite, centre, angle, scaleX, scaleY, pivot, frameWidth * doc.m_offset[0],
               frameHeight * doc.m_offset[1], sourceWidth, sourceHeight, color, flags);
}

void CPlaceSpriteObject::Draw(float x, float y, bool force, float alpha)
{
    CSpriteBatch batch(true);
    DrawToBatch(batch, x, y, force, alpha);
    // DrawToBatch only queues, so the flush is what sends the sprite out before the local batch
    // ends.
    batch.Flush();
}

int32_t CPlaceSDKSpriteObject::GetFrame() const
{
    // With a bound instance the live frame lives in its draw state, and m_frame serves only until
    // then. SetFrame makes the same choice and writes just one of the two, so m_frame goes stale
    // once an instance exists.
    const auto* engine = static_cast<const PlaceFile::CPlaceSpriteObject*>(PlaceFile::CPlaceObject::Of(this));
    if (engine && engine->GetAnimSprite())
        return engine->GetAnimSprite()->drawState.frame;
    return m_frame;
}

void CPlaceSDKSpriteObject::SetFrame(int32_t frame)
{
    auto* engine = static_cast<PlaceFile::CPlaceSpriteObject*>(PlaceFile::CPlaceObject::Of(this));
    if (engine && engine->GetAnimSprite())
        engine->GetAnimSprite()->SetFrame(frame);
    else
        m_frame = frame;
}

// --- effects ---------------------------------------------------------------------------------------

IPlaceEffect* CPlaceLumoObject::GetParticleEmitter() const
{
    auto* reference = static_cast<CLumoEmitter*>(static_cast<PlaceSDK::CPlaceLumoObject*>(m_object)->GetEmitter());
    // The document's emitter reference keeps its hold on the effect; the caller gets a plain
    // pointer and must not release it.
    return reference ? reference->m_particleEmitter.get_raw() : nullptr;
}

void CPlaceLumoObject::DrawEffect(float x, float y)
{
    IPlaceEffect* emitter = GetParticleEmitter();
    if (!emitter)
        return;
    const auto& doc = *static_cast<PlaceSDK::CPlaceLumoObject*>(m_object);
    const Geometry::CVector2 centre = GetCenterF();
    CGraphics* graphics = m_file->GetGraphics();
    // Culling needs the document's flag, a graphics object, and either the visibility test
    // switched on or an identity transform. Otherwise the effect is rendered wherever it is.
    if (doc.IsCulled() && graphics && (graphics->IsVisibilityTestEnabled() || graphics->IsTransformIdentity())) {
        const float r = emitter->GetExtent();
        const float cx = centre.x + x, cy = centre.y + y;
        const Geometry::CFloatRect area = graphics->GetVisibleArea();
        // Tests the square of half-size r around the centre. With r 10 and area.left 0, a centre
        // at -11 is skipped, while one at -10 just touches the edge and is drawn.
        if (cx + r < area.left || cy + r < area.top || cx - r > area.right || cy - r > area.bottom)
            return;
    }
    // An effect that is not centred is placed at the bare offset, although the test above used the
    // object's centre in both cases.
    if (doc.IsCentred()) {
        x += centre.x;
        y += centre.y;
    }
    emitter->SetPosition(x, y);
    emitter->Render();
}

// --- meshes ----------------------------------------------------------------------------------------

CPlaceMeshObject::~CPlaceMeshObject() = default;

CTexture* CPlaceMeshObject::FindTexture(const CSprFrame* piece)
{
    // Remembers the last answer by piece address, including a null one, so the nested search below
    // runs only when the piece changes.
    if (piece == m_texturePiece)
        return m_texture;
    m_texturePiece = piece;
    m_texture = nullptr;
    if (!piece || !m_file)
        return nullptr;
    // The piece belongs to the document of one of the library's loaded
    // sprite files, whose texture of the piece's bitmap it is.
    for (const auto& listed : m_file->GetSpriteLib().m_files) {
        const auto& file = static_cast<const SprFile::CSprSDKSpriteFile&>(*listed);
        if (!file.m_sprFile)
            continue;
        for (const auto& animation : file.m_sprFile->GetDocument().m_sprites)
            for (const auto& frame : animation->m_frames)
                for (const CSprFrame& candidate : frame->m_pieces)
                    if (&candidate == piece)
                        return m_texture = file.m_sprFile->GetSpriteTexture(piece->m_bitmap);
    }
    return nullptr;
}

void CPlaceMeshObject::Draw(float x, float y, bool /*force*/, float /*alpha*/)
{
    CGraphics* graphics = m_file->GetGraphics();
    if (!graphics)
        return;
    const auto& mesh = *static_cast<PlaceSDK::CPlaceMeshObject*>(m_object);
    const int vertexCount = int(mesh.m_vertices.size());
    const int indexCount = int(mesh.m_indices.size());
    if (vertexCount == 0 || indexCount < 3)
        return;
    // Checked before any buffer is touched, because the indices are copied to the device buffer as
    // they stand. With 4 vertices, index 3 passes and index 4 stops the draw.
    for (uint16_t index : mesh.m_indices) {
        if (index >= vertexCount) {
            CLog::GetInstance().WriteLine("CPlaceMeshObject::Draw() : mesh '%s' has index %d of %d vertices, not drawn",
                                          GetName().c_str(), int(index), vertexCount);
            return;
        }
    }
    // Buffers are kept between draws and made anew only when the count changes; their contents are
    // rewritten on each draw.
    if (!m_vertices || m_vertexCount != vertexCount) {
        m_vertices = graphics->CreateVertexBuffer(vertexCount, int(sizeof(PlaceSDK::SPlaceMeshVertex)), 0x2B, true);
        m_vertexCount = vertexCount;
    }
    if (!m_indices || m_indexCount != indexCount) {
        m_indices = graphics->CreateIndexBuffer(Index_16, indexCount, 0);
        m_indexCount = indexCount;
    }
    if (!m_vertices || !m_indices)
        return;
    const int bytes = vertexCount * int(sizeof(PlaceSDK::SPlaceMeshVertex));
    if (!m_vertices->Lock(0, bytes, true))
        return;
    const Geometry::CMatrix local = m_object->GetLocalTransform();
    const Geometry::CMatrix world = m_object->GetWorldTransform();
    const float* view = graphics->GetTransform2D();
    auto* out = static_cast<PlaceSDK::SPlaceMeshVertex*>(m_vertices->GetData());
    for (int i = 0; i < vertexCount; ++i) {
        PlaceSDK::SPlaceMeshVertex v = mesh.m_vertices[size_t(i)];
        // Positions are transformed here on the processor: local, then world, then the caller's
        // offset, then the view. The order matters, as the offset must be added before the view
        // scales or turns it.
        Geometry::CVector3 p = world.TransformPoint(local.TransformPoint(Geometry::CVector3(v.x, v.y, v.z)));
        p.x += x;
        p.y += y;
        // The view is two rows of three, with the shift in the third column: rows (1, 0, 5) and
        // (0, 1, 7) take (2, 3) to (7, 10). Depth bypasses it.
        v.x = view[0] * p.x + view[1] * p.y + view[2];
        v.y = view[3] * p.x + view[4] * p.y + view[5];
        v.z = p.z;
        out[i] = v;
    }
    m_vertices->Unlock();
    // The vertex buffer is already unlocked, so returning here leaves neither buffer locked.
    if (!m_indices->Lock())
        return;
    std::memcpy(m_indices->GetData(), mesh.m_indices.data(), size_t(indexCount) * sizeof(uint16_t));
    m_indices->Unlock();

    // A mesh reaches the device directly: dirty-rectangle mode could not
    // redraw it.
    graphics->LeaveDirtyRects();
    CTexture* texture = FindTexture(mesh.m_pTexture);
    graphics->SetTexture(0, texture);
    const int flags = CPlaceSpriteObject::BlendFlags(mesh.m_blendMode) | (mesh.m_clamp ? 0x4 : 0);
    ApplySpriteStates(flags, *graphics);
    // Three indices make a triangle, and the division drops leftovers: 7 indices draw 2 triangles.
    graphics->DrawPrimitives(Primitive_Triangles, m_vertices.get_raw(), 0, indexCount / 3, m_indices.get_raw());
    // Device state is shared with later drawing, so the texture, the addressing changed for a
    // clamped mesh and the blend function are set again after the draw.
    graphics->SetTexture(0, nullptr);
    if (mesh.m_clamp)
        graphics->SetTextureAddress(0, 1, 1);
    graphics->SetBlendFunc(5, 6);
}

// --- layers ----------------------------------------------------------------------------------------

CPlaceObject* CPlaceLayer::FindObject(const char* name) const
{
    for (PlaceSDK::CPlaceObject* object : m_layer->m_objects)
        if (NameMatches(object->m_name, name))
            return CPlaceObject::Of(object);
    return nullptr;
}

CPlaceObject* CPlaceLayer::GetObject(const char* name) const
{
    CPlaceObject* object = FindObject(name);
    if (!object)
        throw CException(
            FormatString("Can't find object '%s' in place layer '%s'", name ? name : "", GetName().c_str()));
    return object;
}

void CPlaceLayer::Draw(float x, float y, float alpha)
{
    const FillCounter::CFillLayerScope fill(GetName().c_str());
    CSpriteBatch batch(true);
    const bool sort = m_layer->m_sort;
    if (!sort) {
        batch.Flush();
        // Without sorting, sprites go out in document order.
        batch.SetSort(false);
    }
    for (PlaceSDK::CPlaceObject* object : m_layer->m_objects)
        DrawObject(batch, object, x, y, alpha);
    // Must come before sorting is switched back on, so that the sprites still queued are sent
    // under the layer's own setting.
    batch.Flush();
    if (!sort)
        batch.SetSort(true);
}

void CPlaceLayer::DrawObject(CSpriteBatch& batch, PlaceSDK::CPlaceObject* object, float x, float y, float alpha)
{
    switch (object->GetKind()) {
    case PlaceSDK::kKindGroup:
        // Children get the same offset as the group: the group's rotation is not passed down,
        // since DrawToBatch reads it from the sprite's parent.
        for (PlaceSDK::CPlaceObject* child : static_cast<PlaceSDK::CPlaceGroupObject*>(object)->GetChildren())
            DrawObject(batch, child, x, y, alpha);
        break;
    case PlaceSDK::kKindLumo:
        // An effect renders immediately, so sprites queued before it must go out first or they
        // would land on top of it. This happens even if the effect is then culled.
        batch.Flush();
        if (auto* effect = static_cast<CPlaceLumoObject*>(CPlaceObject::Of(object)))
            effect->DrawEffect(x, y);
        break;
    case PlaceSDK::kKindSprite:
        if (auto* sprite = static_cast<CPlaceSpriteObject*>(CPlaceObject::Of(object));
            sprite && sprite->GetAnimSprite() && !sprite->IsHidden())
            sprite->DrawToBatch(batch, x, y, false, alpha);
        break;
    default:
        break;
    }
}

} // namespace Engine::Graphics::PlaceFile
