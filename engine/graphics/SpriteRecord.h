// What a sprite instance needs of the sprite file that made it. The sprite
// files (a module above this one) implement both interfaces: the file holds
// the textures and the instances, a sprite record holds one sprite's frames,
// each frame one or more pieces cut from the file's textures.
#pragma once

#include "engine/core/Referenced.h"

namespace Engine::Graphics {

class CAnimSprite;
class CTexture;

// One rectangle of a frame, taken from one texture.
struct SSpritePiece
{
    int width = 0, height = 0; // size of the piece in pixels
    int offsetX = 0, offsetY = 0; // where it lies within its frame
    float u = 0, v = 0; // texture coordinate of its top-left texel
    float du = 0, dv = 0; // texture step per pixel (1 / texture size)
    int texture = -1; // index of its texture in the sprite file; negative: untextured
};

class ISpriteRecord
{
public:
    virtual ~ISpriteRecord() = default;

    virtual const char* GetName() const = 0;
    virtual int GetFrameCount() const = 0;
    // Full size of a frame; frame lies in [0, GetFrameCount()).
    virtual int GetFrameWidth(int frame) const = 0;
    virtual int GetFrameHeight(int frame) const = 0;
    virtual int GetPieceCount(int frame) const = 0;
    // False when the frame or the piece does not exist.
    virtual bool GetPiece(int frame, int piece, SSpritePiece& out) const = 0;
    // The frame shown at an animation time in seconds, -1 once it has ended.
    virtual int GetFrameAtTime(float time) const = 0;
    // Forgets the record's shared instance when it is this one (the
    // instance is being destroyed).
    virtual void ClearSharedInstance(const CAnimSprite* instance) = 0;
};

// Instances do not hold a reference to their file: the file owns them.
class ISpriteFile : public CReferenced
{
public:
    // The texture of an index of the file, or null.
    virtual CTexture* GetSpriteTexture(int index) const = 0;
    // Takes a dying instance out of the file's list; unknown ones are ignored.
    virtual void RemoveAnimSprite(CAnimSprite* instance) = 0;
};

} // namespace Engine::Graphics
