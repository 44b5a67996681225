// One frame of a sprite: its size and its pieces.
#pragma once

#include "engine/core/String.h"
#include "sdk/anim/AnimBitmap.h"
#include "sdk/anim/SprFrame.h"

#include <vector>

namespace Engine {
class CArchive;
}

namespace AnimSDK {

class CSprAnimation;

// The image fields of the base are not used; its width and height are the
// frame's.
class CSprAnimFrame : public CAnimBitmap
{
public:
    static constexpr uint32_t kChunkId = 0xCCCC;
    static constexpr uint32_t kVersion = 2;

    CSprAnimFrame(CSprFile* owner, CSprAnimation* sprite) : CAnimBitmap(owner), m_sprite(sprite) {}

    // Reads or writes one frame record under the sprite chunk version.
    void Serialize(Engine::CArchive& ar, uint32_t version);
    // A piece appended (its frame pointer set).
    CSprFrame& AddPiece();

    CSprAnimation* GetSprite() const { return m_sprite; }

    std::vector<CSprFrame> m_pieces;
    Engine::CString m_name; // not stored

private:
    void ReadPieceList(Engine::CArchive& ar);
    void ReadGrid(Engine::CArchive& ar);

    CSprAnimation* m_sprite;
};

} // namespace AnimSDK
