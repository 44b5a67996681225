/*
 * Converts an image between pixel formats, plain or compressed. ConvertPixels checks both buffers
 * and resolves the pitches, then Convert picks a path: a block copy for equal compression, a
 * decoder, the DXT encoder, or row kernels for two plain formats. Conversions with a compressed
 * side go through A8B8G8R8, in a temporary block when the caller's buffer is not in that format,
 * and call Convert again for the remaining step. Failures found here are thrown as CException.
 */
#include "engine/graphics/PixelConversion.h"

#include "engine/core/Exception.h"
#include "engine/graphics/DXTCodec.h"
#include "engine/graphics/PVRTCDecoder.h"
#include "engine/graphics/detail/PixelKernels.h"

#include <cstring>
#include <vector>

namespace Engine::Graphics {

namespace {

using Detail::SPixelRect;

// Pitches are resolved: never 0 for plain formats.
struct SSource
{
    const CPixelFormat& format;
    const uint8_t* data;
    size_t size;
    int32_t pitch;
};

struct STarget
{
    const CPixelFormat& format;
    uint8_t* data;
    size_t size;
    int32_t pitch;
};

[[noreturn]] void Fail(const char* reason)
{
    throw CException(FormatString("ConvertPixels(...) : FAILED : %s", reason));
}

// Pitch 0 means packed rows: 10 pixels of 4 bytes give 40. Compressed formats have no rows of
// pixels, so they get 0. The row length is computed in 64 bits so that a wide image is refused,
// not wrapped.
int32_t ResolvePitch(const CPixelFormat& format, int32_t width, int32_t pitch)
{
    if (!format.IsPlain())
        return 0;
    const int64_t rowBytes = int64_t(width) * format.GetBytesPerPixel();
    if (pitch == 0) {
        if (rowBytes > INT32_MAX)
            Fail("row too long");
        return static_cast<int32_t>(rowBytes);
    }
    if (pitch < rowBytes)
        Fail("pitch shorter than a row");
    return pitch;
}

// Pitch of a temporary block in the standard format.
int32_t PackedPitch(int32_t width)
{
    if (width > INT32_MAX / 4)
        Fail("image too wide");
    return width * 4;
}

void CheckBuffer(const CPixelFormat& format, int32_t width, int32_t height, int32_t pitch, size_t size)
{
    // Tested first because GetPixelBufferSize returns 0 for an invalid format, which would pass
    // the size test.
    if (!format.IsValid())
        Fail("invalid pixel format");
    if (GetPixelBufferSize(format, width, height, pitch) > size)
        Fail("buffer too small for the pixels");
}

// Declared ahead because the compressed paths and Convert call each other. The recursion ends
// because each nested call starts from a plain source, and the one made by ConvertToDXT also has a
// plain target.
void Convert(int32_t width, int32_t height, const SSource& src, const STarget& dst, int colorDither, int alphaDither);

// A compressed source is decoded into the standard format: straight into
// the destination when it is that format, else through a temporary block.
void ConvertFromCompressed(int32_t width, int32_t height, const SSource& src, const STarget& dst, int colorDither,
                           int alphaDither)
{
    // Decoding in place relies on the size and pitch checks ConvertPixels has already made on the
    // destination.
    const bool direct = dst.format == PixelFormatA8B8G8R8;
    std::vector<uint8_t> temporary;
    uint8_t* pixels = dst.data;
    int32_t pitch = dst.pitch;
    if (!direct) {
        pitch = PackedPitch(width);
        temporary.resize(size_t(pitch) * size_t(height));
        pixels = temporary.data();
    }
    if (src.format.IsDXT())
        DecodeDXT(width, height, src.format.m_dxtKind, src.data, src.size, pixels, pitch);
    else
        DecodePVRTC(width, height, src.format.m_pvrtc4Bit != 0, src.data, src.size, pixels, pitch);
    if (!direct)
        Convert(width, height, {PixelFormatA8B8G8R8, pixels, temporary.size(), pitch}, dst, colorDither, alphaDither);
}

void ConvertToDXT(int32_t width, int32_t height, const SSource& src, const STarget& dst)
{
    std::vector<uint8_t> temporary;
    const uint8_t* pixels = src.data;
    int32_t pitch = src.pitch;
    // The encoder is fed A8B8G8R8 only; a source already in that format is read in place with its
    // own pitch. Dithering is off for the step to the temporary block.
    if (src.format != PixelFormatA8B8G8R8) {
        pitch = PackedPitch(width);
        temporary.resize(size_t(pitch) * size_t(height));
        Convert(width, height, src, {PixelFormatA8B8G8R8, temporary.data(), temporary.size(), pitch}, 0, 0);
        pixels = temporary.data();
    }
    CompressDXT(width, height, dst.format.m_dxtKind, pixels, pitch, dst.data, dst.size);
}

bool SameCompression(const CPixelFormat& a, const CPixelFormat& b)
{
    return (a.IsDXT() && b.IsDXT() && a.m_dxtKind == b.m_dxtKind) ||
        (a.IsPVRTC() && b.IsPVRTC() && a.m_pvrtc4Bit == b.m_pvrtc4Bit);
}

void ConvertPlain(int32_t width, int32_t height, const SSource& src, const STarget& dst, int colorDither,
                  int alphaDither)
{
    const SPixelRect rect{width, height, src.data, src.pitch, dst.data, dst.pitch};
    // The shortcuts come before the generic kernel, which can handle dithering; the R4G4B4A4 one
    // is therefore taken only when both dither values are 0.
    if (src.format == dst.format) {
        Detail::CopyRows(rect, src.format.GetBytesPerPixel());
    } else if ((src.format == PixelFormatA8B8G8R8 && dst.format == PixelFormatA8R8G8B8) ||
               (src.format == PixelFormatA8R8G8B8 && dst.format == PixelFormatA8B8G8R8)) {
        Detail::SwapRedBlueRows(rect);
    } else if (colorDither == 0 && alphaDither == 0 && src.format == PixelFormatA8B8G8R8 &&
               dst.format == PixelFormatR4G4B4A4) {
        Detail::PackR4G4B4A4Rows(rect);
    } else {
        Detail::ConvertGenericRows(rect, Detail::MakeConversionPlan(src.format, dst.format, colorDither, alphaDither));
    }
}

void Convert(int32_t width, int32_t height, const SSource& src, const STarget& dst, int colorDither, int alphaDither)
{
    // This must come first: equal compression is copied block for block, while the next branch
    // would decode it, then encode it again or, for PVRTC, fail.
    if (SameCompression(src.format, dst.format)) {
        std::memcpy(dst.data, src.data, GetImageDataSize(src.format, width, height));
    } else if (!src.format.IsPlain()) {
        ConvertFromCompressed(width, height, src, dst, colorDither, alphaDither);
    } else if (dst.format.IsDXT()) {
        ConvertToDXT(width, height, src, dst);
    } else if (dst.format.IsPVRTC()) {
        Fail("no PVRTC encoder");
    } else {
        ConvertPlain(width, height, src, dst, colorDither, alphaDither);
    }
}

} // namespace

uint64_t GetPixelBufferSize(const CPixelFormat& format, int32_t width, int32_t height, int32_t pitch)
{
    if (width < 0 || height < 0 || pitch < 0 || !format.IsValid())
        return 0;
    if (!format.IsPlain())
        return GetImageDataSize(format, width, height);
    if (width == 0 || height == 0)
        return 0;
    const uint64_t rowBytes = uint64_t(width) * uint64_t(format.GetBytesPerPixel());
    const uint64_t step = pitch == 0 ? rowBytes : uint64_t(pitch);
    // The last row needs only its pixels, not a full pitch: 10 x 3 pixels of 4 bytes with pitch 64
    // need 64 * 2 + 40 = 168 bytes.
    return step * uint64_t(height - 1) + rowBytes;
}

void ConvertPixels(int32_t width, int32_t height, const CPixelFormat& srcFormat, const void* src, size_t srcSize,
                   int32_t srcPitch, const CPixelFormat& dstFormat, void* dst, size_t dstSize, int32_t dstPitch,
                   int colorDither, int alphaDither)
{
    if (width < 0 || height < 0 || srcPitch < 0 || dstPitch < 0)
        Fail("negative size or pitch");
    // Both checks run before the empty-image return, so an invalid format throws even for an image
    // without pixels. A pitch shorter than a row is caught later, by ResolvePitch.
    CheckBuffer(srcFormat, width, height, srcPitch, srcSize);
    CheckBuffer(dstFormat, width, height, dstPitch, dstSize);
    if (width == 0 || height == 0)
        return;
    const SSource source{srcFormat, static_cast<const uint8_t*>(src), srcSize,
                         ResolvePitch(srcFormat, width, srcPitch)};
    const STarget target{dstFormat, static_cast<uint8_t*>(dst), dstSize, ResolvePitch(dstFormat, width, dstPitch)};
    Convert(width, height, source, target, colorDither, alphaDither);
}

} // namespace Engine::Graphics
