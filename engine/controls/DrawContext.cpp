/*
 * Keeps one current origin, clip rectangle and clip flag, and copies them to the sprite batch and
 * the line context whenever the clip stack is pushed or popped. The draw functions at the end take
 * a record from the context, fill it and finish it, so the context's virtual pair decides whether
 * a sprite goes to the batch or into a recorded list. Each sprite is placed by the state last
 * applied, so a control's push has to come before its drawing and the matching pop after it.
 */
#include "engine/controls/DrawContext.h"

#include "engine/controls/PlaceObjectSeam.h"
#include "engine/graphics/Graphics.h"

namespace Engine::Controls {

// The text renderer is given the address of the batch, so m_batch has to stay declared before
// m_text: members are built in declaration order and destroyed in reverse.
CDrawContext::CDrawContext(Graphics::CGraphics* graphics) : m_graphics(graphics), m_batch(true), m_text(&m_batch)
{
    m_lines.graphics = graphics;
}

CDrawContext::~CDrawContext() = default;

// A context may be built without graphics, as the recording one is by default; the switch and
// blend calls then do nothing.
void CDrawContext::EnableFeature(int feature)
{
    if (m_graphics)
        m_graphics->Enable(feature);
}

void CDrawContext::DisableFeature(int feature)
{
    if (m_graphics)
        m_graphics->Disable(feature);
}

void CDrawContext::SetBlendFunc(int source, int destination)
{
    if (m_graphics)
        m_graphics->SetBlendFunc(source, destination);
}

// The rectangle is given relative to the new origin, the current clip relative to the old one.
// With clip (0,0)-(100,100), offset (30,20) and rectangle (0,0)-(90,50), the rectangle moves to
// (30,20)-(120,70), the overlap is (30,20)-(100,70), and shifting it back gives (0,0)-(70,50).
void CDrawContext::PushClipRect(const CPoint& offset, const CRect& rect)
{
    SClipEntry entry;
    // Saved before anything changes, because an overlap cannot be undone by arithmetic: the pop
    // puts these values back as they were.
    entry.previousOrigin = m_origin;
    entry.previousClip = m_clipRect;
    entry.previousEnabled = m_clipEnabled;
    if (m_clipEnabled) {
        m_origin += offset;
        CRect moved = rect;
        moved.Offset(offset);
        CRect clip = CRect::Intersect(moved, m_clipRect);
        clip.Offset(CPoint() - offset);
        m_clipRect = clip;
    } else {
        m_origin = offset;
    }
    m_clipEnabled = true;
    entry.origin = m_origin;
    entry.clip = m_clipRect;
    m_clipStack.push_back(entry);
    ApplyClipToSprites();
    ApplyClipToLines();
}

bool CDrawContext::PopClipRect()
{
    if (m_clipStack.empty())
        return false;
    // A reference into the stack, so the three values must be copied out before pop_back destroys
    // the entry.
    const SClipEntry& entry = m_clipStack.back();
    m_origin = entry.previousOrigin;
    m_clipRect = entry.previousClip;
    m_clipEnabled = entry.previousEnabled;
    m_clipStack.pop_back();
    ApplyClipToSprites();
    ApplyClipToLines();
    return true;
}

// SetOrigin, SetClipRect and SetClipEnabled change only the context's own fields; sprites follow
// them once this has run. The copies kept beside the batch's settings are what a recording context
// reads back.
void CDrawContext::ApplyClipToSprites()
{
    m_spriteOffsetX = float(m_origin.x);
    m_spriteOffsetY = float(m_origin.y);
    m_batch.SetOffset(m_spriteOffsetX, m_spriteOffsetY);
    m_spriteClipEnabled = m_clipEnabled;
    m_batch.SetClipEnabled(m_clipEnabled);
    // With clipping off the old rectangle stays in place, so its numbers mean something only while
    // the flag is set.
    if (m_clipEnabled) {
        m_spriteClip[0] = float(m_clipRect.left);
        m_spriteClip[1] = float(m_clipRect.top);
        m_spriteClip[2] = float(m_clipRect.GetWidth());
        m_spriteClip[3] = float(m_clipRect.GetHeight());
        m_batch.SetClipRect(m_spriteClip[0], m_spriteClip[1], m_spriteClip[2], m_spriteClip[3]);
    }
}

void CDrawContext::ApplyClipToLines()
{
    m_lines.offsetX = float(m_origin.x);
    m_lines.offsetY = float(m_origin.y);
    m_lines.offsetZ = 0;
    m_lines.clipEnabled = m_clipEnabled;
    if (m_clipEnabled) {
        m_lines.clipX = float(m_clipRect.left);
        m_lines.clipY = float(m_clipRect.top);
        m_lines.clipWidth = float(m_clipRect.GetWidth());
        m_lines.clipHeight = float(m_clipRect.GetHeight());
    }
}

// --- recording ------------------------------------------------------------------------

Graphics::CSpriteDrawState& CRecordingDrawContext::AllocSpriteRecord()
{
    // The same scratch record is handed out each time, reset to defaults, so one sprite must be
    // finished before the next is started.
    m_scratch = Graphics::CSpriteDrawState();
    return m_scratch;
}

void CRecordingDrawContext::FinishSpriteRecord()
{
    SRecordedSprite r;
    r.sprite = m_scratch.sprite;
    r.x = m_scratch.x, r.y = m_scratch.y;
    r.scaleX = m_scratch.scaleX, r.scaleY = m_scratch.scaleY;
    for (int i = 0; i < 4; ++i)
        r.colors[i] = m_scratch.colors[i];
    r.flags = m_scratch.flags;
    r.sourceX = m_scratch.sourceX, r.sourceY = m_scratch.sourceY;
    r.sourceWidth = m_scratch.sourceWidth, r.sourceHeight = m_scratch.sourceHeight;
    // Taken at the moment of queuing, so later pushes and pops leave the recorded sprite's offset
    // and clip alone.
    r.offsetX = GetSpriteOffsetX(), r.offsetY = GetSpriteOffsetY();
    r.clipEnabled = IsSpriteClipEnabled();
    for (int i = 0; i < 4; ++i)
        r.clip[i] = GetSpriteClip()[i];
    sprites.push_back(r);
    m_scratch = Graphics::CSpriteDrawState();
}

// --- draw calls --------------------------------------------------------------------------

namespace {

// Leaves the record open: the caller sets what it wants to override and must then call
// FinishSpriteRecord. The position is written after Assign so that the arguments win over the
// sprite's own draw state.
Graphics::CSpriteDrawState& Start(CDrawContext& context, const CAnimSprite& sprite, float x, float y)
{
    Graphics::CSpriteDrawState& r = context.AllocSpriteRecord();
    r.Assign(sprite.drawState);
    r.x = x;
    r.y = y;
    return r;
}

} // namespace

// The flags replace those taken from the sprite's draw state and are not combined with them; the
// variants without a flags parameter leave them as Assign set them.
void DrawSprite(CDrawContext& context, const CAnimSprite& sprite, float x, float y, int flags)
{
    Start(context, sprite, x, y).flags = flags;
    context.FinishSpriteRecord();
}

void DrawSpriteScaled(CDrawContext& context, const CAnimSprite& sprite, float x, float y, float scaleX, float scaleY,
                      int flags)
{
    Graphics::CSpriteDrawState& r = Start(context, sprite, x, y);
    r.scaleX = scaleX, r.scaleY = scaleY;
    r.flags = flags;
    context.FinishSpriteRecord();
}

void DrawSpriteScaledTinted(CDrawContext& context, const CAnimSprite& sprite, float x, float y, float scaleX,
                            float scaleY, uint32_t color)
{
    Graphics::CSpriteDrawState& r = Start(context, sprite, x, y);
    r.scaleX = scaleX, r.scaleY = scaleY;
    r.SetColor(color);
    context.FinishSpriteRecord();
}

void DrawSpriteAt(CDrawContext& context, const CAnimSprite& sprite, const Geometry::CPoint& point)
{
    Start(context, sprite, float(point.x), float(point.y));
    context.FinishSpriteRecord();
}

void DrawSpriteTinted(CDrawContext& context, const CAnimSprite& sprite, const Geometry::CPoint& point, uint32_t color)
{
    Start(context, sprite, float(point.x), float(point.y)).SetColor(color);
    context.FinishSpriteRecord();
}

void DrawSpriteSection(CDrawContext& context, const CAnimSprite& sprite, int width, int height, int flags)
{
    DrawSpriteSection(context, sprite, 0, 0, width, height, flags);
}

void DrawSpriteSection(CDrawContext& context, const CAnimSprite& sprite, float x, float y, int width, int height,
                       int flags)
{
    Graphics::CSpriteDrawState& r = Start(context, sprite, x, y);
    r.sourceX = r.sourceY = 0;
    r.sourceWidth = float(width), r.sourceHeight = float(height);
    r.flags = flags;
    context.FinishSpriteRecord();
}

void DrawPlaceObjectAt(Graphics::PlaceFile::CPlaceObject* place, CDrawContext& context, float x, float y, bool force,
                       float alpha)
{
    if (!place)
        return;
    // Drawing is shifted by the object's own corner: for a rectangle whose left is 40 and an x of
    // 100, 60 is passed on, and 60 + 40 lands on 100.
    const Geometry::CRect rect = Detail::GetPlacePixelRect(*place);
    Detail::DrawPlaceObject(*place, context, x - float(rect.left), y - float(rect.top), force, alpha);
}

} // namespace Engine::Controls
