/*
 * Makes a predictable gradient picture, measures how far two images differ, and assembles TGA,
 * PSD, PVR and DDS files byte by byte. Each builder appends header fields in file order through
 * the two integer writers, little-endian for all formats but PSD, and then adds the caller's pixel
 * bytes. The header values are not checked against the data, which lets tests describe damaged
 * files with the same calls. Field order and width are therefore everything: one field added or
 * resized shifts all that follow.
 */
#include "engine/resources/tests/ImageFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace EngineTest {

namespace {

// Appends the low bytes of v, lowest first: 0x0102 in 2 bytes becomes 02 01. At most 4 bytes make
// sense, as a larger shift would exceed the 32-bit value.
void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// The same with the highest byte first, as PSD needs: 0x0102 becomes 01 02.
void PutBE(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// PackBits of one row: runs of equal bytes as repeats, the rest literal.
void PackRow(std::vector<uint8_t>& out, const uint8_t* row, size_t size)
{
    size_t i = 0;
    while (i < size) {
        size_t run = 1;
        while (i + run < size && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 2) {
            // A repeat of n bytes is stored as 257 - n, so 3 gives 0xFE and the longest run, 128,
            // gives 0x81. The no-op byte 0x80 cannot come out of this.
            out.push_back(uint8_t(257 - run));
            out.push_back(row[i]);
        } else {
            // The byte at i differs from the next one or is the last, so it is always literal. The
            // loop then stops before a byte that begins an equal pair, leaving that pair to the
            // next repeat. The row 7 7 8 9 packs to FF 07 01 08 09.
            size_t lit = 1;
            while (i + lit < size && lit < 128 && !(i + lit + 1 < size && row[i + lit] == row[i + lit + 1]))
                ++lit;
            out.push_back(uint8_t(lit - 1));
            out.insert(out.end(), row + i, row + i + lit);
            run = lit;
        }
        i += run;
    }
}

} // namespace

CBitmapIO::CImage MakeTestImage(int32_t width, int32_t height)
{
    CBitmapIO::CImage image;
    image.m_width = width;
    image.m_height = height;
    image.m_data.resize(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &image.m_data[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Red rises from 40 to at most 189, green from 60 to at most 209, and blue falls from
            // 200 to no less than 101, so colours keep clear of both ends of the range. Alpha
            // falls from 255 to no less than 56, by column only.
            p[0] = uint8_t(40 + x * 150 / std::max(width, 1));
            p[1] = uint8_t(60 + y * 150 / std::max(height, 1));
            p[2] = uint8_t(200 - (x + y) * 100 / std::max(width + height, 1));
            p[3] = uint8_t(255 - x * 200 / std::max(width, 1));
        }
    }
    return image;
}

int MaxChannelError(const CBitmapIO::CImage& a, const CBitmapIO::CImage& b)
{
    // Comparing the data sizes too keeps the loop inside both buffers when one image is still
    // compressed or has a narrower format.
    if (a.m_width != b.m_width || a.m_height != b.m_height || a.m_data.size() != b.m_data.size())
        return 255;
    int worst = 0;
    for (size_t i = 0; i < a.m_data.size(); ++i)
        worst = std::max(worst, std::abs(int(a.m_data[i]) - int(b.m_data[i])));
    return worst;
}

bool LoadBytes(const std::vector<uint8_t>& bytes, CBitmapIO::CImage& image)
{
    return CBitmapIO::LoadFromMemory(bytes.data(), int32_t(bytes.size()), image, false);
}

std::vector<uint8_t> MakeTga(uint8_t imageType, uint8_t bitsPerPixel, uint8_t descriptor, uint16_t width,
                             uint16_t height, const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& colorMap,
                             uint8_t mapEntryBits)
{
    std::vector<uint8_t> out;
    // Rounds up to whole bytes: 15 bits take 2 and 24 bits take 3. Without a map this is 0, and
    // the entry count below must avoid dividing by it.
    const size_t entryBytes = (mapEntryBits + 7) / 8;
    out.push_back(0); // ID length
    out.push_back(colorMap.empty() ? 0 : 1);
    out.push_back(imageType);
    PutLE(out, 0, 2); // first entry
    PutLE(out, uint32_t(entryBytes ? colorMap.size() / entryBytes : 0), 2);
    out.push_back(mapEntryBits);
    PutLE(out, 0, 4); // origin
    PutLE(out, width, 2);
    PutLE(out, height, 2);
    out.push_back(bitsPerPixel);
    out.push_back(descriptor);
    out.insert(out.end(), colorMap.begin(), colorMap.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::vector<uint8_t> MakePsd(uint16_t mode, uint16_t channels, uint16_t depth, uint32_t width, uint32_t height,
                             const std::vector<uint8_t>& planes, bool packBits, const std::vector<uint8_t>& colorData)
{
    std::vector<uint8_t> out = {'8', 'B', 'P', 'S'};
    PutBE(out, 1, 2);
    PutBE(out, 0, 4);
    PutBE(out, 0, 2);
    PutBE(out, channels, 2);
    // Height comes before width in a PSD header, and in the PVR and DDS headers below.
    PutBE(out, height, 4);
    PutBE(out, width, 4);
    PutBE(out, depth, 2);
    PutBE(out, mode, 2);
    PutBE(out, uint32_t(colorData.size()), 4);
    out.insert(out.end(), colorData.begin(), colorData.end());
    PutBE(out, 0, 4); // image resources
    PutBE(out, 0, 4); // layers and masks
    PutBE(out, packBits ? 1 : 0, 2);
    if (!packBits) {
        out.insert(out.end(), planes.begin(), planes.end());
        return out;
    }
    // Rows are padded to whole bytes: 2 pixels of 1 bit take 1 byte, 2 pixels of 16 bits take 4.
    const size_t rowBytes = (size_t(width) * depth + 7) / 8;
    const size_t rows = size_t(channels) * height;
    // All the byte counts come before the packed data in the file, so the rows are packed into a
    // buffer of their own first.
    std::vector<uint8_t> packed;
    std::vector<uint16_t> counts;
    for (size_t r = 0; r < rows && (r + 1) * rowBytes <= planes.size(); ++r) {
        const size_t before = packed.size();
        PackRow(packed, planes.data() + r * rowBytes, rowBytes);
        counts.push_back(uint16_t(packed.size() - before));
    }
    // If the planes ran short, the missing rows get a count of 0, so the count table still has one
    // entry for each row of each channel.
    counts.resize(rows);
    for (uint16_t c : counts)
        PutBE(out, c, 2);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

std::vector<uint8_t> MakePackedPsd(uint16_t mode, uint16_t channels, uint16_t depth, uint32_t width, uint32_t height,
                                   const std::vector<std::vector<uint8_t>>& rows)
{
    std::vector<uint8_t> out = MakePsd(mode, channels, depth, width, height, {}, false);
    // With no planes given, the file ends in the two-byte word for raw data. It is cut off and
    // replaced by 1 for PackBits.
    out.resize(out.size() - 2); // the compression word
    PutBE(out, 1, 2);
    for (const std::vector<uint8_t>& row : rows)
        PutBE(out, uint32_t(row.size()), 2);
    for (const std::vector<uint8_t>& row : rows)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

std::vector<uint8_t> MakePvr(uint32_t pixelType, uint32_t width, uint32_t height, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    // Eleven words, the tag and a final count make 44 + 4 + 4 = 52 bytes, the header size stored
    // in the first word. Types 24 and 12 are marked as 2 bits per pixel, others as 4.
    for (uint32_t v : {52u, height, width, 0u, pixelType | 0x8000u, uint32_t(data.size()),
                       pixelType == 24 || pixelType == 12 ? 2u : 4u, 0u, 0u, 0u, 0u})
        PutLE(out, v, 4);
    out.insert(out.end(), {'P', 'V', 'R', '!'});
    PutLE(out, 1, 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> MakeMaskedDds(uint32_t width, uint32_t height, uint32_t bitCount, const uint32_t masks[4],
                                   bool alphaPixels, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
    PutLE(out, 124, 4);
    PutLE(out, 0x100F, 4);
    PutLE(out, height, 4);
    PutLE(out, width, 4);
    PutLE(out, width * bitCount / 8, 4);
    PutLE(out, 0, 4);
    PutLE(out, 1, 4);
    // These eleven zero words bring the file to byte 76, where the pixel format block starts. The
    // whole header, with its tag, is 128 bytes.
    for (int i = 0; i < 11; ++i)
        PutLE(out, 0, 4);
    PutLE(out, 32, 4);
    PutLE(out, 0x40u | (alphaPixels ? 1u : 0u), 4);
    PutLE(out, 0, 4);
    PutLE(out, bitCount, 4);
    // The masks go in as red, green, blue, alpha.
    for (int i = 0; i < 4; ++i)
        PutLE(out, masks[i], 4);
    PutLE(out, 0x1000, 4);
    for (int i = 0; i < 4; ++i)
        PutLE(out, 0, 4);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

} // namespace EngineTest
