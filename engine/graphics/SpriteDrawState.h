// The draw-state record of one sprite quad: what a sprite instance keeps
// between draws and what every draw call copies, adjusts and hands to the
// sprite queue (queued) or straight to the quad builder (immediate).
//
// Colours are packed 0xAABBGGRR (red in the low byte); the four corner
// colours run top-left, top-right, bottom-left, bottom-right.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/graphics/Texture.h"

#include <cstdint>

namespace Engine::Graphics {

class CAnimSprite;

enum ESpriteFlags : int32_t
{
    SPRITE_FLIP_X = 0x1,
    SPRITE_FLIP_Y = 0x2,
    SPRITE_FILTER_LINEAR = 0x4, // linear filtering on stage 0 for this quad, point again afterwards
    SPRITE_NO_REPEAT = 0x8, // a source larger than the frame draws the home tile only
    SPRITE_REPEAT_FILL = 0x10, // repeated tiles become untextured rectangles in the record's colours
    SPRITE_BLEND_ALPHA = 0x40,
    SPRITE_BLEND_ADD = 0x80,
    SPRITE_BLEND_PREMULTIPLIED = 0x100,
    SPRITE_BLEND_ADD_ALPHA = 0x200,
    SPRITE_BLEND_OFF = 0x400,
    SPRITE_WRAP_X = 0x800, // the source origin scrolls the frame, wrapping around
    SPRITE_WRAP_Y = 0x1000,
};

// Records whose texture and these bits agree are drawn in one run.
constexpr int32_t SPRITE_STATE_MASK = 0x7C4;
// Any of these bits (or a frame of several pieces) sends a record down the
// transformed path, which splits it into simple per-piece, per-tile records.
constexpr int32_t SPRITE_TRANSFORM_MASK = 0x1818;
// Without any of these the blend state is left as it is.
constexpr int32_t SPRITE_BLEND_MASK = 0x7C0;

constexpr uint32_t kSpriteWhite = 0xFFFFFFFF;

class CSpriteDrawState
{
public:
    CSpriteDrawState() = default;
    // Copies every field; the texture is shared.
    void Assign(const CSpriteDrawState& other) { *this = other; }

    // The current frame, a negative one read as 0.
    int GetFrameIndex() const { return frame < 0 ? 0 : frame; }
    // Sets the texture of the drawn piece from the sprite file; a record whose
    // instance has no sprite file or record keeps the texture it carries.
    void ResolveTexture();
    // Every default below except sprite, texture, x and y.
    void Reset();
    void SetColor(uint32_t color) { colors[0] = colors[1] = colors[2] = colors[3] = color; }

    const CAnimSprite* sprite = nullptr; // whose file and frames the record draws
    ref_ptr<CTexture> texture; // of the current piece, once resolved
    int32_t frame = 0; // negative: timed animation stopped; drawn as 0
    int32_t piece = -1; // negative reads as 0
    float x = 0, y = 0; // screen pixels: top-left corner, or centre when centered
    float sourceX = 0, sourceY = 0; // source origin in frame pixels
    float sourceWidth = -1, sourceHeight = -1; // negative width: the whole frame
    float angle = 0; // radians, clockwise on screen
    float scaleX = 1, scaleY = 1;
    float pivotX = 0, pivotY = 0; // rotation centre in scaled pixels from the frame centre
    float offsetX = 0, offsetY = 0; // added at render; batch offsets accumulate here
    bool clipEnabled = false;
    // True: the source rectangle and placement refer to the whole frame with
    // its pieces at their offsets. False in the per-piece records of the
    // transformed path, whose source rectangle is piece-local.
    bool wholeFrame = true;
    float clipX = 0, clipY = 0, clipWidth = -1, clipHeight = -1;
    int32_t flags = 0; // ESpriteFlags
    bool centered = false;
    uint32_t colors[4] = {kSpriteWhite, kSpriteWhite, kSpriteWhite, kSpriteWhite};
};

} // namespace Engine::Graphics
