// A scope over the process-wide sprite queue: records queued through a batch
// are rendered when it is flushed or destroyed, or earlier when the queue or
// the vertex buffer is full. Rendering groups the queue by texture and state
// (when the batch allows it) as far as no overlapping sprite comes between,
// cuts it into runs and draws each run with one call. Several batches share
// the one queue: the batch that renders applies its own offset, clip and sort
// switch to every queued record.
//
// Every routine that queues sprites flushes its batch before it returns;
// nothing flushes at the end of a frame. Main thread only.
//
// Each Draw copies the instance's draw state, overrides what its arguments
// name and queues the copy (see CAnimSprite for the kCentered tag).
#pragma once

#include "engine/graphics/AnimSprite.h"

namespace Engine::Graphics {

// Marks the overload that draws the source rectangle (0, 0, width, height) at
// the origin.
struct SSourceSize
{};
constexpr SSourceSize kSourceSize{};

class CSpriteBatch
{
public:
    explicit CSpriteBatch(bool sort = true) : m_sort(sort) {}
    ~CSpriteBatch() { Flush(); }
    CSpriteBatch(const CSpriteBatch&) = delete;
    CSpriteBatch& operator=(const CSpriteBatch&) = delete;

    void SetClipEnabled(bool enabled) { m_clipEnabled = enabled; }
    void SetClipRect(float x, float y, float width, float height);
    void SetOffset(float x, float y) { m_offsetX = x, m_offsetY = y; }
    void SetSort(bool sort) { m_sort = sort; }

    // The next free record, rendering the queue first when it or the vertex
    // buffer is full. Fill it (as a rule Assign from a draw state) and call
    // FinishRecord.
    CSpriteDrawState& AllocRecord();
    // Sends the last record down the transformed path when it needs it.
    void FinishRecord();
    // Renders and empties the queue.
    void Render(bool sort);
    void Flush();

    void Draw(const CAnimSprite& sprite, float x, float y, uint32_t color);
    void Draw(const CAnimSprite& sprite, float x, float y, uint32_t color, int flags);
    void Draw(const CAnimSprite& sprite, SCentered, float x, float y, uint32_t color);
    void Draw(const CAnimSprite& sprite, float x, float y, uint32_t color, float scaleX, float scaleY);
    void Draw(const CAnimSprite& sprite, float x, float y, uint32_t color, float scaleX, float scaleY, int flags);
    void Draw(const CAnimSprite& sprite, SCentered, float x, float y, uint32_t color, float scaleX, float scaleY,
              int flags);
    void Draw(const CAnimSprite& sprite, float x, float y, float angle, float scaleX, float scaleY, int flags);
    void Draw(const CAnimSprite& sprite, const Geometry::CVector2& p, uint32_t color);
    void Draw(const CAnimSprite& sprite, SCentered, const Geometry::CVector2& p, uint32_t color);
    void Draw(const CAnimSprite& sprite, const Geometry::CVector2& p, float angle, float scaleX, float scaleY,
              const Geometry::CVector2& pivot, float sourceX, float sourceY, float sourceWidth, float sourceHeight,
              uint32_t color, int flags);
    void Draw(const CAnimSprite& sprite, int x, int y);
    void Draw(const CAnimSprite& sprite, int x, int y, float sourceX, float sourceY, int sourceWidth, int sourceHeight,
              int flags);
    void Draw(const CAnimSprite& sprite, SSourceSize, int sourceWidth, int sourceHeight, uint32_t color);
    void Draw(const CAnimSprite& sprite, int x, int y, uint32_t color, int scaleX, int scaleY);
    // A left-to-right brown gradient over the frame scaled by (scaleX, scaleY).
    void DrawGradient(const CAnimSprite& sprite, int x, int y, int scaleX, int scaleY);

private:
    // A record holding the instance's draw state at a position.
    CSpriteDrawState& Start(const CAnimSprite& sprite, float x, float y);

    float m_offsetX = 0, m_offsetY = 0;
    float m_clipX = 0, m_clipY = 0, m_clipWidth = -1, m_clipHeight = -1;
    bool m_clipEnabled = false;
    bool m_sort;
};

} // namespace Engine::Graphics
