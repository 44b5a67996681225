// ConvertPixels over a fuzz-chosen source (predefined or arbitrary
// descriptor, compressed blocks included), size, pitch and dither options,
// with the remaining input as the source pixels. The destination buffer is
// exactly as large as the conversion needs, so AddressSanitizer catches any
// write past it; refused input must come back as CException.
#include "engine/core/Exception.h"
#include "engine/graphics/PixelConversion.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

const CPixelFormat kSources[] = {
    PixelFormatA8B8G8R8, PixelFormatA8R8G8B8, PixelFormatR8G8B8,   PixelFormatB8G8R8, PixelFormatR5G6B5,
    PixelFormatR5G5B5A1, PixelFormatR4G4B4A4, PixelFormatA1B5G5R5, PixelFormatDXT1,   PixelFormatDXT2,
    PixelFormatDXT3,     PixelFormatDXT4,     PixelFormatDXT5,     PixelFormatPVRTC2, PixelFormatPVRTC4,
};

// Mostly the standard format; block compression only now and then, as
// squish's best fit is slow.
const CPixelFormat kTargets[] = {
    PixelFormatA8B8G8R8, PixelFormatA8B8G8R8, PixelFormatA8B8G8R8, PixelFormatA8B8G8R8,
    PixelFormatA8B8G8R8, PixelFormatA8B8G8R8, PixelFormatA8B8G8R8, PixelFormatA8B8G8R8,
    PixelFormatA8R8G8B8, PixelFormatR5G6B5,   PixelFormatR4G4B4A4, PixelFormatR8G8B8,
    PixelFormatB5G6R5,   PixelFormatA1B5G5R5, PixelFormatDXT1,     PixelFormatDXT4,
};

struct SReader
{
    const uint8_t* data;
    size_t size;
    uint8_t Byte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
    int32_t Int32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return int32_t(v);
    }
};

CPixelFormat ReadSource(SReader& in)
{
    const uint8_t choice = in.Byte();
    if (choice < 0xF0)
        return kSources[choice % (sizeof(kSources) / sizeof(kSources[0]))];
    // An arbitrary descriptor, as a damaged file could carry.
    CPixelFormat f;
    int32_t* fields[] = {&f.m_redBits,      &f.m_redShift,  &f.m_greenBits, &f.m_greenShift,
                         &f.m_blueBits,     &f.m_blueShift, &f.m_alphaBits, &f.m_alphaShift,
                         &f.m_bitsPerPixel, &f.m_kind,      &f.m_dxtKind,   &f.m_pvrtc4Bit};
    for (int32_t* field : fields)
        *field = (choice & 1) ? in.Int32() : int8_t(in.Byte());
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SReader in{data, size};
    const CPixelFormat source = ReadSource(in);
    const CPixelFormat target = kTargets[in.Byte() % (sizeof(kTargets) / sizeof(kTargets[0]))];
    const int32_t width = in.Byte() % 80, height = in.Byte() % 80;
    const uint8_t pitchByte = in.Byte();
    const int32_t srcPitch = pitchByte & 0x80 ? int32_t(pitchByte & 0x7F) * 4 : 0;
    const int32_t dstPitch = pitchByte & 0x40 ? width * 4 + (pitchByte & 7) : 0;
    const uint8_t dither = in.Byte();
    const uint64_t dstSize = GetPixelBufferSize(target, width, height, dstPitch);
    std::vector<uint8_t> src(in.data, in.data + in.size);
    std::vector<uint8_t> dst(static_cast<size_t>(dstSize));
    try {
        ConvertPixels(width, height, source, src.data(), src.size(), srcPitch, target, dst.data(), dst.size(), dstPitch,
                      dither & 3, (dither >> 2) & 3);
    } catch (const CException&) {}
    return 0;
}
