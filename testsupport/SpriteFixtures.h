// Sprite fixtures for the tests of everything that draws sprites: a sprite
// file and sprite record built in memory (frames of several pieces, each on
// a texture of the file), bare textures without a device, and a recording
// renderer with the sprite queue started on it.
#pragma once

#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/graphics/SpriteRecord.h"
#include "engine/graphics/Texture.h"
#include "testsupport/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Engine::Graphics::Testing {

// A texture handle without a device texture: the recording renderer only
// needs its identity and size.
inline ref_ptr<CTexture> MakeTexture(int width, int height)
{
    return ref_ptr<CTexture>(new CTexture(nullptr, nullptr, width, height));
}

struct SFakeFrame
{
    int width = 0, height = 0;
    std::vector<SSpritePiece> pieces;
};

class CFakeSpriteRecord : public ISpriteRecord
{
public:
    const char* GetName() const override { return name.c_str(); }
    int GetFrameCount() const override { return int(frames.size()); }
    int GetFrameWidth(int frame) const override { return Valid(frame) ? frames[size_t(frame)].width : 0; }
    int GetFrameHeight(int frame) const override { return Valid(frame) ? frames[size_t(frame)].height : 0; }
    int GetPieceCount(int frame) const override { return Valid(frame) ? int(frames[size_t(frame)].pieces.size()) : 0; }
    bool GetPiece(int frame, int piece, SSpritePiece& out) const override
    {
        if (!Valid(frame) || piece < 0 || piece >= int(frames[size_t(frame)].pieces.size()))
            return false;
        out = frames[size_t(frame)].pieces[size_t(piece)];
        return true;
    }
    // One frame per second of animation, ending after the last.
    int GetFrameAtTime(float time) const override { return time < float(frames.size()) ? int(time) : -1; }
    void ClearSharedInstance(const CAnimSprite* instance) override
    {
        if (shared == instance)
            shared = nullptr;
    }

    std::string name = "fake";
    std::vector<SFakeFrame> frames;
    const CAnimSprite* shared = nullptr;

private:
    bool Valid(int frame) const { return frame >= 0 && frame < int(frames.size()); }
};

class CFakeSpriteFile : public ISpriteFile
{
public:
    CTexture* GetSpriteTexture(int index) const override
    {
        return index >= 0 && index < int(textures.size()) ? textures[size_t(index)].get_raw() : nullptr;
    }
    void RemoveAnimSprite(CAnimSprite* instance) override
    {
        auto it = std::find(instances.begin(), instances.end(), instance);
        if (it != instances.end())
            instances.erase(it);
    }

    std::vector<ref_ptr<CTexture>> textures;
    std::vector<CAnimSprite*> instances;
};

// A piece covering the whole of a texture of the given size.
inline SSpritePiece WholePiece(int width, int height, int texture, int offsetX = 0, int offsetY = 0)
{
    SSpritePiece p;
    p.width = width, p.height = height;
    p.offsetX = offsetX, p.offsetY = offsetY;
    p.du = 1.0f / float(width), p.dv = 1.0f / float(height);
    p.texture = texture;
    return p;
}

// An 800 x 600 recording renderer with the sprite queue and the line
// batcher started on it; the queue is torn down afterwards.
class CSpriteQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(renderer.Create());
        SetSpriteGraphics(&graphics());
        ASSERT_TRUE(InitSpriteVertexBuffer());
        ASSERT_TRUE(InitSpriteQueue());
    }
    void TearDown() override { DoneSpriteQueue(); }

    CRecordingGraphics& graphics() { return renderer.graphics; }
    std::vector<SRecordedDraw>& draws() { return renderer.graphics.draws; }

    SRendererFixture renderer;
};

} // namespace Engine::Graphics::Testing
