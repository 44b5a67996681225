// PNG through libpng, with read and write functions over the codec file.
// libpng reports errors by longjmp: the functions that set the jump point
// hold no object with a destructor between setjmp and the libpng calls, and
// turn the jump into a CException once libpng's state is freed.
#include "engine/resources/detail/Codecs.h"

#include "engine/core/Exception.h"
#include "engine/core/String.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace Engine::Resources::Detail {

namespace {

const char* const kRead = "CBitmapIO::ReadPNG(...)";
const char* const kWrite = "CBitmapIO::WritePNG(...)";

// What the error callback leaves for the code after the jump.
struct SPngContext
{
    CFile* file = nullptr;
    char message[256] = {};
};

void OnError(png_structp png, png_const_charp message)
{
    auto* context = static_cast<SPngContext*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof(context->message), "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep data, png_size_t length)
{
    auto* context = static_cast<SPngContext*>(png_get_io_ptr(png));
    size_t got = 0;
    while (got < length) {
        const size_t chunk = std::min<size_t>(length - got, 1u << 30);
        const int32_t n = context->file->Read(data + got, int32_t(chunk));
        if (n <= 0)
            png_error(png, "read Error");
        got += size_t(n);
    }
}

void WriteData(png_structp png, png_bytep data, png_size_t length)
{
    auto* context = static_cast<SPngContext*>(png_get_io_ptr(png));
    size_t done = 0;
    while (done < length) {
        const int32_t n = context->file->Write(data + done, int32_t(std::min<size_t>(length - done, 1u << 30)));
        if (n <= 0)
            png_error(png, "write Error");
        done += size_t(n);
    }
}

void FlushData(png_structp) {}

// Deflate turns one compressed byte into at most 1032 bytes; the slack covers
// the stream's first bytes and the chunk framing read ahead.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 4096;

// Sets up the transforms that turn every PNG into 8-bit RGBA and checks the
// size, also against what the rest of the file can inflate to, so that a
// small file cannot claim a huge image and have it allocated. Returns false
// (with context->message set) when the size is refused.
bool PrepareRead(png_structp png, png_infop info, SPngContext& context, png_uint_32& width, png_uint_32& height,
                 bool& isGrey)
{
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    try {
        CheckImageSize(kRead, width, height);
    } catch (const CException&) {
        std::snprintf(context.message, sizeof(context.message), "image of %ux%u is over the size limit",
                      unsigned(width), unsigned(height));
        return false;
    }
    // The filtered rows hold at least every pixel's bits.
    const uint64_t bitsPerPixel = uint64_t(png_get_channels(png, info)) * png_get_bit_depth(png, info);
    const uint64_t leastRawBytes = uint64_t(width) * height * bitsPerPixel / 8;
    const int64_t remaining = int64_t(context.file->GetSize()) - context.file->Tell();
    const uint64_t mostRawBytes = uint64_t(remaining > 0 ? remaining : 0) * kMaxInflateRatio + kInflateSlack;
    if (leastRawBytes > mostRawBytes) {
        std::snprintf(context.message, sizeof(context.message),
                      "image of %ux%u needs more data than the file's %lld remaining bytes can hold", unsigned(width),
                      unsigned(height), (long long)remaining);
        return false;
    }
    const int colorType = png_get_color_type(png, info);
    isGrey = (colorType & PNG_COLOR_MASK_COLOR) == 0;
    png_set_expand(png); // palette, low bit depths and transparency
    png_set_strip_16(png); // 16-bit samples keep their high byte
    if (isGrey)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool PrepareSafely(png_structp png, png_infop info, SPngContext& context, png_uint_32& width, png_uint_32& height,
                   bool& isGrey)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    return PrepareRead(png, info, context, width, height, isGrey);
}

// Decodes into pixels (width x height x 4 bytes, allocated by the caller
// after PrepareRead). Returns false with context.message on a libpng error.
bool DecodeRows(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

} // namespace

void ReadPNG(CFile& file, CImage& image, bool& isGrey)
{
    SPngContext context;
    context.file = &file;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw CException(FormatString("%s : FAILED : libpng could not start", kRead));
    }
    png_set_read_fn(png, &context, ReadData);
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_WARN_USE);
    png_uint_32 width = 0, height = 0;
    bool ok = PrepareSafely(png, info, context, width, height, isGrey);
    std::vector<png_bytep> rows;
    if (ok) {
        AllocateImage(image, width, height, kRead);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = image.m_data.data() + size_t(y) * width * 4;
        ok = DecodeRows(png, info, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        throw CException(FormatString("%s : FAILED : %s", kRead, context.message));
}

namespace {

// Writes the rows; false with context.message on a libpng error.
bool EncodeRows(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, int colorType, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

void EncodePNG(const CImage& image, CFile& file, bool withAlpha, int channel)
{
    std::vector<uint8_t> scratch;
    const uint8_t* px = GetStandardPixels(image, scratch, kWrite);
    if (!withAlpha && channel > 3)
        throw CException(FormatString("%s : FAILED : channel %d is not 0 to 3", kWrite, channel));
    const size_t w = size_t(image.m_width), h = size_t(image.m_height);
    const size_t components = withAlpha ? 4 : (channel < 0 ? 3 : 1);
    // Rows in the file's layout: the pixels themselves for RGBA, else packed.
    std::vector<uint8_t> packed;
    std::vector<png_bytep> rows(h);
    if (components == 4) {
        for (size_t y = 0; y < h; ++y)
            rows[y] = const_cast<png_bytep>(px + y * w * 4);
    } else {
        packed.resize(w * h * components);
        for (size_t i = 0; i < w * h; ++i)
            for (size_t c = 0; c < components; ++c)
                packed[i * components + c] = px[i * 4 + (components == 1 ? size_t(channel) : c)];
        for (size_t y = 0; y < h; ++y)
            rows[y] = packed.data() + y * w * components;
    }
    const int colorType = components == 4 ? PNG_COLOR_TYPE_RGBA
        : components == 3                 ? PNG_COLOR_TYPE_RGB
                                          : PNG_COLOR_TYPE_GRAY;
    SPngContext context;
    context.file = &file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw CException(FormatString("%s : FAILED : libpng could not start", kWrite));
    }
    png_set_write_fn(png, &context, WriteData, FlushData);
    const bool ok = EncodeRows(png, info, png_uint_32(w), png_uint_32(h), colorType, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok)
        throw CException(FormatString("%s : FAILED : %s", kWrite, context.message));
}

} // namespace Engine::Resources::Detail
