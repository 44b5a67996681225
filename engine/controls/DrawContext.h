// What the controls draw through: the sprite batch, the line part the line
// batcher reads, the text renderer, and the clip stack that moves a
// control's drawing to its own origin and clips it to its rectangle. The
// controls manager owns one.
//
// Every sprite the controls queue goes through AllocSpriteRecord and
// FinishSpriteRecord, so a recording context (below) can keep them instead.
#pragma once

#include "engine/graphics/LineContext.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/reflection/Point.h"
#include "engine/reflection/Rect.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CGraphics;
namespace PlaceFile {
class CPlaceObject;
}
} // namespace Engine::Graphics

namespace Engine::Controls {

class CDrawContext
{
public:
    using CPoint = Geometry::CPoint;
    using CRect = Geometry::CRect;

    explicit CDrawContext(Graphics::CGraphics* graphics);
    virtual ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    Graphics::CGraphics* GetGraphics() const { return m_graphics; }

    // --- sprites ----------------------------------------------------------------
    Graphics::CSpriteBatch& GetSpriteBatch() { return m_batch; }
    virtual Graphics::CSpriteDrawState& AllocSpriteRecord() { return m_batch.AllocRecord(); }
    virtual void FinishSpriteRecord() { m_batch.FinishRecord(); }
    virtual void FlushSprites() { m_batch.Flush(); }
    float GetSpriteOffsetX() const { return m_spriteOffsetX; }
    float GetSpriteOffsetY() const { return m_spriteOffsetY; }
    bool IsSpriteClipEnabled() const { return m_spriteClipEnabled; }
    // x, y, width, height.
    const float* GetSpriteClip() const { return m_spriteClip; }

    // --- lines and text ---------------------------------------------------------
    Graphics::SLineContext& GetLineContext() { return m_lines; }
    Graphics::CTextRenderer* GetTextRenderer() { return &m_text; }

    // --- render switches (3: alpha blending) ------------------------------------
    virtual void EnableFeature(int feature);
    virtual void DisableFeature(int feature);
    virtual void SetBlendFunc(int source, int destination);

    // --- clip stack -------------------------------------------------------------
    // The origin moves by the offset; with clipping on, the clip rectangle
    // becomes its overlap with the rectangle (both relative to the new origin).
    void PushClipRect(const CPoint& offset, const CRect& rect);
    void PushClipRect(int32_t x, int32_t y, const CRect& rect) { PushClipRect(CPoint(x, y), rect); }
    // False, changing nothing, when the stack is empty.
    bool PopClipRect();
    void ClearClipStack() { m_clipStack.clear(); }
    size_t GetClipDepth() const { return m_clipStack.size(); }
    void ApplyClipToSprites();
    void ApplyClipToLines();

    const CPoint& GetOrigin() const { return m_origin; }
    void SetOrigin(const CPoint& origin) { m_origin = origin; }
    const CPoint& GetParentOrigin() const { return m_parentOrigin; }
    void SetParentOrigin(const CPoint& origin) { m_parentOrigin = origin; }
    const CRect& GetClipRect() const { return m_clipRect; }
    void SetClipRect(const CRect& rect) { m_clipRect = rect; }
    bool IsClipEnabled() const { return m_clipEnabled; }
    void SetClipEnabled(bool enabled) { m_clipEnabled = enabled; }
    // Sets origin, clip rectangle and clip flag, and applies them to the
    // sprites and lines.
    void SetState(const CPoint& origin, const CRect& clip, bool clipEnabled)
    {
        m_origin = origin;
        m_clipRect = clip;
        m_clipEnabled = clipEnabled;
        ApplyClipToSprites();
        ApplyClipToLines();
    }

private:
    struct SClipEntry
    {
        CPoint origin;
        CRect clip;
        CPoint previousOrigin;
        CRect previousClip;
        bool previousEnabled = false;
    };

    Graphics::CGraphics* m_graphics;
    Graphics::CSpriteBatch m_batch;
    float m_spriteOffsetX = 0, m_spriteOffsetY = 0;
    float m_spriteClip[4] = {0, 0, -1, -1};
    bool m_spriteClipEnabled = false;
    Graphics::SLineContext m_lines;
    Graphics::CTextRenderer m_text;
    std::vector<SClipEntry> m_clipStack;
    CPoint m_origin;
    CPoint m_parentOrigin;
    CRect m_clipRect;
    bool m_clipEnabled = false;
};

// One sprite as the controls queued it, with the batch offset and clip that
// applied when it was queued.
struct SRecordedSprite
{
    const Graphics::CAnimSprite* sprite = nullptr;
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    uint32_t colors[4] = {};
    int32_t flags = 0;
    float sourceX = 0, sourceY = 0, sourceWidth = -1, sourceHeight = -1;
    float offsetX = 0, offsetY = 0;
    bool clipEnabled = false;
    float clip[4] = {};
};

// A context that keeps the queued sprites and the switch changes instead of
// drawing them: for tests and the probe tool.
class CRecordingDrawContext : public CDrawContext
{
public:
    explicit CRecordingDrawContext(Graphics::CGraphics* graphics = nullptr) : CDrawContext(graphics) {}

    Graphics::CSpriteDrawState& AllocSpriteRecord() override;
    void FinishSpriteRecord() override;
    void FlushSprites() override
    {
        ++flushes;
        GetSpriteBatch().Flush();
    }
    void EnableFeature(int feature) override { switches.push_back(feature); }
    void DisableFeature(int feature) override { switches.push_back(-feature); }
    void SetBlendFunc(int, int) override {}

    std::vector<SRecordedSprite> sprites;
    int flushes = 0;
    std::vector<int> switches; // feature on, or minus feature off

private:
    Graphics::CSpriteDrawState m_scratch;
};

// --- the draw calls of the controls: each queues one sprite through the context ---
using Graphics::CAnimSprite;
void DrawSprite(CDrawContext& context, const CAnimSprite& sprite, float x, float y, int flags);
void DrawSpriteScaled(CDrawContext& context, const CAnimSprite& sprite, float x, float y, float scaleX, float scaleY,
                      int flags);
// An empty sprite fills the rectangle (x, y, width, height) with the colour.
void DrawSpriteScaledTinted(CDrawContext& context, const CAnimSprite& sprite, float x, float y, float scaleX,
                            float scaleY, uint32_t color);
void DrawSpriteAt(CDrawContext& context, const CAnimSprite& sprite, const Geometry::CPoint& point);
void DrawSpriteTinted(CDrawContext& context, const CAnimSprite& sprite, const Geometry::CPoint& point, uint32_t color);
void DrawSpriteSection(CDrawContext& context, const CAnimSprite& sprite, int width, int height, int flags);
// The same section, from the sprite's top-left, drawn at (x, y).
void DrawSpriteSection(CDrawContext& context, const CAnimSprite& sprite, float x, float y, int width, int height,
                       int flags);
// Draws the place object so that its own top-left lands on (x, y).
void DrawPlaceObjectAt(Graphics::PlaceFile::CPlaceObject* place, CDrawContext& context, float x, float y, bool force,
                       float alpha);
inline void DrawPlaceObjectAt(CDrawContext& context, Graphics::PlaceFile::CPlaceObject* place, float x, float y,
                              bool force, float alpha)
{
    DrawPlaceObjectAt(place, context, x, y, force, alpha);
}
inline void FlushSprites(CDrawContext& context)
{
    context.FlushSprites();
}

} // namespace Engine::Controls
