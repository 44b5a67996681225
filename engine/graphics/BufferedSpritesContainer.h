// The quads drawn in one frame in dirty-rectangle mode, kept so that the
// next frame can tell which screen cells changed. A record is the quad's
// four vertices with the texture and the blend state it was drawn with;
// records are also kept for the line batcher's segments, so that a changed
// line marks its cells and is redrawn in drawing order. Buckets chosen by
// the record's hash make the comparison of two frames cheap; emptying keeps
// the arrays for the next frame.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/graphics/Texture.h"

#include <array>
#include <cstddef>
#include <vector>

namespace Engine::Graphics {

enum EBufferedKind : uint8_t
{
    Buffered_Quad = 0,
    Buffered_Line = 1, // vertices 0 and 1 are the segment's ends; 2 and 3 keep their defaults
};

struct SBufferedQuad
{
    SSpriteVertex vertices[4]; // top-left, top-right, bottom-right, bottom-left
    ref_ptr<CTexture> texture; // the texture drawn with, or null
    int32_t srcBlend = Blend_One, dstBlend = Blend_One;
    uint8_t blendOn = 0; // the recorded state of the blending switch
    uint8_t kind = Buffered_Quad;
    uint8_t linear = 0; // drawn with the linear texture filter
    const char* fillLayer = nullptr; // the fill counter's layer it was drawn in (not compared)
    uint32_t hash = 0;

    // The ror32 hash over the vertices, the texture's identity, the blend
    // pair, the switch byte, the kind and the filter (never over padding).
    uint32_t ComputeHash() const;
    // Equal in everything the hash covers.
    bool SameAs(const SBufferedQuad& other) const;
    // The smallest and largest x and y of the vertices in use.
    void GetBounds(float& left, float& top, float& right, float& bottom) const;
};

class CBufferedSpritesContainer : public CReferenced
{
public:
    static constexpr int kBucketCount = 512;

    // Adds the record to its bucket (hash mod 512); false, adding nothing,
    // when an equal record is already there.
    bool Add(const SBufferedQuad& quad);
    bool Contains(const SBufferedQuad& quad) const;
    // The frame's drawing order: every record is appended, also one that
    // Add found present already.
    void Append(const SBufferedQuad& quad);
    // Records count quads of four vertices each with the texture and the
    // given blend state: hashed, added and appended.
    void AddQuads(const SSpriteVertex* vertices, int quadCount, CTexture* texture, int srcBlend, int dstBlend,
                  bool blendOn, bool linear = false);
    // A line segment of the line batcher, recorded the same way.
    void AddLine(const SSpriteVertex& from, const SSpriteVertex& to, int srcBlend, int dstBlend, bool blendOn);
    // Drops every record and its texture reference; the arrays stay allocated.
    void Empty();

    const std::vector<SBufferedQuad>& GetQuads() const { return m_quads; }
    size_t GetQuadCount() const { return m_quads.size(); }
    const std::vector<SBufferedQuad>& GetBucket(uint32_t hash) const { return m_buckets[hash % kBucketCount]; }

private:
    void Record(SBufferedQuad& quad);

    std::array<std::vector<SBufferedQuad>, kBucketCount> m_buckets;
    std::vector<SBufferedQuad> m_quads;
};

} // namespace Engine::Graphics
