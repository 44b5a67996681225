// The process-wide sprite queue: 1024 draw-state records and one dynamic
// vertex buffer of 4096 sprite vertices (1024 quads, restore group 1) that
// the queue and the immediate draws share. Quads are appended behind the
// next free vertex; the buffer is discarded only when filling restarts at
// vertex 0. Main thread only.
//
// Start-up: SetSpriteGraphics, InitSpriteVertexBuffer, InitSpriteQueue.
// The frame sets the next vertex to 0 before it draws (ResetSpriteVertices).
// DoneSpriteQueue at shutdown; the renderer runs it too when it dies first.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/graphics/SpriteDrawState.h"
#include "engine/graphics/VertexBuffer.h"

namespace Engine::Graphics {

class CAnimSprite;
class CGraphics;
class CSpriteBatch;

constexpr int kSpriteQueueCapacity = 1024;
constexpr int kSpriteBufferVertices = 4 * kSpriteQueueCapacity;

// The renderer all sprite code draws through.
void SetSpriteGraphics(CGraphics* graphics);
CGraphics* GetSpriteGraphics();

// False when the renderer gives no valid buffer.
bool InitSpriteVertexBuffer();
bool InitSpriteQueue();
void DoneSpriteVertexBuffer();
void FreeSpriteQueue();
// Both, the buffer first; forgets the renderer.
void DoneSpriteQueue();
ref_ptr<CVertexBuffer> GetSpriteVertexBuffer();
int GetSpriteNextVertex();
// The start of a frame: the next lock discards the buffer's old contents.
void ResetSpriteVertices();
int GetSpriteQueueCount();

// The four vertices of a record (top-left, top-right, bottom-right,
// bottom-left); false when nothing of it is visible.
bool BuildQuad(const CSpriteDrawState& record, SSpriteVertex out[4]);
// True when drawing the record would cover every pixel of [left, right) x
// [top, bottom) (screen pixels) with opaque texels in opaque colours, so
// that what is drawn under the area before it never shows (the record
// drawn unblended or with source-alpha blending). False whenever that is
// not known: a record of several pieces, a transformed one, a renderer
// without opacity maps.
bool CoversOpaque(const CSpriteDrawState& record, float left, float top, float right, float bottom);
// Draws one simple record at once.
void DrawSimple(const CSpriteDrawState& record);
// Splits a record into one simple record per visible piece and tile; they
// are queued on the target batch, or drawn at once without one.
void DrawTransformed(const CAnimSprite& sprite, const CSpriteDrawState& record, CSpriteBatch* target);
// Device states of the state bits: filtering and blending.
void ApplySpriteStates(int flags, CGraphics& graphics);
void ResetSpriteFilter(CGraphics& graphics);

} // namespace Engine::Graphics
