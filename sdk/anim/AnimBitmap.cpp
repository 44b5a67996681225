/*
 * Allocates, frees and loads the pixels of a sprite library bitmap. Loading takes the pack
 * positions recorded when the library was read, fetches the bytes from the stream and hands them
 * to the owning document's decoder, first for colour and then for alpha. Results gather in locals
 * and reach the members at the end, so a load that throws leaves the bitmap as it was.
 */
#include "sdk/anim/AnimBitmap.h"

#include "engine/core/Exception.h"
#include "sdk/anim/SprFile.h"

#include <limits>
#include <new>

using Engine::CException;

namespace AnimSDK {

namespace {

// Reads size bytes at offset, refusing a pack that does not lie within the
// stream before anything is allocated.
bool ReadPack(Engine::CAbstractFile& stream, int32_t offset, int32_t size, std::vector<uint8_t>& out)
{
    const int32_t total = stream.GetSize();
    // The sum is made in 64 bits because two large int32 values would overflow and could slip past
    // the test.
    if (offset < 0 || size <= 0 || total < 0 || int64_t(offset) + size > total)
        return false;
    // Streams differ in what Seek returns: the position is asked after.
    if (stream.Seek(offset, Engine::CAbstractFile::kFromStart) < 0 || stream.Tell() != offset)
        return false;
    out.resize(size_t(size));
    return stream.Read(out.data(), size) == size;
}

} // namespace

void CAnimBitmap::Create(int32_t width, int32_t height)
{
    const int64_t bytes = int64_t(width) * height * 4;
    try {
        // Both signs are tested because two negative sides give a positive product: -2 x -3 yields
        // 24 bytes.
        if (width < 0 || height < 0 || bytes > std::numeric_limits<int32_t>::max())
            throw std::bad_alloc();
        m_pixels.assign(size_t(width) * size_t(height), 0u);
    } catch (const std::bad_alloc&) {
        throw CException(Engine::FormatString("CAnimBitmap::Create() : Can't allocate %d bytes!",
                                              int(bytes > std::numeric_limits<int32_t>::max() ? -1 : bytes)));
    }
    m_width = width;
    m_height = height;
}

void CAnimBitmap::FreePixels()
{
    // Swapping with an empty temporary releases the memory, which clear() need not do; width and
    // height keep their values.
    std::vector<uint32_t>().swap(m_pixels);
}

void CAnimBitmap::LoadImageFromSprFile(Engine::CAbstractFile& stream)
{
    if (m_ImagePackSize < 1 || m_imagePackOffset < 1)
        throw CException("AnimSDK::CAnimBitmap::LoadImageFromSprFile - m_ImagePackSize < 0");
    std::vector<uint8_t> pack;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (!ReadPack(stream, m_imagePackOffset, m_ImagePackSize, pack) ||
        !m_owner->DecodePack(pack.data(), int32_t(pack.size()), false, width, height, pixels))
        throw CException("AnimSDK::CAnimBitmap::LoadImageFromSprFile - BitmapIO.Load Error");
    if (m_alphaPackSize > 0) {
        // A bad alpha pack leaves an opaque sprite, not an empty one.
        if (!ReadPack(stream, m_alphaPackOffset, m_alphaPackSize, pack) ||
            !m_owner->DecodePack(pack.data(), int32_t(pack.size()), true, width, height, pixels))
            m_owner->ReportMessage("AnimSDK::CAnimBitmap::LoadImageFromSprFile - alpha pack not loaded, the colour "
                                   "image is kept");
    }
    // Keeps the size from promising pixels that are not there.
    if (pixels.empty())
        width = height = 0;
    m_width = width;
    m_height = height;
    m_pixels = std::move(pixels);
}

} // namespace AnimSDK
