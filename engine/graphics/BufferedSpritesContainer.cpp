#include "engine/graphics/BufferedSpritesContainer.h"

namespace Engine::Graphics {

namespace {
size_t BucketIndex(int bucket)
{
    const int n = CBufferedSpritesContainer::kBucketCount;
    return size_t(((bucket % n) + n) % n);
}
} // namespace

void CBufferedSpritesContainer::Add(int bucket, const SBufferedQuad& quad)
{
    m_buckets[BucketIndex(bucket)].push_back(quad);
    ++m_count;
}

void CBufferedSpritesContainer::Empty()
{
    for (auto& bucket : m_buckets)
        bucket.clear();
    m_count = 0;
}

const std::vector<SBufferedQuad>& CBufferedSpritesContainer::GetBucket(int bucket) const
{
    return m_buckets[BucketIndex(bucket)];
}

} // namespace Engine::Graphics
