// PSD: our own reader of the merged image of a Photoshop file (grey,
// bitmap, indexed, RGB and CMYK; 1, 8 or 16 bits per sample; raw or
// PackBits-compressed). Layers are not read. All state lives in locals.
#include "engine/resources/detail/Codecs.h"

#include "engine/core/Exception.h"

#include <algorithm>
#include <cstring>

namespace Engine::Resources::Detail {

namespace {

const char* const kRead = "CBitmapIO::ReadPSD(...)";

enum EPsdMode : uint16_t
{
    ModeBitmap = 0,
    ModeGrey = 1,
    ModeIndexed = 2,
    ModeRGB = 3,
    ModeCMYK = 4,
};

struct SPsdHeader
{
    uint16_t channels = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint16_t depth = 0;
    uint16_t mode = 0;
};

SPsdHeader ReadHeader(CByteReader& in)
{
    if (std::memcmp(in.Take(4), "8BPS", 4) != 0 || in.U16BE() != 1)
        throw CException(FormatString("%s : FAILED : not a version 1 PSD file", kRead));
    in.Skip(6);
    SPsdHeader h;
    h.channels = in.U16BE();
    h.height = in.U32BE();
    h.width = in.U32BE();
    h.depth = in.U16BE();
    h.mode = in.U16BE();
    if (h.channels < 1 || h.channels > 24)
        throw CException(FormatString("%s : FAILED : %u channels", kRead, h.channels));
    const bool depthOk = h.mode == ModeBitmap ? h.depth == 1 : (h.depth == 8 || h.depth == 16);
    if (!depthOk || h.mode > ModeCMYK)
        throw CException(FormatString("%s : FAILED : mode %u with depth %u not supported", kRead, h.mode, h.depth));
    CheckImageSize(kRead, h.width, h.height);
    return h;
}

// Channels of the file that make the picture (the rest are skipped).
size_t UsedChannels(const SPsdHeader& h)
{
    size_t need = 1, use = 1;
    switch (h.mode) {
    case ModeRGB:
        need = 3;
        use = 4;
        break;
    case ModeCMYK:
        need = 4;
        use = 5;
        break;
    default:
        break;
    }
    if (h.channels < need)
        throw CException(
            FormatString("%s : FAILED : mode %u needs %zu channels, the file has %u", kRead, h.mode, need, h.channels));
    return std::min<size_t>(use, h.channels);
}

// PackBits of one row: a count byte below 0x80 is followed by count + 1
// literal bytes, one above 0x80 by a byte repeated 257 - count times, and
// 0x80 itself does nothing (encoders such as ImageMagick end rows with it).
// A last packet that runs past the row is cut; false when the row's bytes
// end before the row is full.
bool UnpackRow(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize)
{
    size_t i = 0, done = 0;
    while (done < outSize && i < inSize) {
        const uint8_t count = in[i++];
        if (count == 0x80)
            continue;
        if (count > 0x80) {
            if (i == inSize)
                break;
            const size_t run = std::min<size_t>(257 - count, outSize - done);
            std::memset(out + done, in[i++], run);
            done += run;
        } else {
            const size_t run = std::min({size_t(count) + 1, inSize - i, outSize - done});
            std::memcpy(out + done, in + i, run);
            i += run;
            done += run;
        }
    }
    return done == outSize;
}

// The used channels' planes, each rowBytes x height, one after another.
std::vector<uint8_t> ReadPlanes(CByteReader& in, const SPsdHeader& h, size_t used, size_t rowBytes)
{
    const uint16_t compression = in.U16BE();
    if (compression > 1)
        throw CException(FormatString("%s : FAILED : compression %u not supported", kRead, compression));
    const size_t planeBytes = rowBytes * h.height;
    // Raw planes need every byte; a two-byte PackBits run gives at most 128.
    const size_t reachable = compression ? in.GetRemaining() * 64 : in.GetRemaining();
    if (planeBytes > reachable / used)
        throw CException(FormatString("%s : FAILED : %ux%u pixels do not fit in the %zu bytes left", kRead, h.width,
                                      h.height, in.GetRemaining()));
    std::vector<uint8_t> planes(planeBytes * used);
    if (compression == 0) {
        std::memcpy(planes.data(), in.Take(planes.size()), planes.size());
        return planes;
    }
    // Every row of every channel has its stored byte count, and the next
    // row starts after them, whatever this row's packets decode to.
    const uint8_t* counts = in.Take(size_t(h.channels) * h.height * 2);
    for (size_t c = 0; c < used; ++c) {
        for (size_t y = 0; y < h.height; ++y) {
            const uint8_t* count = counts + (c * h.height + y) * 2;
            const size_t size = size_t(count[0]) << 8 | count[1];
            if (!UnpackRow(in.Take(size), size, planes.data() + c * planeBytes + y * rowBytes, rowBytes))
                throw CException(FormatString("%s : FAILED : row %zu of channel %zu is short of its %zu bytes", kRead,
                                              y, c, rowBytes));
        }
    }
    return planes;
}

// Sample x of a row, as 8 bits: the high byte of 16-bit samples; 1-bit
// samples are ink (0) or paper (255).
uint8_t Sample(const uint8_t* row, size_t x, uint16_t depth)
{
    if (depth == 8)
        return row[x];
    if (depth == 16)
        return row[x * 2];
    return (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
}

void Compose(const SPsdHeader& h, const std::vector<uint8_t>& planes, size_t used, size_t rowBytes,
             const uint8_t* palette, CImage& image)
{
    AllocateImage(image, h.width, h.height, kRead);
    const size_t planeBytes = rowBytes * h.height;
    uint8_t* dst = image.m_data.data();
    for (size_t y = 0; y < h.height; ++y) {
        uint8_t s[5] = {0, 0, 0, 255, 255};
        for (size_t x = 0; x < h.width; ++x, dst += 4) {
            for (size_t c = 0; c < used; ++c)
                s[c] = Sample(planes.data() + c * planeBytes + y * rowBytes, x, h.depth);
            switch (h.mode) {
            case ModeIndexed:
                dst[0] = palette[s[0]];
                dst[1] = palette[256 + s[0]];
                dst[2] = palette[512 + s[0]];
                dst[3] = 255;
                break;
            case ModeRGB:
                std::memcpy(dst, s, 4);
                break;
            case ModeCMYK:
                for (int c = 0; c < 3; ++c)
                    dst[c] = uint8_t((unsigned(s[c]) * s[3]) >> 8);
                dst[3] = s[4];
                break;
            default:
                dst[0] = dst[1] = dst[2] = s[0];
                dst[3] = 255;
                break;
            }
        }
    }
}

} // namespace

void ReadPSD(CFile& file, CImage& image)
{
    const std::vector<uint8_t> bytes = ReadRest(file);
    CByteReader in(bytes.data(), bytes.size(), kRead);
    const SPsdHeader h = ReadHeader(in);
    const size_t used = UsedChannels(h);
    const uint32_t colorDataSize = in.U32BE();
    const uint8_t* palette = in.Take(colorDataSize);
    if (h.mode == ModeIndexed && colorDataSize < 768)
        throw CException(FormatString("%s : FAILED : indexed image without a palette", kRead));
    in.Skip(in.U32BE()); // image resources
    in.Skip(in.U32BE()); // layers and masks
    const size_t rowBytes = (size_t(h.width) * h.depth + 7) / 8;
    const std::vector<uint8_t> planes = ReadPlanes(in, h, used, rowBytes);
    Compose(h, planes, used, rowBytes, palette, image);
}

} // namespace Engine::Resources::Detail
