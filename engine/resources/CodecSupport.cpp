// Helpers shared by the image readers and writers.
#include "engine/resources/detail/Codecs.h"

#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"
#include "engine/graphics/PixelConversion.h"

namespace Engine::Resources::Detail {

// Returns a pointer into the source bytes, not a copy, so it is valid only as long as they are. A
// failed call throws and leaves the position where it was.
const uint8_t* CByteReader::Take(size_t count)
{
    // Comparing with the remainder avoids an overflow that m_pos + count could have. With size 10
    // and position 8, taking 3 fails because 3 > 2.
    if (count > m_size - m_pos)
        throw CException(FormatString("%s : FAILED : unexpected end of data", m_pWho));
    const uint8_t* p = m_pData + m_pos;
    m_pos += count;
    return p;
}

uint16_t CByteReader::U16LE()
{
    return LoadLE16(Take(2));
}

uint32_t CByteReader::U32LE()
{
    return LoadLE32(Take(4));
}

uint16_t CByteReader::U16BE()
{
    const uint8_t* p = Take(2);
    return uint16_t((p[0] << 8) | p[1]);
}

uint32_t CByteReader::U32BE()
{
    const uint8_t* p = Take(4);
    // Widened before shifting, because a first byte of 0x80 or more would otherwise reach the sign
    // bit of int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Returns what could be read from the current position on: empty at or past the end, and shorter
// than announced if the file stops early.
std::vector<uint8_t> ReadRest(CFile& file)
{
    const int32_t size = file.GetSize();
    const int32_t position = file.Tell();
    std::vector<uint8_t> bytes;
    if (size > 0 && position >= 0 && position < size)
        bytes.resize(size_t(size - position));
    size_t got = 0;
    while (got < bytes.size()) {
        const int32_t n = file.Read(bytes.data() + got, int32_t(bytes.size() - got));
        if (n <= 0)
            break;
        got += size_t(n);
    }
    bytes.resize(got);
    return bytes;
}

void WriteAll(CFile& file, const void* data, size_t count, const char* who)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (count > 0) {
        // Chunks of at most 2^30 bytes fit the int32_t count; a partial write simply continues
        // with the rest.
        const int32_t chunk = int32_t(count > (1u << 30) ? (1u << 30) : count);
        const int32_t n = file.Write(p, chunk);
        if (n <= 0)
            throw CException(FormatString("%s : FAILED : write error", who));
        p += n;
        count -= size_t(n);
    }
}

void CheckImageSize(const char* who, int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        throw CException(
            FormatString("%s : FAILED : empty image (%lldx%lld)", who, (long long)width, (long long)height));
    // The sides are tested first, so the product is at most 2^30. At the default limit of 2^26
    // pixels, 8192 x 8192 just passes.
    if (width > CBitmapIO::kMaxDimension || height > CBitmapIO::kMaxDimension ||
        width * height > CBitmapIO::GetMaxPixels())
        throw CException(FormatString("%s : FAILED : image of %lldx%lld is over the size limit", who, (long long)width,
                                      (long long)height));
}

void AllocateImage(CImage& image, int64_t width, int64_t height, const char* who)
{
    // Throws before the image is changed or memory is taken.
    CheckImageSize(who, width, height);
    image.m_width = int32_t(width);
    image.m_height = int32_t(height);
    image.m_format = Graphics::PixelFormatA8B8G8R8;
    image.m_data.assign(size_t(width * height * 4), 0);
}

// Returns the image's own data when it is already in the standard format, otherwise scratch's. The
// pointer therefore holds only while both stay alive and unchanged.
const uint8_t* GetStandardPixels(const CImage& image, std::vector<uint8_t>& scratch, const char* who)
{
    CheckImageSize(who, image.m_width, image.m_height);
    const uint64_t need = Graphics::GetImageDataSize(image.m_format, image.m_width, image.m_height);
    if (need == 0 || image.m_data.size() < need)
        throw CException(FormatString("%s : FAILED : image data too short for its size and format", who));
    if (image.m_format == Graphics::PixelFormatA8B8G8R8)
        return image.m_data.data();
    scratch.resize(size_t(image.m_width) * size_t(image.m_height) * 4);
    Graphics::ConvertPixels(image.m_width, image.m_height, image.m_format, image.m_data.data(), image.m_data.size(), 0,
                            Graphics::PixelFormatA8B8G8R8, scratch.data(), scratch.size(), 0, 0, 0);
    return scratch.data();
}

} // namespace Engine::Resources::Detail
