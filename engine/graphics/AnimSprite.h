// A sprite instance: one sprite of a sprite file (or a bare texture) with a
// persistent draw state. Callers set frame, piece, source, angle, scale,
// pivot, clip, flags and colours on drawState once; every Draw copies it,
// overrides what its arguments name and draws the copy at once (the
// instance never changes by drawing). CSpriteBatch::Draw queues instead.
//
// Overloads whose arguments alone would not say whether the position is the
// frame's centre take the kCentered tag first. Every overload with an angle
// places by the centre. Colours are uint32_t 0xAABBGGRR and flags int: write
// colour literals unsigned (0x00FFFFFFu), or a small one would pick the
// overload that takes flags.
#pragma once

#include "engine/graphics/SpriteDrawState.h"
#include "engine/reflection/Point.h"
#include "engine/reflection/Vector2.h"

namespace Engine::Graphics {

class ISpriteFile;
class ISpriteRecord;

// Marks the overloads that place the frame's centre at the position.
struct SCentered
{};
constexpr SCentered kCentered{};

class CAnimSprite
{
public:
    // A bare-texture instance: set drawState.texture to draw.
    CAnimSprite();
    // An instance of a sprite record of a file (made by the sprite file).
    CAnimSprite(ISpriteFile* file, ISpriteRecord* sprite);
    ~CAnimSprite();
    CAnimSprite(const CAnimSprite&) = delete;
    CAnimSprite& operator=(const CAnimSprite&) = delete;

    // The process-wide instance without file, record or texture: draws
    // untextured rectangles.
    static const CAnimSprite& GetEmpty();

    void ResetDrawState() { drawState.Reset(); }
    ref_ptr<ISpriteFile> GetSprFile() const;
    ISpriteFile* GetSpriteFile() const { return m_sprFile; }
    ISpriteRecord* GetSpriteRecord() const { return m_sprite; }
    // True when both a file and a record are bound.
    bool HasSpriteRecord() const { return m_sprFile && m_sprite; }
    // The file lets go of the instance: no callbacks when it is destroyed.
    void Detach();
    const char* GetName() const;

    // 1 without a sprite record.
    int GetFrameCount() const;
    int GetPieceCount() const;
    // A negative frame means the current one; without a sprite record the
    // texture's size; 0 for a frame the record does not have.
    int GetFrameWidth(int frame = -1) const;
    int GetFrameHeight(int frame = -1) const;
    Geometry::CPoint GetFrameSize(int frame = -1) const;
    void GetFrameSizeOf(int frame, int& width, int& height) const;

    void SetFrame(int frame) { drawState.frame = frame; }
    void SetFrameClamped(int frame);
    // Negative indices count from the end; a sprite without frames selects 0.
    void SetFrameWrapped(int frame);
    // The record's frame at the time, when forced or while the current frame
    // is not negative.
    void SetFrameByTime(float time, bool force);

    // --- immediate draws -------------------------------------------------------------
    void Draw(float x, float y) const;
    void Draw(float x, float y, int flags) const;
    void Draw(float x, float y, uint32_t color) const;
    void Draw(float x, float y, uint32_t color, int flags) const;
    void Draw(float x, float y, int sourceX, int sourceY, int sourceWidth, int sourceHeight) const;
    void Draw(SCentered, float x, float y) const;
    void Draw(float x, float y, uint32_t color, float scaleX, float scaleY, int flags) const;
    void Draw(SCentered, float x, float y, float scaleX, float scaleY, int flags) const;
    void Draw(SCentered, float x, float y, uint32_t color, float scaleX, float scaleY, int flags) const;
    void Draw(float x, float y, uint32_t color, int scaleX, int scaleY) const;
    void Draw(float x, float y, float angle, int sourceX, int sourceY, int sourceWidth, int sourceHeight) const;
    void Draw(float x, float y, float angle, float scaleX, float scaleY, int flags) const;
    void Draw(const Geometry::CVector2& p) const;
    void Draw(const Geometry::CVector2& p, uint32_t color) const;
    void Draw(SCentered, const Geometry::CVector2& p, uint32_t color, float scaleX, float scaleY, int flags) const;
    void Draw(const Geometry::CVector2& p, uint32_t color, float angle, float scaleX, float scaleY, int flags) const;
    void Draw(const Geometry::CVector2& p, uint32_t color, float angle, const Geometry::CVector2& pivot,
              int flags) const;
    void Draw(int x, int y) const;
    void Draw(int x, int y, uint32_t color) const;
    void Draw(int x, int y, int sourceX, int sourceY, float sourceWidth, float sourceHeight) const;
    void Draw(SCentered, int x, int y, uint32_t color, float scaleX, float scaleY, int flags) const;
    void Draw(int x, int y, uint32_t color, int scaleX, int scaleY) const;
    void Draw(int x, int y, float angle, int flags) const;
    void Draw(const Geometry::CPoint& p) const;
    void Draw(const Geometry::CPoint& p, uint32_t color) const;
    void Draw(SCentered, const Geometry::CPoint& p) const;
    void Draw(const Geometry::CPoint& p, uint32_t color, float scaleX, float scaleY, int flags) const;
    void Draw(const Geometry::CPoint& p, float angle, const Geometry::CVector2& pivot, int flags) const;
    void Draw(const Geometry::CPoint& p, float angle, float scaleX, float scaleY, const Geometry::CVector2& pivot,
              int flags) const;

    // Draws a record of this instance at once: the transformed path when the
    // frame has several pieces or the flags ask for tiling, else the simple one.
    void DrawRecord(const CSpriteDrawState& record) const;
    // Whether Draw(x, y, color, scaleX, scaleY, flags) would hide everything
    // drawn before it under [left, right) x [top, bottom) (screen pixels)
    // behind opaque texels (see the sprite queue's CoversOpaque): a caller
    // may then leave out what it would draw there first.
    bool CoversOpaque(float x, float y, uint32_t color, float scaleX, float scaleY, int flags, float left, float top,
                      float right, float bottom) const;
    // Whether a record of this instance needs the transformed path.
    bool NeedsTransform(const CSpriteDrawState& record) const;

    CSpriteDrawState drawState; // its sprite is this instance

private:
    // A copy of the draw state at a position.
    CSpriteDrawState At(float x, float y) const;

    ISpriteFile* m_sprFile = nullptr; // owns this instance
    ISpriteRecord* m_sprite = nullptr;
};

} // namespace Engine::Graphics
