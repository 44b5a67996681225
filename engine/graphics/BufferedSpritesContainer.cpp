/*
 * Records the quads and lines of a frame so that equal ones can be found quickly. AddQuads and
 * AddLine fill a record and pass it to Record, which hashes it, offers it to the hash buckets and
 * appends it to the ordered list. The buckets hold each distinct record once, while the list keeps
 * repeats and drawing order. Add and Contains rely on the hash already being set.
 */
#include "engine/graphics/BufferedSpritesContainer.h"

#include "engine/graphics/FillCounter.h"

#include <algorithm>
#include <cstring>

namespace Engine::Graphics {

namespace {

// n must lie between 1 and 31, as a shift by 32 is undefined.
inline uint32_t Ror32(uint32_t v, int n)
{
    return (v >> n) | (v << (32 - n));
}

// The 32 words the hash and the comparison read: the vertices' 28 words, the
// texture pointer's two and the blend pair.
void HashWords(const SBufferedQuad& quad, uint32_t words[32])
{
    std::memcpy(words, quad.vertices, sizeof(quad.vertices));
    // Widened to 64 bits so that both words are defined with 32-bit pointers too.
    const uint64_t texture = uint64_t(reinterpret_cast<uintptr_t>(quad.texture.get_raw()));
    words[28] = uint32_t(texture);
    words[29] = uint32_t(texture >> 32);
    words[30] = uint32_t(quad.srcBlend);
    words[31] = uint32_t(quad.dstBlend);
}

} // namespace

uint32_t SBufferedQuad::ComputeHash() const
{
    uint32_t w[32];
    HashWords(*this, w);
    uint32_t h = 0;
    for (int g = 0; g < 32; g += 4)
        h = Ror32(h + w[g], 21) ^ w[g + 3] ^ Ror32(w[g + 1], 14) ^ Ror32(w[g + 2], 7);
    return Ror32(h + (uint32_t(blendOn) | uint32_t(kind) << 8 | uint32_t(linear) << 16), 21);
}

// The stored hashes go first as a cheap rejection, and the full comparison settles collisions.
// Vertices are compared by bytes, as they are hashed, so a line with its ends exchanged counts as
// different.
bool SBufferedQuad::SameAs(const SBufferedQuad& other) const
{
    return hash == other.hash && blendOn == other.blendOn && kind == other.kind && linear == other.linear &&
        texture.get_raw() == other.texture.get_raw() && srcBlend == other.srcBlend && dstBlend == other.dstBlend &&
        std::memcmp(vertices, other.vertices, sizeof(vertices)) == 0;
}

void SBufferedQuad::GetBounds(float& left, float& top, float& right, float& bottom) const
{
    // A line's unused vertices would stretch the box to their default position. A line from (10,
    // 5) to (40, 5) yields left 10, right 40 and top and bottom 5, a box without height.
    const int count = kind == Buffered_Line ? 2 : 4;
    left = right = vertices[0].x;
    top = bottom = vertices[0].y;
    for (int i = 1; i < count; ++i) {
        const SSpriteVertex& v = vertices[i];
        if (v.x < left)
            left = v.x;
        if (v.x > right)
            right = v.x;
        if (v.y < top)
            top = v.y;
        if (v.y > bottom)
            bottom = v.y;
    }
}

bool CBufferedSpritesContainer::Add(const SBufferedQuad& quad)
{
    std::vector<SBufferedQuad>& bucket = m_buckets[quad.hash % kBucketCount];
    for (const SBufferedQuad& other : bucket)
        if (other.SameAs(quad))
            return false;
    // Capacity grows 8, 16, 32 and so on, so small buckets skip the first tiny reallocations.
    if (bucket.size() == bucket.capacity())
        bucket.reserve(bucket.capacity() == 0 ? 8 : bucket.capacity() * 2);
    bucket.push_back(quad);
    return true;
}

bool CBufferedSpritesContainer::Contains(const SBufferedQuad& quad) const
{
    const std::vector<SBufferedQuad>& bucket = m_buckets[quad.hash % kBucketCount];
    return std::any_of(bucket.begin(), bucket.end(), [&](const SBufferedQuad& other) { return other.SameAs(quad); });
}

void CBufferedSpritesContainer::Append(const SBufferedQuad& quad)
{
    m_quads.push_back(quad);
}

void CBufferedSpritesContainer::Record(SBufferedQuad& quad)
{
    // Add picks the bucket by the hash, so it has to be computed first. Add's result is ignored on
    // purpose: a quad drawn twice sits once in its bucket and twice in the list.
    quad.hash = quad.ComputeHash();
    Add(quad);
    Append(quad);
}

void CBufferedSpritesContainer::AddQuads(const SSpriteVertex* vertices, int quadCount, CTexture* texture, int srcBlend,
                                         int dstBlend, bool blendOn, bool linear)
{
    if (!vertices)
        return;
    // A count of zero or less records nothing; quad q starts at vertex 4 * q.
    for (int q = 0; q < quadCount; ++q) {
        SBufferedQuad quad;
        std::memcpy(quad.vertices, vertices + size_t(q) * 4, sizeof(quad.vertices));
        quad.texture = texture;
        quad.srcBlend = srcBlend;
        quad.dstBlend = dstBlend;
        quad.blendOn = blendOn ? 1 : 0;
        quad.linear = linear ? 1 : 0;
        quad.fillLayer = FillCounter::GetCurrentLayer();
        Record(quad);
    }
}

void CBufferedSpritesContainer::AddLine(const SSpriteVertex& from, const SSpriteVertex& to, int srcBlend, int dstBlend,
                                        bool blendOn)
{
    SBufferedQuad line;
    line.vertices[0] = from;
    line.vertices[1] = to;
    line.srcBlend = srcBlend;
    line.dstBlend = dstBlend;
    line.blendOn = blendOn ? 1 : 0;
    line.kind = Buffered_Line;
    line.fillLayer = FillCounter::GetCurrentLayer();
    Record(line);
}

void CBufferedSpritesContainer::Empty()
{
    // Buckets and list are emptied together so that they describe the same frame; clear() keeps
    // their capacity.
    for (auto& bucket : m_buckets)
        bucket.clear();
    m_quads.clear();
}

} // namespace Engine::Graphics
