// TGA: our own reader (grey, colour-mapped and true-colour images, raw or
// run-length encoded, in any of the four row orders) and the 32-bit writer.
// All state lives in locals: a throw leaves nothing behind.
#include "engine/resources/detail/Codecs.h"

#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"

#include <algorithm>
#include <cstring>

namespace Engine::Resources::Detail {

namespace {

const char* const kRead = "CBitmapIO::ReadTGA(...)";

struct STgaHeader
{
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t bitsPerPixel = 0;
    uint8_t descriptor = 0;
};

// Takes the 18 header bytes in file order. The reader is a cursor, so the order and width of these
// calls are the format itself; a shorter file throws here.
STgaHeader ReadHeader(CByteReader& in)
{
    STgaHeader h;
    h.idLength = in.U8();
    h.colorMapType = in.U8();
    h.imageType = in.U8();
    h.mapFirst = in.U16LE();
    h.mapLength = in.U16LE();
    h.mapEntryBits = in.U8();
    in.Skip(4); // origin
    h.width = in.U16LE();
    h.height = in.U16LE();
    h.bitsPerPixel = in.U8();
    h.descriptor = in.U8();
    return h;
}

// One pixel of `bits` bits (little-endian, BGR(A) or 5-5-5) into RGBA.
void DecodeColor(const uint8_t* p, int bits, uint8_t* rgba)
{
    switch (bits) {
    case 8:
        rgba[0] = rgba[1] = rgba[2] = p[0];
        rgba[3] = 255;
        break;
    case 15:
    case 16: {
        // Five bits per channel, red highest, and the top bit is ignored. The shift by 3 leaves
        // the low bits zero, so full red, 0x7C00, becomes 248 and not 255.
        const unsigned v = LoadLE16(p);
        rgba[0] = uint8_t(((v >> 10) & 31) << 3);
        rgba[1] = uint8_t(((v >> 5) & 31) << 3);
        rgba[2] = uint8_t((v & 31) << 3);
        rgba[3] = 255;
        break;
    }
    case 24:
        rgba[0] = p[2];
        rgba[1] = p[1];
        rgba[2] = p[0];
        rgba[3] = 255;
        break;
    // Reached with 32 bits, the one other size the callers let through; alpha is kept as stored.
    default:
        rgba[0] = p[2];
        rgba[1] = p[1];
        rgba[2] = p[0];
        rgba[3] = p[3];
        break;
    }
}

// The colour map, already turned into RGBA entries.
std::vector<uint8_t> ReadColorMap(CByteReader& in, const STgaHeader& h)
{
    if (h.colorMapType == 0)
        return {};
    const int bits = h.mapEntryBits;
    if (bits != 15 && bits != 16 && bits != 24 && bits != 32)
        throw CException(FormatString("%s : FAILED : unsupported colour-map entry size %d", kRead, bits));
    // Rounds up to whole bytes: 15 and 16 bits take 2, 24 bits take 3 and 32 bits take 4.
    const size_t entryBytes = size_t(bits + 7) / 8;
    const uint8_t* src = in.Take(entryBytes * h.mapLength);
    std::vector<uint8_t> map(size_t(h.mapLength) * 4);
    for (size_t i = 0; i < h.mapLength; ++i)
        DecodeColor(src + i * entryBytes, bits, &map[i * 4]);
    return map;
}

// Turns one stored pixel into RGBA, through the colour map when there is one.
struct SPixelDecoder
{
    int bits;
    const std::vector<uint8_t>* map; // null for direct colour
    uint16_t mapFirst;

    void operator()(const uint8_t* p, uint8_t* rgba) const
    {
        if (!map) {
            DecodeColor(p, bits, rgba);
            return;
        }
        // The subtraction wraps round when the index is below mapFirst, which the first test below
        // catches. With mapFirst 16, a stored 20 selects entry 4, at byte 16 of the map.
        const size_t index = size_t(p[0]) - mapFirst;
        if (p[0] < mapFirst || index * 4 >= map->size())
            throw CException(FormatString("%s : FAILED : colour index %u outside the colour map", kRead, p[0]));
        std::memcpy(rgba, map->data() + index * 4, 4);
    }
};

// Decodes count pixels in file order into out (RGBA).
void ReadPixels(CByteReader& in, bool rle, size_t count, size_t pixelBytes, const SPixelDecoder& decode, uint8_t* out)
{
    size_t done = 0;
    while (done < count) {
        if (!rle) {
            decode(in.Take(pixelBytes), out + done * 4);
            ++done;
            continue;
        }
        const uint8_t packet = in.U8();
        // The low seven bits hold the length less one, so a packet covers 1 to 128 pixels: 0x83
        // repeats one pixel four times, 0x03 is followed by four separate ones. Cutting the run to
        // what is left keeps the last packet from writing past out. Packets may run across row
        // ends, as count spans the whole image.
        const size_t run = std::min<size_t>((packet & 0x7F) + 1, count - done);
        if (packet & 0x80) {
            uint8_t rgba[4];
            decode(in.Take(pixelBytes), rgba);
            for (size_t i = 0; i < run; ++i)
                std::memcpy(out + (done + i) * 4, rgba, 4);
        } else {
            for (size_t i = 0; i < run; ++i)
                decode(in.Take(pixelBytes), out + (done + i) * 4);
        }
        done += run;
    }
}

// Rows are stored bottom to top unless bit 5 is set, and left to right
// unless bit 4 is set; the image record is always top-left first.
void Orient(CImage& image, bool bottomUp, bool rightToLeft)
{
    uint32_t* px = reinterpret_cast<uint32_t*>(image.m_data.data());
    const size_t w = size_t(image.m_width), h = size_t(image.m_height);
    // Swapping goes to the middle only; going on to h would swap every row back. With an odd
    // height the middle row stays in place.
    if (bottomUp)
        for (size_t y = 0; y < h / 2; ++y)
            std::swap_ranges(px + y * w, px + (y + 1) * w, px + (h - 1 - y) * w);
    if (rightToLeft)
        for (size_t y = 0; y < h; ++y)
            std::reverse(px + y * w, px + (y + 1) * w);
}

} // namespace

// Header, ID field, colour map and pixels are read through one cursor, so each step must consume
// exactly its own part before the next begins.
void ReadTGA(CFile& file, CImage& image)
{
    const std::vector<uint8_t> bytes = ReadRest(file);
    CByteReader in(bytes.data(), bytes.size(), kRead);
    const STgaHeader h = ReadHeader(in);
    // Bit 3 marks run-length encoding; without it types 9, 10 and 11 become 1, 2 and 3.
    const int type = h.imageType & ~8;
    const bool rle = (h.imageType & 8) != 0;
    const int bits = h.bitsPerPixel;
    const bool supported = (type == 1 && bits == 8 && h.colorMapType == 1) || (type == 3 && bits == 8) ||
        (type == 2 && (bits == 16 || bits == 24 || bits == 32));
    if (!supported)
        throw CException(
            FormatString("%s : FAILED : unsupported image type %d with %d bits per pixel", kRead, h.imageType, bits));
    in.Skip(h.idLength);
    // A grey or true-colour image may carry a map as well. It is read even then, because the
    // pixels start after it.
    const std::vector<uint8_t> map = ReadColorMap(in, h);

    const size_t pixelBytes = size_t(bits) / 8;
    // The largest size, 65535 x 65535, does not fit in 32 bits.
    const int64_t pixels = int64_t(h.width) * h.height;
    // Raw data needs every byte; a run-length packet covers at most 128 pixels.
    const int64_t reachable = int64_t(in.GetRemaining()) * (rle ? 128 : 1) / int64_t(rle ? 1 : pixelBytes);
    // Checked before allocating, so a short file cannot ask for a huge image. With 100 bytes left,
    // raw 24-bit data reaches 33 pixels and run-length data at most 12800. The latter is only an
    // upper bound; the reader still throws if the packets end early.
    if (pixels > reachable)
        throw CException(FormatString("%s : FAILED : %dx%d pixels do not fit in the %zu bytes left", kRead, h.width,
                                      h.height, in.GetRemaining()));
    AllocateImage(image, h.width, h.height, kRead);
    // The decoder only points at map, which must outlive ReadPixels.
    const SPixelDecoder decode{bits, type == 1 ? &map : nullptr, h.mapFirst};
    ReadPixels(in, rle, size_t(pixels), pixelBytes, decode, image.m_data.data());
    // Turned only after decoding, because runs follow the file's order and may span rows.
    Orient(image, (h.descriptor & 0x20) == 0, (h.descriptor & 0x10) != 0);
}

void EncodeTGA(const CImage& image, CFile& file)
{
    const char* const who = "CBitmapIO::WriteTGA(...)";
    std::vector<uint8_t> scratch;
    // The pixels may lie in scratch, so it has to live until the last row is written.
    const uint8_t* px = GetStandardPixels(image, scratch, who);
    // Width and height are 16-bit fields in the header; a larger value would be cut off.
    if (image.m_width > 0xFFFF || image.m_height > 0xFFFF)
        throw CException(FormatString("%s : FAILED : %dx%d is too large for TGA", who, image.m_width, image.m_height));
    // Type 2 with 32 bits per pixel is raw true colour, and the last byte, 0, means rows from
    // bottom to top, left to right.
    uint8_t header[18] = {0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0};
    StoreLE16(header + 12, uint16_t(image.m_width));
    StoreLE16(header + 14, uint16_t(image.m_height));
    WriteAll(file, header, sizeof(header), who);
    const size_t w = size_t(image.m_width);
    std::vector<uint8_t> row(w * 4);
    // Starts at the last row to match the header. The counter is signed, so it can drop to -1 and
    // end the loop.
    for (int32_t y = image.m_height - 1; y >= 0; --y) {
        const uint8_t* src = px + size_t(y) * w * 4;
        for (size_t x = 0; x < w; ++x) {
            // Red and blue change places, as the file stores BGRA; DecodeColor undoes this on
            // reading.
            row[x * 4 + 0] = src[x * 4 + 2];
            row[x * 4 + 1] = src[x * 4 + 1];
            row[x * 4 + 2] = src[x * 4 + 0];
            row[x * 4 + 3] = src[x * 4 + 3];
        }
        WriteAll(file, row.data(), row.size(), who);
    }
}

} // namespace Engine::Resources::Detail
