// The quads drawn in one frame in dirty-rectangle mode, kept so that the
// next frame can tell which screen cells changed. Buckets spread the quads
// for the comparison; emptying keeps the arrays for the next frame.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/graphics/GraphicsTypes.h"

#include <array>
#include <cstddef>
#include <vector>

namespace Engine::Graphics {

struct SBufferedQuad
{
    SSpriteVertex vertices[4];
    ref_ptr<CReferenced> texture; // the texture drawn with, or null
    int blendSource = 2, blendDestination = 2;
    bool blending = false;
};

class CBufferedSpritesContainer : public CReferenced
{
public:
    static constexpr int kBucketCount = 512;

    // bucket is taken modulo the bucket count.
    void Add(int bucket, const SBufferedQuad& quad);
    // Drops every quad and its texture reference; the arrays stay allocated.
    void Empty();
    size_t GetQuadCount() const { return m_count; }
    const std::vector<SBufferedQuad>& GetBucket(int bucket) const;

private:
    std::array<std::vector<SBufferedQuad>, kBucketCount> m_buckets;
    size_t m_count = 0;
};

} // namespace Engine::Graphics
