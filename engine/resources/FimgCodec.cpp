// FIMG, the engine's own raster format: a header of seventeen little-endian
// 32-bit fields (magic, versions, kind, the pixel format, size) and the
// pixels as stored. Always uncompressed.
#include "engine/resources/detail/Codecs.h"

#include "engine/core/Exception.h"

namespace Engine::Resources::Detail {

namespace {

// Reads and writes raw images whose pixel layout travels with them: the header carries the bit
// count and shift of each channel, so stored pixels are copied without conversion. The reader
// checks versions, format and size before it takes the data, and fills the image last. The writer
// emits the fields in the order the reader expects, so a change to one side needs the same change
// on the other.
const char* const kRead = "CBitmapIO::ReadFIMG(...)";
constexpr uint32_t kVersion = 0x10000;
constexpr uint32_t kKindImage = 1;

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Takes the 32 bits as signed: 0xFFFFFFFF becomes -1 and meets the format and size checks as a
// negative number.
int32_t ReadField(CByteReader& in)
{
    return int32_t(in.U32LE());
}

} // namespace

void ReadFIMG(CFile& file, CImage& image)
{
    const std::vector<uint8_t> bytes = ReadRest(file);
    CByteReader in(bytes.data(), bytes.size(), kRead);
    if (in.U32LE() != 0x474D4946u) // "FIMG"
        throw CException(FormatString("%s : FAILED : not an FIMG file", kRead));
    const uint32_t version = in.U32LE();
    const uint32_t kind = in.U32LE();
    const uint32_t formatVersion = in.U32LE();
    // Lower version numbers are accepted and read with this same layout; only higher ones are
    // refused.
    if (version > kVersion || kind != kKindImage || formatVersion > kVersion)
        throw CException(FormatString("%s : FAILED : version 0x%x, kind %u, format version 0x%x not supported", kRead,
                                      version, kind, formatVersion));
    Graphics::CPixelFormat format;
    format.m_bitsPerPixel = ReadField(in);
    format.m_redBits = ReadField(in);
    format.m_greenBits = ReadField(in);
    format.m_blueBits = ReadField(in);
    format.m_alphaBits = ReadField(in);
    format.m_redShift = ReadField(in);
    format.m_greenShift = ReadField(in);
    format.m_blueShift = ReadField(in);
    format.m_alphaShift = ReadField(in);
    in.Skip(8); // default alpha and flag: not used
    const int32_t width = ReadField(in);
    const int32_t height = ReadField(in);
    // The data size is computed from these fields, so the format and the dimensions are checked
    // first.
    if (!format.IsValid())
        throw CException(
            FormatString("%s : FAILED : invalid pixel format (%d bits per pixel)", kRead, format.m_bitsPerPixel));
    CheckImageSize(kRead, width, height);
    const uint64_t size = Graphics::GetImageDataSize(format, width, height);
    const uint8_t* data = in.Take(size_t(size));
    // The image is changed only from here on, so the refusals above leave it as it was.
    image.m_width = width;
    image.m_height = height;
    image.m_format = format;
    image.m_data.assign(data, data + size);
}

void EncodeFIMG(const CImage& image, CFile& file)
{
    const char* const who = "CBitmapIO::WriteFIMG(...)";
    std::vector<uint8_t> scratch;
    const Graphics::CPixelFormat& source = image.m_format;
    // Compressed images are stored decoded; plain ones as they are.
    const bool plain = source.IsPlain() && source.IsValid();
    // For a plain image the pointer stays null until the length of its own data has been checked
    // below.
    const uint8_t* data = plain ? nullptr : GetStandardPixels(image, scratch, who);
    const Graphics::CPixelFormat format = plain ? source : Graphics::PixelFormatA8B8G8R8;
    const uint64_t size = Graphics::GetImageDataSize(format, image.m_width, image.m_height);
    if (plain) {
        CheckImageSize(who, image.m_width, image.m_height);
        // The write takes size bytes from m_data and would run past the end of a shorter buffer.
        // Extra bytes are allowed and not written.
        if (image.m_data.size() < size)
            throw CException(FormatString("%s : FAILED : image data too short for its size and format", who));
        data = image.m_data.data();
    }
    std::vector<uint8_t> header;
    for (uint32_t v : {0x474D4946u, kVersion, kKindImage, kVersion})
        PutU32(header, v);
    // Thirteen values after the first four make 17 fields, or 68 bytes. 255 and 0 fill the two
    // slots that the reader skips.
    for (int32_t v : {format.m_bitsPerPixel, format.m_redBits, format.m_greenBits, format.m_blueBits,
                      format.m_alphaBits, format.m_redShift, format.m_greenShift, format.m_blueShift,
                      format.m_alphaShift, 255, 0, image.m_width, image.m_height})
        PutU32(header, uint32_t(v));
    WriteAll(file, header.data(), header.size(), who);
    WriteAll(file, data, size_t(size), who);
}

} // namespace Engine::Resources::Detail
