/*
 * Draws one sprite instance from a stored draw state. Each Draw overload either forwards to
 * another or copies the state with At, overwrites the fields its arguments name and hands the copy
 * to DrawRecord. That picks the simple path or the transforming one. Fields an overload does not
 * name keep the instance's values, and drawing never changes the stored state. An instance may
 * have no sprite record; it then counts as one frame and takes its size from the texture.
 */
#include "engine/graphics/AnimSprite.h"

#include "engine/graphics/SpriteQueue.h"
#include "engine/graphics/SpriteRecord.h"

#include <algorithm>

namespace Engine::Graphics {

// --- draw state ---------------------------------------------------------------------

void CSpriteDrawState::Reset()
{
    // Position, sprite and texture are not assigned here, so a reset changes how something is
    // drawn but not what or where.
    frame = 0;
    // No piece chosen. ResolveTexture raises this to 0 and so takes the first piece.
    piece = -1;
    sourceX = sourceY = 0;
    sourceWidth = sourceHeight = -1;
    angle = 0;
    scaleX = scaleY = 1;
    pivotX = pivotY = 0;
    offsetX = offsetY = 0;
    clipEnabled = false;
    wholeFrame = true;
    clipX = clipY = 0;
    clipWidth = clipHeight = -1;
    flags = 0;
    centered = false;
    SetColor(kSpriteWhite);
}

// Looks up the texture of the current frame and piece. Without a sprite record the texture already
// set is kept, since it is then the only source of the picture.
void CSpriteDrawState::ResolveTexture()
{
    if (!sprite || !sprite->HasSpriteRecord())
        return;
    SSpritePiece p;
    // p.texture is read only after GetPiece has succeeded. If either test fails, the texture is
    // cleared so that the one of an earlier frame is not drawn in its place.
    if (!sprite->GetSpriteRecord()->GetPiece(GetFrameIndex(), std::max(piece, 0), p) || p.texture < 0) {
        texture = nullptr;
        return;
    }
    texture = sprite->GetSpriteFile()->GetSpriteTexture(p.texture);
}

// --- instance -------------------------------------------------------------------------

CAnimSprite::CAnimSprite()
{
    // The state points back to its owner, because ResolveTexture reaches the record and the file
    // through it.
    drawState.sprite = this;
    ResetDrawState();
}

CAnimSprite::CAnimSprite(ISpriteFile* file, ISpriteRecord* sprite) : m_sprFile(file), m_sprite(sprite)
{
    drawState.sprite = this;
    ResetDrawState();
}

// Signs off from both the record and the file, so that neither keeps a pointer to a destroyed
// instance.
CAnimSprite::~CAnimSprite()
{
    if (m_sprite)
        m_sprite->ClearSharedInstance(this);
    if (m_sprFile)
        m_sprFile->RemoveAnimSprite(this);
    drawState.texture = nullptr;
}

// Built on the first call and shared by all callers, hence const. It has neither file nor record.
const CAnimSprite& CAnimSprite::GetEmpty()
{
    static const CAnimSprite empty;
    return empty;
}

ref_ptr<ISpriteFile> CAnimSprite::GetSprFile() const
{
    return ref_ptr<ISpriteFile>(m_sprFile);
}

// Afterwards the instance acts as one without a record, and the destructor makes no calls to the
// record or the file.
void CAnimSprite::Detach()
{
    m_sprFile = nullptr;
    m_sprite = nullptr;
}

const char* CAnimSprite::GetName() const
{
    return m_sprite ? m_sprite->GetName() : "";
}

int CAnimSprite::GetFrameCount() const
{
    return m_sprite ? m_sprite->GetFrameCount() : 1;
}

int CAnimSprite::GetPieceCount() const
{
    return m_sprite ? m_sprite->GetPieceCount(drawState.GetFrameIndex()) : 1;
}

// A negative frame means the current one. Without a record the texture's size is given whatever
// the frame, or 0 by 0 if there is no texture, and an index past the last frame gives 0 by 0 as
// well. Both outputs are set on every path, so callers may pass uninitialised variables.
void CAnimSprite::GetFrameSizeOf(int frame, int& width, int& height) const
{
    if (!m_sprite) {
        const CTexture* texture = drawState.texture.Get();
        width = texture ? texture->GetWidth() : 0;
        height = texture ? texture->GetHeight() : 0;
        return;
    }
    const int index = frame < 0 ? drawState.GetFrameIndex() : frame;
    if (index >= m_sprite->GetFrameCount()) {
        width = height = 0;
        return;
    }
    width = m_sprite->GetFrameWidth(index);
    height = m_sprite->GetFrameHeight(index);
}

int CAnimSprite::GetFrameWidth(int frame) const
{
    int width, height;
    GetFrameSizeOf(frame, width, height);
    return width;
}

int CAnimSprite::GetFrameHeight(int frame) const
{
    int width, height;
    GetFrameSizeOf(frame, width, height);
    return height;
}

Geometry::CPoint CAnimSprite::GetFrameSize(int frame) const
{
    int width, height;
    GetFrameSizeOf(frame, width, height);
    return Geometry::CPoint(width, height);
}

// With 4 frames, 9 becomes 3 and -2 becomes 0.
void CAnimSprite::SetFrameClamped(int frame)
{
    const int count = GetFrameCount();
    drawState.frame = frame >= count ? count - 1 : frame < 0 ? 0 : frame;
    // A record with no frames makes count - 1 negative, which is raised to 0 here.
    if (drawState.frame < 0)
        drawState.frame = 0;
}

void CAnimSprite::SetFrameWrapped(int frame)
{
    const int count = GetFrameCount();
    if (count <= 0) {
        drawState.frame = 0; // nothing to wrap around
        return;
    }
    // Negative frames count back from the end: with 4 frames, -1 gives 3 - (4 % 4) = 3 and -4
    // gives 3 - (7 % 4) = 0. The 64-bit step is needed because the smallest int has no positive
    // counterpart in an int.
    drawState.frame = frame >= 0 ? frame % count : count - 1 - ((-(int64_t(frame)) + count - 1) % count);
}

// A negative current frame is left alone unless force is set. Without a record the call does
// nothing.
void CAnimSprite::SetFrameByTime(float time, bool force)
{
    if (m_sprite && (force || drawState.frame >= 0))
        drawState.frame = m_sprite->GetFrameAtTime(time);
}

// --- drawing ------------------------------------------------------------------------------

bool CAnimSprite::NeedsTransform(const CSpriteDrawState& record) const
{
    // Must come first, because the piece count below is read through m_sprite.
    if (!HasSpriteRecord())
        return false;
    // A frame made of several pieces takes the transforming path even with no flag set. Angle and
    // scale are not looked at here.
    return (record.flags & SPRITE_TRANSFORM_MASK) || m_sprite->GetPieceCount(record.GetFrameIndex()) > 1;
}

void CAnimSprite::DrawRecord(const CSpriteDrawState& record) const
{
    if (NeedsTransform(record))
        DrawTransformed(*this, record, nullptr);
    else
        DrawSimple(record);
}

// Returns a copy, so the overloads can change it freely while the stored state stays as it was.
CSpriteDrawState CAnimSprite::At(float x, float y) const
{
    CSpriteDrawState r(drawState);
    r.x = x;
    r.y = y;
    return r;
}

namespace {
void SetScale(CSpriteDrawState& r, float scaleX, float scaleY)
{
    r.scaleX = scaleX;
    r.scaleY = scaleY;
}
void SetSource(CSpriteDrawState& r, float x, float y, float width, float height)
{
    r.sourceX = x, r.sourceY = y, r.sourceWidth = width, r.sourceHeight = height;
}
} // namespace

void CAnimSprite::Draw(float x, float y) const
{
    DrawRecord(At(x, y));
}

// The flags replace those of the state and are not combined with them. With float positions the
// type of the third argument decides between flags and colour: 0x00FFFFFF is an int and lands
// here, while 0xFFFFFFFF is unsigned and is taken as a colour.
void CAnimSprite::Draw(float x, float y, int flags) const
{
    CSpriteDrawState r = At(x, y);
    r.flags = flags;
    DrawRecord(r);
}

void CAnimSprite::Draw(float x, float y, uint32_t color) const
{
    CSpriteDrawState r = At(x, y);
    r.SetColor(color);
    DrawRecord(r);
}

void CAnimSprite::Draw(float x, float y, uint32_t color, int flags) const
{
    CSpriteDrawState r = At(x, y);
    r.SetColor(color);
    r.flags = flags;
    DrawRecord(r);
}

void CAnimSprite::Draw(float x, float y, int sourceX, int sourceY, int sourceWidth, int sourceHeight) const
{
    CSpriteDrawState r = At(x, y);
    SetSource(r, float(sourceX), float(sourceY), float(sourceWidth), float(sourceHeight));
    DrawRecord(r);
}

// The tag argument keeps centred draws apart from the plain overloads with the same numbers.
void CAnimSprite::Draw(SCentered, float x, float y) const
{
    CSpriteDrawState r = At(x, y);
    r.centered = true;
    DrawRecord(r);
}

void CAnimSprite::Draw(float x, float y, uint32_t color, float scaleX, float scaleY, int flags) const
{
    CSpriteDrawState r = At(x, y);
    r.SetColor(color);
    SetScale(r, scaleX, scaleY);
    r.flags = flags;
    DrawRecord(r);
}

// Fills the record exactly as the Draw overload with the same leading arguments does. The two have
// to stay in step, or the answer would describe a different picture from the one drawn.
bool CAnimSprite::CoversOpaque(float x, float y, uint32_t color, float scaleX, float scaleY, int flags, float left,
                               float top, float right, float bottom) const
{
    CSpriteDrawState r = At(x, y);
    r.SetColor(color);
    SetScale(r, scaleX, scaleY);
    r.flags = flags;
    // The qualified name is needed because the member function hides the free one.
    return Engine::Graphics::CoversOpaque(r, left, top, right, bottom);
}

void CAnimSprite::Draw(SCentered, float x, float y, float scaleX, float scaleY, int flags) const
{
    CSpriteDrawState r = At(x, y);
    SetScale(r, scaleX, scaleY);
    r.flags = flags;
    r.centered = true;
    DrawRecord(r);
}

void CAnimSprite::Draw(SCentered, float x, float y, uint32_t color, float scaleX, float scaleY, int flags) const
{
    CSpriteDrawState r = At(x, y);
    r.SetColor(color);
    SetScale(r, scaleX, scaleY);
    r.flags = flags;
    r.centered = true;
    DrawRecord(r);
}

// Takes no flags, so those of the state stay in force.
void CAnimSprite::Draw(float x, float y, uint32_t color, int scaleX, int scaleY) const
{
    CSpriteDrawState r = At(x, y);
    r.SetColor(color);
    SetScale(r, float(scaleX), float(scaleY));
    DrawRecord(r);
}

// The third float is an angle, not a colour. Like the other overloads with an angle, this one
// centres the sprite.
void CAnimSprite::Draw(float x, float y, float angle, int sourceX, int sourceY, int sourceWidth, int sourceHeight) const
{
    CSpriteDrawState r = At(x, y);
    r.angle = angle;
    SetSource(r, float(sourceX), float(sourceY), float(sourceWidth), float(sourceHeight));
    r.centered = true;
    DrawRecord(r);
}

void CAnimSprite::Draw(float x, float y, float angle, float scaleX, float scaleY, int flags) const
{
    CSpriteDrawState r = At(x, y);
    r.angle = angle;
    SetScale(r, scaleX, scaleY);
    r.flags = flags;
    r.centered = true;
    DrawRecord(r);
}

void CAnimSprite::Draw(const Geometry::CVector2& p) const
{
    Draw(p.x, p.y);
}

void CAnimSprite::Draw(const Geometry::CVector2& p, uint32_t color) const
{
    Draw(p.x, p.y, color);
}

void CAnimSprite::Draw(SCentered, const Geometry::CVector2& p, uint32_t color, float scaleX, float scaleY,
                       int flags) const
{
    Draw(kCentered, p.x, p.y, color, scaleX, scaleY, flags);
}

// Angle, colour and scale together. The pivot stays that of the state.
void CAnimSprite::Draw(const Geometry::CVector2& p, uint32_t color, float angle, float scaleX, float scaleY,
                       int flags) const
{
    CSpriteDrawState r = At(p.x, p.y);
    r.SetColor(color);
    r.angle = angle;
    SetScale(r, scaleX, scaleY);
    r.flags = flags;
    r.centered = true;
    DrawRecord(r);
}

// Here the pivot is given and the scale stays that of the state.
void CAnimSprite::Draw(const Geometry::CVector2& p, uint32_t color, float angle, const Geometry::CVector2& pivot,
                       int flags) const
{
    CSpriteDrawState r = At(p.x, p.y);
    r.SetColor(color);
    r.angle = angle;
    r.pivotX = pivot.x, r.pivotY = pivot.y;
    r.flags = flags;
    r.centered = true;
    DrawRecord(r);
}

void CAnimSprite::Draw(int x, int y) const
{
    // The casts choose the float overload. With plain ints this call would resolve to itself and
    // never end.
    Draw(float(x), float(y));
}

void CAnimSprite::Draw(int x, int y, uint32_t color) const
{
    Draw(float(x), float(y), color);
}

// Only the origin of the source rectangle is whole; its size may have fractions, so this cannot
// forward to the overload with four ints.
void CAnimSprite::Draw(int x, int y, int sourceX, int sourceY, float sourceWidth, float sourceHeight) const
{
    CSpriteDrawState r = At(float(x), float(y));
    SetSource(r, float(sourceX), float(sourceY), sourceWidth, sourceHeight);
    DrawRecord(r);
}

void CAnimSprite::Draw(SCentered, int x, int y, uint32_t color, float scaleX, float scaleY, int flags) const
{
    Draw(kCentered, float(x), float(y), color, scaleX, scaleY, flags);
}

void CAnimSprite::Draw(int x, int y, uint32_t color, int scaleX, int scaleY) const
{
    // The scale stays int, which selects the overload without flags.
    Draw(float(x), float(y), color, scaleX, scaleY);
}

void CAnimSprite::Draw(int x, int y, float angle, int flags) const
{
    CSpriteDrawState r = At(float(x), float(y));
    r.angle = angle;
    r.flags = flags;
    r.centered = true;
    DrawRecord(r);
}

void CAnimSprite::Draw(const Geometry::CPoint& p) const
{
    Draw(float(p.x), float(p.y));
}

void CAnimSprite::Draw(const Geometry::CPoint& p, uint32_t color) const
{
    Draw(float(p.x), float(p.y), color);
}

void CAnimSprite::Draw(SCentered, const Geometry::CPoint& p) const
{
    Draw(kCentered, float(p.x), float(p.y));
}

void CAnimSprite::Draw(const Geometry::CPoint& p, uint32_t color, float scaleX, float scaleY, int flags) const
{
    Draw(float(p.x), float(p.y), color, scaleX, scaleY, flags);
}

// Leaves colour and scale to the state.
void CAnimSprite::Draw(const Geometry::CPoint& p, float angle, const Geometry::CVector2& pivot, int flags) const
{
    CSpriteDrawState r = At(float(p.x), float(p.y));
    r.angle = angle;
    r.pivotX = pivot.x, r.pivotY = pivot.y;
    r.flags = flags;
    r.centered = true;
    DrawRecord(r);
}

// The fullest form for integer points: angle, scale, pivot and flags are given, and only the
// colour, source and clip settings come from the state.
void CAnimSprite::Draw(const Geometry::CPoint& p, float angle, float scaleX, float scaleY,
                       const Geometry::CVector2& pivot, int flags) const
{
    CSpriteDrawState r = At(float(p.x), float(p.y));
    r.angle = angle;
    SetScale(r, scaleX, scaleY);
    r.pivotX = pivot.x, r.pivotY = pivot.y;
    r.flags = flags;
    r.centered = true;
    DrawRecord(r);
}

} // namespace Engine::Graphics
