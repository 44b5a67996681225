/*
 * Turns DXT blocks into 32-bit pixels and back. Decoding is done here: DecodeDXT checks its
 * arguments, walks the blocks in storage order, lets DecodeDXTBlock fill a 64-byte tile and copies
 * out the part that lies inside the image. Compressing walks the same way, but GatherBlock fills
 * the tile from the image and squish encodes it. Both directions check the block buffer against
 * GetDXTDataSize and step by BlockBytes, so a change to either function affects both. No state is
 * kept between calls.
 */
#include "engine/graphics/DXTCodec.h"

#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"

#include <squish.h>

#include <algorithm>
#include <cstring>

namespace Engine::Graphics {

namespace {

// Channels of a palette entry, red first.
struct SColour
{
    int r, g, b;
};

// 5-6-5 widened by shifting, no bit replication: 31 becomes 248.
SColour Expand565(uint16_t c)
{
    return {(c >> 11) << 3, ((c >> 5) & 0x3F) << 2, (c & 0x1F) << 3};
}

// Bytes red, green, blue, alpha as one little-endian word.
uint32_t Pack(int r, int g, int b, uint32_t alpha)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | alpha << 24;
}

// The copy through memcpy asks no alignment of rgba. The word lands in the machine's own byte
// order, so red comes first on a little-endian machine.
void StorePixel(uint8_t* rgba, int i, uint32_t pixel)
{
    std::memcpy(rgba + 4 * i, &pixel, 4);
}

// The colour half of a block: 8 bytes. Only DXT1 has the three-colour mode.
void DecodeColourBlock(const uint8_t* block, bool dxt1, uint8_t* rgba)
{
    const uint16_t c0 = LoadLE16(block), c1 = LoadLE16(block + 2);
    const SColour a = Expand565(c0), b = Expand565(c1);
    uint32_t palette[4] = {Pack(a.r, a.g, a.b, 255), Pack(b.r, b.g, b.b, 255)};
    // The two raw 16-bit values choose the mode by their order: in DXT1, c0 above c1 means four
    // colours, equal or lower means three and a transparent entry. The other kinds take four
    // colours whatever the order.
    if (!dxt1 || c0 > c1) {
        // One third of the way from a to b, then two thirds, rounded to nearest by the + 1:
        // channels 248 and 0 give 497 / 3 = 165 here and 249 / 3 = 83 in the next entry.
        palette[2] = Pack((2 * a.r + b.r + 1) / 3, (2 * a.g + b.g + 1) / 3, (2 * a.b + b.b + 1) / 3, 255);
        palette[3] = Pack((a.r + 2 * b.r + 1) / 3, (a.g + 2 * b.g + 1) / 3, (a.b + 2 * b.b + 1) / 3, 255);
    } else {
        palette[2] = Pack((a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 255);
        palette[3] = 0; // transparent black
    }
    // Two bits per pixel, the first pixel in the lowest ones: pixel 5 reads bits 10 and 11.
    const uint32_t indices = LoadLE32(block + 4);
    for (int i = 0; i < 16; ++i)
        StorePixel(rgba, i, palette[(indices >> (2 * i)) & 3]);
}

// Has to run after DecodeColourBlock, which writes all four bytes of each pixel and would
// overwrite the alpha stored here.
void DecodeExplicitAlpha(const uint8_t* block, uint8_t* rgba)
{
    for (int i = 0; i < 16; ++i) {
        // Two pixels share a byte, the even one in the low half. Times 17 spreads 0..15 over the
        // full range: 8 becomes 136 and 15 becomes 255.
        const int nibble = (block[i / 2] >> (4 * (i % 2))) & 0xF;
        rgba[4 * i + 3] = static_cast<uint8_t>(nibble * 17);
    }
}

void DecodeInterpolatedAlpha(const uint8_t* block, uint8_t* rgba)
{
    const int a0 = block[0], a1 = block[1];
    uint8_t values[8] = {static_cast<uint8_t>(a0), static_cast<uint8_t>(a1)};
    if (a0 > a1) {
        // Six steps between the ends fill entries 2 to 7. With a0 255 and a1 0, k = 6 gives 1533 /
        // 7 = 219 in entry 2 and k = 1 gives 258 / 7 = 36 in entry 7.
        for (int k = 6; k >= 1; --k)
            values[8 - k] = static_cast<uint8_t>((k * a0 + (7 - k) * a1 + 3) / 7);
    } else {
        // Only four steps, entries 2 to 5, because fixed values take the last two. Equal ends land
        // here as well.
        for (int k = 4; k >= 1; --k)
            values[6 - k] = static_cast<uint8_t>((k * a0 + (5 - k) * a1 + 2) / 5);
        values[6] = 0;
        values[7] = 255;
    }
    // The 3-bit indices cross byte borders, so the six bytes are joined into one number first:
    // pixel 2 uses bits 6 to 8, which lie in two bytes.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        rgba[4 * i + 3] = values[(bits >> (3 * i)) & 7];
}

// Blocks along one side; 64-bit on the way so that sizes near INT32_MAX
// cannot overflow.
int32_t BlockCount(int32_t pixels)
{
    return int32_t((int64_t(pixels) + 3) / 4);
}

size_t BlockBytes(int32_t dxtKind)
{
    return dxtKind == 0 ? 8 : 16;
}

// BlockBytes and SquishFlags would treat an unknown kind as one of the 16-byte kinds, so this
// check comes before them.
void CheckKind(int32_t dxtKind, const char* method)
{
    if (dxtKind < 0 || dxtKind > 4)
        throw CException(FormatString("%s(...) : FAILED : unknown DXT variant %d", method, dxtKind));
}

int SquishFlags(int32_t dxtKind)
{
    const int variant = dxtKind == 0 ? squish::kDxt1 : dxtKind <= 2 ? squish::kDxt3 : squish::kDxt5;
    return variant | squish::kColourIterativeClusterFit;
}

// The 4 x 4 pixels at (bx, by), edge pixels repeated past the image.
void GatherBlock(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t bx, int32_t by,
                 bool premultiply, uint8_t* rgba)
{
    for (int y = 0; y < 4; ++y) {
        const int64_t sy = std::min<int64_t>(int64_t(by) * 4 + y, height - 1);
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(sy) * pitch;
        for (int x = 0; x < 4; ++x) {
            // With a width of 5, block 1 reads column 4 four times.
            const int64_t sx = std::min<int64_t>(int64_t(bx) * 4 + x, width - 1);
            uint8_t* out = rgba + 4 * (y * 4 + x);
            // Copied first and scaled in place, so alpha itself stays unchanged. A channel of 255
            // at alpha 255 becomes 65025 >> 8 = 254.
            std::memcpy(out, row + 4 * sx, 4);
            if (premultiply)
                for (int ch = 0; ch < 3; ++ch)
                    out[ch] = static_cast<uint8_t>(out[ch] * out[3] >> 8);
        }
    }
}

} // namespace

// Zero answers bad arguments as well as an empty image. The callers below reject bad ones first,
// since any buffer would be large enough for zero bytes. An image of 5 x 5 pixels of kind 0 needs
// 2 x 2 x 8 = 32 bytes.
uint64_t GetDXTDataSize(int32_t width, int32_t height, int32_t dxtKind)
{
    if (width < 0 || height < 0 || dxtKind < 0 || dxtKind > 4)
        return 0;
    return ((static_cast<uint64_t>(width) + 3) / 4) * ((static_cast<uint64_t>(height) + 3) / 4) * BlockBytes(dxtKind);
}

// Fills all 64 bytes of rgba and does not check the kind. In the 16-byte kinds the alpha half
// comes first and the colours start at byte 8.
void DecodeDXTBlock(int32_t dxtKind, const uint8_t* block, uint8_t* rgba)
{
    if (dxtKind == 0) {
        DecodeColourBlock(block, true, rgba);
        return;
    }
    DecodeColourBlock(block + 8, false, rgba);
    if (dxtKind <= 2)
        DecodeExplicitAlpha(block, rgba);
    else
        DecodeInterpolatedAlpha(block, rgba);
}

void DecodeDXT(int32_t width, int32_t height, int32_t dxtKind, const void* blocks, size_t blocksSize, void* pixels,
               int32_t pitch)
{
    CheckKind(dxtKind, "DecodeDXT");
    if (width < 0 || height < 0)
        throw CException(FormatString("DecodeDXT(...) : FAILED : bad size %dx%d", width, height));
    const uint64_t needed = GetDXTDataSize(width, height, dxtKind);
    if (blocksSize < needed)
        throw CException(FormatString("DecodeDXT(...) : FAILED : %zu bytes of blocks, %llu needed", blocksSize,
                                      static_cast<unsigned long long>(needed)));
    const uint8_t* block = static_cast<const uint8_t*>(blocks);
    uint8_t* out = static_cast<uint8_t*>(pixels);
    uint8_t rgba[64];
    for (int32_t by = 0; by < BlockCount(height); ++by) {
        // The block pointer moves in the inner loop only: blocks follow each other without padding
        // between block rows.
        for (int32_t bx = 0; bx < BlockCount(width); ++bx, block += BlockBytes(dxtKind)) {
            DecodeDXTBlock(dxtKind, block, rgba);
            const int64_t rows = std::min<int64_t>(4, height - int64_t(by) * 4);
            // With a width of 5, the second block has 5 - 4 = 1 column left to copy.
            const int64_t columns = std::min<int64_t>(4, width - int64_t(bx) * 4);
            for (int64_t y = 0; y < rows; ++y) {
                uint8_t* row = out + (int64_t(by) * 4 + y) * pitch + int64_t(bx) * 16;
                if (columns == 4)
                    std::memcpy(row, rgba + 16 * y, 16); // whole blocks: a fixed-size copy, inlined
                else
                    std::memcpy(row, rgba + 16 * y, static_cast<size_t>(columns) * 4);
            }
        }
    }
}

void CompressDXT(int32_t width, int32_t height, int32_t dxtKind, const void* pixels, int32_t pitch, void* blocks,
                 size_t blocksSize)
{
    CheckKind(dxtKind, "CompressDXT");
    if (width < 0 || height < 0)
        throw CException(FormatString("CompressDXT(...) : FAILED : bad size %dx%d", width, height));
    const uint64_t needed = GetDXTDataSize(width, height, dxtKind);
    if (blocksSize < needed)
        throw CException(FormatString("CompressDXT(...) : FAILED : room for %zu bytes of blocks, %llu needed",
                                      blocksSize, static_cast<unsigned long long>(needed)));
    const bool premultiply = dxtKind == 1 || dxtKind == 3;
    const int flags = SquishFlags(dxtKind);
    uint8_t* block = static_cast<uint8_t*>(blocks);
    uint8_t rgba[64];
    for (int32_t by = 0; by < BlockCount(height); ++by) {
        for (int32_t bx = 0; bx < BlockCount(width); ++bx, block += BlockBytes(dxtKind)) {
            GatherBlock(static_cast<const uint8_t*>(pixels), pitch, width, height, bx, by, premultiply, rgba);
            squish::Compress(rgba, block, flags);
        }
    }
}

} // namespace Engine::Graphics
