// JPEG 2000 (the JP2 file format) through OpenJPEG, with stream functions
// over the codec file.
#include "engine/resources/detail/Codecs.h"

#include "engine/core/Exception.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Engine::Resources::Detail {

namespace {

// Moves images between JP2 files and four-byte pixels. OpenJPEG pulls and pushes the file through
// the stream callbacks here, while its first error message is collected in a string that ends up
// in the exception. Reading checks the size from the header before decoding, then checks the
// components before samples are scaled to 8 bits. Writing copies either the three colour channels
// or a single one into an OpenJPEG image and encodes that. The OpenJPEG objects sit in owning
// pointers, so a throw at any step releases them.
const char* const kRead = "CBitmapIO::ReadJPEG2000(...)";
const char* const kWrite = "CBitmapIO::WriteJPEG2000(...)";
constexpr OPJ_SIZE_T kChunk = 64 * 1024;

// OpenJPEG takes a result of -1 as the end of the stream, so end of file and read errors both
// return it. The cap of 1 << 30 keeps the count within int32_t; a shorter read than asked for is
// allowed.
OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user)
{
    const int32_t n = static_cast<CFile*>(user)->Read(buffer, int32_t(std::min<OPJ_SIZE_T>(count, 1u << 30)));
    return n > 0 ? OPJ_SIZE_T(n) : OPJ_SIZE_T(-1);
}

OPJ_SIZE_T StreamWrite(void* buffer, OPJ_SIZE_T count, void* user)
{
    const int32_t n = static_cast<CFile*>(user)->Write(buffer, int32_t(std::min<OPJ_SIZE_T>(count, 1u << 30)));
    return n > 0 ? OPJ_SIZE_T(n) : OPJ_SIZE_T(-1);
}

// Turns the relative skip into an absolute position, computed in 64 bits so it can be tested
// against the int32_t range of Seek. OpenJPEG expects the skipped count back, or -1 on failure.
OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user)
{
    auto* file = static_cast<CFile*>(user);
    const int64_t target = int64_t(file->Tell()) + count;
    if (target < 0 || target > INT32_MAX || file->Seek(int32_t(target), CFile::kFromStart) < 0)
        return -1;
    return count;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T position, void* user)
{
    if (position < 0 || position > INT32_MAX)
        return OPJ_FALSE;
    return static_cast<CFile*>(user)->Seek(int32_t(position), CFile::kFromStart) >= 0 ? OPJ_TRUE : OPJ_FALSE;
}

void IgnoreMessage(const char*, void*) {}

// Only the first message is kept, as later ones often just report that an outer step failed too.
void KeepError(const char* message, void* user)
{
    auto* text = static_cast<CString*>(user);
    if (text->IsEmpty())
        *text = CString(message);
}

struct SCodecDeleter
{
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct SStreamDeleter
{
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct SImageDeleter
{
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using CCodecPtr = std::unique_ptr<opj_codec_t, SCodecDeleter>;
using CStreamPtr = std::unique_ptr<opj_stream_t, SStreamDeleter>;
using CImagePtr = std::unique_ptr<opj_image_t, SImageDeleter>;

CStreamPtr MakeStream(CFile& file, bool input)
{
    CStreamPtr stream(opj_stream_create(kChunk, input ? OPJ_TRUE : OPJ_FALSE));
    if (!stream)
        throw CException(FormatString("%s : FAILED : OpenJPEG could not start", input ? kRead : kWrite));
    // No free function is given, so destroying the stream leaves the file alone. The file must
    // outlive the stream.
    opj_stream_set_user_data(stream.get(), &file, nullptr);
    if (input) {
        const int32_t size = file.GetSize(), position = file.Tell();
        // OpenJPEG needs the length to know how much input is left. It counts from the current
        // position: a size of 1000 at position 200 gives 800.
        opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(size > position ? size - position : 0));
        opj_stream_set_read_function(stream.get(), StreamRead);
    } else {
        opj_stream_set_write_function(stream.get(), StreamWrite);
    }
    opj_stream_set_skip_function(stream.get(), StreamSkip);
    opj_stream_set_seek_function(stream.get(), StreamSeek);
    return stream;
}

// The codec keeps the address of the error string, so the string must live as long as the codec;
// both callers declare it first.
void SetHandlers(opj_codec_t* codec, CString& error)
{
    opj_set_info_handler(codec, IgnoreMessage, nullptr);
    opj_set_warning_handler(codec, IgnoreMessage, nullptr);
    opj_set_error_handler(codec, KeepError, &error);
}

// Every used component must cover the whole image at full resolution.
void CheckComponents(const opj_image_t& image, uint32_t used, uint32_t width, uint32_t height)
{
    for (uint32_t c = 0; c < used; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        // Sample indexes each component as width by height, so a subsampled or missing one cannot
        // be used. A precision of 1 to 31 also keeps the shifts in Sample defined.
        if (!comp.data || comp.w != width || comp.h != height || comp.dx != 1 || comp.dy != 1 || comp.prec < 1 ||
            comp.prec > 31)
            throw CException(FormatString("%s : FAILED : component %u does not match the image", kRead, c));
    }
}

uint8_t Sample(const opj_image_comp_t& comp, size_t i)
{
    int64_t v = comp.data[i];
    // Signed samples are moved up by half their range: at 8 bits, -128 becomes 0 and 127 becomes
    // 255. 64-bit arithmetic leaves room for the sum.
    if (comp.sgnd)
        v += int64_t(1) << (comp.prec - 1);
    // Scaling is by shift only: 65535 at 16 bits becomes 255, and 15 at 4 bits becomes 240. Values
    // outside the range of their precision are clamped below.
    v = comp.prec > 8 ? v >> (comp.prec - 8) : v << (8 - comp.prec);
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

void ReadJPEG2000(CFile& file, CImage& image, bool& isGrey)
{
    // Stays false through every failure and is set to its real value after the last pixel.
    isGrey = false;
    CString error;
    CStreamPtr stream = MakeStream(file, true);
    CCodecPtr codec(opj_create_decompress(OPJ_CODEC_JP2));
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    SetHandlers(codec.get(), error);
    opj_image_t* raw = nullptr;
    if (!opj_setup_decoder(codec.get(), &parameters) || !opj_read_header(stream.get(), codec.get(), &raw))
        throw CException(FormatString("%s : FAILED : bad header (%s)", kRead, error.c_str()));
    CImagePtr decoded(raw);
    // The image may start away from the origin of its grid: x0 = 16 and x1 = 116 give a width of
    // 100. The 64-bit difference turns negative instead of wrapping when the corners are reversed.
    const int64_t width = int64_t(raw->x1) - raw->x0, height = int64_t(raw->y1) - raw->y0;
    CheckImageSize(kRead, width, height);
    if (raw->numcomps != 1 && raw->numcomps != 3)
        throw CException(FormatString("%s : FAILED : %u components (1 or 3 are supported)", kRead, raw->numcomps));
    // The size and component count were checked on the header alone, so an unsupported image is
    // refused before the costly decoding.
    if (!opj_decode(codec.get(), stream.get(), raw) || !opj_end_decompress(codec.get(), stream.get()))
        throw CException(FormatString("%s : FAILED : decoder failure (%s)", kRead, error.c_str()));
    CheckComponents(*raw, raw->numcomps, uint32_t(width), uint32_t(height));
    AllocateImage(image, width, height, kRead);
    const size_t pixels = size_t(width) * size_t(height);
    uint8_t* dst = image.m_data.data();
    const bool rgb = raw->numcomps == 3;
    for (size_t i = 0; i < pixels; ++i, dst += 4) {
        dst[0] = Sample(raw->comps[0], i);
        dst[1] = rgb ? Sample(raw->comps[1], i) : dst[0];
        dst[2] = rgb ? Sample(raw->comps[2], i) : dst[0];
        dst[3] = 255;
    }
    isGrey = !rgb;
}

void EncodeJPEG2000(const CImage& image, CFile& file, int channel, float rate)
{
    std::vector<uint8_t> scratch;
    const uint8_t* px = GetStandardPixels(image, scratch, kWrite);
    if (channel > 3)
        throw CException(FormatString("%s : FAILED : channel %d is not 0 to 3", kWrite, channel));
    // A negative channel writes red, green and blue without alpha; 0 to 3 writes that one channel
    // as a grey image.
    const uint32_t components = channel < 0 ? 3 : 1;
    opj_image_cmptparm_t params[3] = {};
    for (opj_image_cmptparm_t& p : params) {
        p.dx = p.dy = 1;
        p.w = uint32_t(image.m_width);
        p.h = uint32_t(image.m_height);
        p.prec = 8;
        p.sgnd = 0;
    }
    CImagePtr out(opj_image_create(components, params, components == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY));
    if (!out)
        throw CException(FormatString("%s : FAILED : out of memory", kWrite));
    // opj_image_create sizes the components but leaves the image's own extent to the caller.
    out->x1 = uint32_t(image.m_width);
    out->y1 = uint32_t(image.m_height);
    const size_t pixels = size_t(image.m_width) * size_t(image.m_height);
    for (uint32_t c = 0; c < components; ++c)
        for (size_t i = 0; i < pixels; ++i)
            out->comps[c].data[i] = px[i * 4 + (components == 1 ? size_t(channel) : c)];

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // The rate is a compression ratio, so 20 asks for about 20:1. Zero, also used for negative
    // rates, asks for no loss. The rate takes effect through cp_disto_alloc.
    parameters.tcp_rates[0] = rate > 0 ? rate : 0;
    parameters.cp_disto_alloc = 1;
    // The colour transform works across three components, so it is off for a single channel.
    parameters.tcp_mct = components == 3 ? 1 : 0;
    // Each resolution level halves the image: small images get fewer.
    const int32_t smaller = std::min(image.m_width, image.m_height);
    // With the default of 6 and a shorter side of 20, 32 is too large and 16 fits, so 5 levels
    // remain. A side of 1 ends at one level.
    while (parameters.numresolution > 1 && (1 << (parameters.numresolution - 1)) > smaller)
        --parameters.numresolution;
    CString error;
    CCodecPtr codec(opj_create_compress(OPJ_CODEC_JP2));
    SetHandlers(codec.get(), error);
    CStreamPtr stream = MakeStream(file, false);
    // The calls must run in this order, and the first failure stops the chain. Ending the
    // compression goes back to fill in a box length, which is why the output stream needs its seek
    // function too.
    if (!opj_setup_encoder(codec.get(), &parameters, out.get()) ||
        !opj_start_compress(codec.get(), out.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get()))
        throw CException(FormatString("%s : FAILED : encoder failure (%s)", kWrite, error.c_str()));
}

} // namespace Engine::Resources::Detail
