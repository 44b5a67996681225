// DDS: our own reader (DXT1 to DXT5 kept compressed or decoded; uncompressed
// data with channel masks decoded) and the DXT writer over squish.
#include "engine/resources/detail/Codecs.h"

#include "engine/core/Exception.h"
#include "engine/graphics/DXTCodec.h"

#include <cstring>

namespace Engine::Resources::Detail {

namespace {

// Turns a DDS file into an image and back. Reading takes the rest of the file into memory, parses
// the fixed header once and branches on the pixel format: FourCC data goes down the DXT path,
// which either decodes the blocks or keeps them, while masked data is unpacked pixel by pixel.
// Writing lays the header out as 32 little-endian words and compresses the blocks before anything
// reaches the file. Both directions number the variants 0 to 4, for DXT1 to DXT5.
const char* const kRead = "CBitmapIO::ReadDDS(...)";
constexpr uint32_t kFlagAlphaPixels = 0x1;
constexpr uint32_t kFlagFourCC = 0x4;

struct SDdsHeader
{
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t pfFlags = 0;
    uint32_t fourCC = 0;
    uint32_t bitCount = 0;
    uint32_t masks[4] = {}; // red, green, blue, alpha
};

// Puts the first character in the lowest byte, so the result equals the same four bytes read by
// U32LE: "DDS " gives 0x20534444. The code must hold at least four characters.
uint32_t FourCC(const char* code)
{
    return uint32_t(uint8_t(code[0])) | (uint32_t(uint8_t(code[1])) << 8) | (uint32_t(uint8_t(code[2])) << 16) |
        (uint32_t(uint8_t(code[3])) << 24);
}

// Consumes exactly 128 bytes, 4 of magic and 124 of header, which leaves the reader at the first
// pixel or block. ReadDDS takes the data from there.
SDdsHeader ReadHeader(CByteReader& in)
{
    if (in.U32LE() != FourCC("DDS "))
        throw CException(FormatString("%s : FAILED : not a DDS file", kRead));
    if (in.U32LE() != 124)
        throw CException(FormatString("%s : FAILED : header size is not 124", kRead));
    SDdsHeader h;
    in.Skip(4); // flags
    h.height = in.U32LE();
    h.width = in.U32LE();
    // The stored linear size is passed over: ReadDDS works out the data size from width, height
    // and variant. Only the first image after the header is read, whatever the mipmap count says.
    in.Skip(4 + 4 + 4 + 44); // linear size, depth, mipmap count, reserved
    if (in.U32LE() != 32)
        throw CException(FormatString("%s : FAILED : pixel-format size is not 32", kRead));
    h.pfFlags = in.U32LE();
    h.fourCC = in.U32LE();
    h.bitCount = in.U32LE();
    for (uint32_t& mask : h.masks)
        mask = in.U32LE();
    in.Skip(20); // caps and reserved
    if (h.width == 0 || h.height == 0)
        throw CException(FormatString("%s : FAILED : zero width or height", kRead));
    CheckImageSize(kRead, h.width, h.height);
    return h;
}

// -1 when the FourCC is not DXT1..DXT5.
int32_t DxtKindOf(uint32_t fourCC)
{
    const char* const codes[5] = {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5"};
    for (int32_t i = 0; i < 5; ++i)
        if (fourCC == FourCC(codes[i]))
            return i;
    return -1;
}

// One channel of a masked pixel moved to 8 bits.
uint8_t Channel(uint32_t value, int32_t bits, int32_t shift)
{
    if (bits == 0)
        return 0;
    // Shifting a 32-bit one by 32 is undefined, so a full-width field gets its mask as a constant.
    const uint32_t field = (value >> shift) & (bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u));
    // Wide fields lose their low bits and narrow ones get zeros below: 31 in 5 bits becomes 248,
    // 1023 in 10 bits becomes 255.
    return uint8_t(bits >= 8 ? field >> (bits - 8) : field << (8 - bits));
}

void DecodeMasked(CByteReader& in, const SDdsHeader& h, CImage& image)
{
    const uint32_t bits = h.bitCount;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw CException(FormatString("%s : FAILED : unsupported bit count %u", kRead, bits));
    // Alpha counts only when the flag is set and the mask is not empty; otherwise each pixel is
    // written opaque.
    const bool hasAlpha = (h.pfFlags & kFlagAlphaPixels) && h.masks[3] != 0;
    const Graphics::CPixelFormat f =
        Graphics::CPixelFormat::FromMasks(h.masks[0], h.masks[1], h.masks[2], hasAlpha ? h.masks[3] : 0, int32_t(bits));
    const size_t bytesPerPixel = bits / 8;
    const size_t pixels = size_t(h.width) * h.height;
    // Dividing the remaining bytes, instead of multiplying the pixels, keeps the comparison free
    // of overflow. It comes before AllocateImage, so a short file is refused with the image still
    // unchanged.
    if (pixels > in.GetRemaining() / bytesPerPixel)
        throw CException(FormatString("%s : FAILED : pixel data is cut short", kRead));
    const uint8_t* src = in.Take(pixels * bytesPerPixel);
    AllocateImage(image, h.width, h.height, kRead);
    uint8_t* dst = image.m_data.data();
    for (size_t i = 0; i < pixels; ++i, src += bytesPerPixel, dst += 4) {
        uint32_t v = 0;
        // The first byte is the lowest: the 16-bit pixel 00 F8 becomes 0xF800, and with a red mask
        // of 0xF800 its red field is 31.
        for (size_t b = 0; b < bytesPerPixel; ++b)
            v |= uint32_t(src[b]) << (8 * b);
        dst[0] = Channel(v, f.m_redBits, f.m_redShift);
        dst[1] = Channel(v, f.m_greenBits, f.m_greenShift);
        dst[2] = Channel(v, f.m_blueBits, f.m_blueShift);
        if (!hasAlpha) {
            dst[3] = 255;
        } else if (f.m_alphaBits == 1) {
            // Channel would turn a set single bit into 128, so one-bit alpha is mapped to 0 or 255
            // here.
            dst[3] = ((v >> f.m_alphaShift) & 1) ? 255 : 0;
        } else {
            uint8_t a = Channel(v, f.m_alphaBits, f.m_alphaShift);
            // Repeating the high bits below lets a full 4-bit alpha reach 255: 0xF0 | 0x0F.
            if (f.m_alphaBits >= 2 && f.m_alphaBits <= 4)
                a = uint8_t(a | (a >> 4));
            dst[3] = a;
        }
    }
}

} // namespace

void ReadDDS(CFile& file, CImage& image, bool decode)
{
    const std::vector<uint8_t> bytes = ReadRest(file);
    CByteReader in(bytes.data(), bytes.size(), kRead);
    const SDdsHeader h = ReadHeader(in);
    // -1 stands for both no FourCC and an unknown one. The flag tells them apart below: an unknown
    // FourCC is refused even when decoding, since its data is not masked pixels.
    const int32_t dxtKind = (h.pfFlags & kFlagFourCC) ? DxtKindOf(h.fourCC) : -1;
    if (dxtKind < 0) {
        if (!decode || (h.pfFlags & kFlagFourCC))
            throw CException(FormatString("%s : FAILED : only DXT1 to DXT5 data is supported here", kRead));
        DecodeMasked(in, h, image);
        return;
    }
    const uint64_t size = Graphics::GetDXTDataSize(int32_t(h.width), int32_t(h.height), dxtKind);
    const uint8_t* blocks = in.Take(size_t(size));
    if (decode) {
        AllocateImage(image, h.width, h.height, kRead);
        Graphics::DecodeDXT(int32_t(h.width), int32_t(h.height), dxtKind, blocks, size_t(size), image.m_data.data(),
                            int32_t(h.width) * 4);
        return;
    }
    // Whole blocks are kept, edge blocks included, so the data can always be
    // decoded later.
    image.m_width = int32_t(h.width);
    image.m_height = int32_t(h.height);
    image.m_format = Graphics::CPixelFormat::DXT(dxtKind);
    // A DXT1 block holds 16 pixels in 8 bytes, so 4 bits each; the other variants use 16 bytes, so
    // 8 bits.
    image.m_format.m_bitsPerPixel = dxtKind == 0 ? 4 : 8;
    image.m_data.assign(blocks, blocks + size);
}

void EncodeDDS(const CImage& image, CFile& file, int32_t dxtKind)
{
    const char* const who = "CBitmapIO::WriteDDS(...)";
    if (dxtKind < 0 || dxtKind > 4)
        throw CException(FormatString("%s : FAILED : DXT variant %d is not 0 to 4", who, dxtKind));
    std::vector<uint8_t> scratch;
    const uint8_t* px = GetStandardPixels(image, scratch, who);
    const uint32_t w = uint32_t(image.m_width), h = uint32_t(image.m_height);
    // Sides are rounded up to whole 4x4 blocks: 5x5 counts as 8x8, giving 64 bytes, or 32 for
    // DXT1.
    uint32_t linearSize = ((w + 3) & ~3u) * ((h + 3) & ~3u);
    if (dxtKind == 0)
        linearSize /= 2;
    // An index is the byte offset divided by 4 and must match the order in ReadHeader: word 19 is
    // the pixel-format size at offset 76. Words not set stay zero.
    uint32_t header[32] = {};
    header[0] = FourCC("DDS ");
    header[1] = 124;
    header[2] = 0xA1007;
    header[3] = h;
    header[4] = w;
    header[5] = linearSize;
    header[7] = 1;
    header[19] = 32;
    header[20] = kFlagFourCC;
    const char code[5] = {'D', 'X', 'T', char('1' + dxtKind), 0};
    header[21] = FourCC(code);
    header[27] = 0x1000;
    uint8_t bytes[128];
    for (int i = 0; i < 32; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = uint8_t(header[i] >> (8 * b));
    std::vector<uint8_t> blocks(size_t(Graphics::GetDXTDataSize(image.m_width, image.m_height, dxtKind)));
    Graphics::CompressDXT(image.m_width, image.m_height, dxtKind, px, image.m_width * 4, blocks.data(), blocks.size());
    // Compression is finished by now, so an exception from it leaves no lone header in the file.
    WriteAll(file, bytes, sizeof(bytes), who);
    WriteAll(file, blocks.data(), blocks.size(), who);
}

} // namespace Engine::Resources::Detail
