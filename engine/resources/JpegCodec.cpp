// JPEG through libjpeg, with source and destination managers over the codec
// file. libjpeg reports errors through error_exit, which longjmps back to the
// function that set the jump point; those functions hold no object with a
// destructor across the libjpeg calls and throw only after cleaning up.
#include "engine/resources/detail/Codecs.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <memory>

namespace Engine::Resources::Detail {

namespace {

// Decodes JPEG files to RGBA and encodes images as colour or single-channel JPEG. The public
// functions set up the managers, own the buffers and do the throwing, while the libjpeg calls that
// can fail run inside helpers that return false after a jump. Reading has two such helpers, with
// the image allocated between them once the output size is known. The callbacks get their own
// state by casting libjpeg's manager pointers back to the structs around them. Whatever the
// outcome, the libjpeg struct is destroyed before an exception leaves.
const char* const kRead = "CBitmapIO::ReadJPEG(...)";
const char* const kWrite = "CBitmapIO::WriteJPEG(...)";
constexpr size_t kBufferSize = 64 * 1024;

// Real progressive files have a dozen scans; a crafted one can have
// thousands, each a full pass over the image.
constexpr int kMaxScans = 256;

// The manager must stay the first member: libjpeg holds a pointer to it, and the callbacks cast
// that pointer back to the whole struct. The message is filled before each jump or refusal, and
// the final exception quotes it.
struct SJpegError
{
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct SJpegProgress
{
    jpeg_progress_mgr manager;
    SJpegError* error;
};

// libjpeg calls this repeatedly while it works. Scan 256 still passes; scan 257 fills the message
// itself and jumps, without going through OnErrorExit.
void OnProgress(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number <= kMaxScans)
        return;
    auto* progress = reinterpret_cast<SJpegProgress*>(info->progress);
    std::snprintf(progress->error->message, sizeof(progress->error->message), "more than %d scans", kMaxScans);
    longjmp(progress->error->jump, 1);
}

// libjpeg requires that error_exit does not return. The message is formatted before the jump,
// while the error's details are still at hand.
void OnErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<SJpegError*>(info->err);
    info->err->format_message(info, error->message);
    longjmp(error->jump, 1);
}

// libjpeg's warnings (a file cut short, corrupt data it decoded around) go to
// the engine log: the image still loads, but it may be damaged.
void OnOutputMessage(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    CLog::GetInstance().WriteLine("%s : WARNING : %s", info->is_decompressor ? kRead : kWrite, message);
}

// As in SJpegError, the manager comes first so that info->src can be cast back. The file is
// borrowed.
struct SJpegSource
{
    jpeg_source_mgr manager;
    CFile* file;
    JOCTET buffer[kBufferSize];
};

void InitSource(j_decompress_ptr) {}

// Called when the buffer is used up. It always supplies at least one byte and returns TRUE, so
// libjpeg never suspends to wait for input.
boolean FillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<SJpegSource*>(info->src);
    const int32_t n = source->file->Read(source->buffer, int32_t(kBufferSize));
    // Read errors are handled like the end of the file: a warning is issued and decoding finishes
    // with what has arrived.
    if (n <= 0) {
        // A file that ends early is finished with an end-of-image marker.
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        source->manager.bytes_in_buffer = 2;
    } else {
        source->manager.bytes_in_buffer = size_t(n);
    }
    source->manager.next_input_byte = source->buffer;
    return TRUE;
}

// Skips may span several buffers: with 65536 bytes left, a skip of 100000 drops them all, refills
// and passes 34464 more. At the end of the file each refill still brings two bytes, so the loop
// ends. Zero or negative counts do nothing.
void SkipInputData(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<SJpegSource*>(info->src);
    while (count > 0) {
        if (size_t(count) <= source->manager.bytes_in_buffer) {
            source->manager.next_input_byte += count;
            source->manager.bytes_in_buffer -= size_t(count);
            return;
        }
        count -= long(source->manager.bytes_in_buffer);
        FillInputBuffer(info);
    }
}

void TermSource(j_decompress_ptr) {}

// Header, size check and start; false when refused (message set).
bool StartDecompress(jpeg_decompress_struct& info, SJpegError& error)
{
    jpeg_read_header(&info, TRUE);
    // Other colour spaces, such as CMYK, are refused here because they are not converted to RGBA.
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
        info.jpeg_color_space != JCS_RGB) {
        std::snprintf(error.message, sizeof(error.message), "colour space %d not supported",
                      int(info.jpeg_color_space));
        return false;
    }
    // The limits are checked on the header alone, before jpeg_start_decompress allocates its
    // working memory. The product is taken in 64 bits so it cannot wrap.
    const uint32_t maxSide = uint32_t(CBitmapIO::kMaxDimension);
    if (int64_t(info.image_width) * info.image_height > CBitmapIO::GetMaxPixels() || info.image_width > maxSide ||
        info.image_height > maxSide) {
        std::snprintf(error.message, sizeof(error.message), "image of %ux%u is over the size limit",
                      unsigned(info.image_width), unsigned(info.image_height));
        return false;
    }
    // Grey and RGB both come out as RGBA with alpha 255.
    info.out_color_space = JCS_EXT_RGBA;
    // For a file with several scans this already reads all of them, so the scan limit usually
    // strikes here. It also sets output_width and output_height, which ReadJPEG needs for the
    // allocation.
    jpeg_start_decompress(&info);
    return true;
}

// The libjpeg steps, each behind its own jump point: no local of these
// functions changes after setjmp, so none can be clobbered.
bool StartSafely(jpeg_decompress_struct& info, SJpegError& error, jpeg_source_mgr* source, jpeg_progress_mgr* progress)
{
    if (setjmp(error.jump))
        return false;
    // This clears the struct except for the error manager, so src and progress can only be set
    // afterwards, and err must be set before.
    jpeg_create_decompress(&info);
    info.src = source;
    info.progress = progress;
    return StartDecompress(info, error);
}

bool DecodeSafely(jpeg_decompress_struct& info, SJpegError& error, uint8_t* pixels)
{
    // The jump point of StartSafely ended when that function returned, and jumping to it would be
    // undefined, so a new one is set.
    if (setjmp(error.jump))
        return false;
    const size_t pitch = size_t(info.output_width) * 4;
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and selects the next
    // row. Finishing is only allowed once all rows are read.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + size_t(info.output_scanline) * pitch;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

void ReadJPEG(CFile& file, CImage& image)
{
    jpeg_decompress_struct info = {};
    SJpegError error;
    // On the heap because of its 64 KB buffer.
    std::unique_ptr<SJpegSource> source(new SJpegSource);
    // jpeg_std_error fills in every handler, so the replacements must come after it.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnErrorExit;
    error.manager.output_message = OnOutputMessage;
    error.message[0] = 0;
    source->file = &file;
    // Zeroing leaves bytes_in_buffer at 0, which makes libjpeg call FillInputBuffer for its first
    // byte.
    source->manager = {};
    source->manager.init_source = InitSource;
    source->manager.fill_input_buffer = FillInputBuffer;
    source->manager.skip_input_data = SkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = TermSource;
    SJpegProgress progress = {};
    progress.manager.progress_monitor = OnProgress;
    progress.error = &error;
    bool ok = StartSafely(info, error, &source->manager, &progress.manager);
    if (ok) {
        // AllocateImage may throw, so it runs outside the jump helpers. The libjpeg struct has no
        // destructor and has to be destroyed by hand before the exception goes on.
        try {
            AllocateImage(image, info.output_width, info.output_height, kRead);
        } catch (...) {
            jpeg_destroy_decompress(&info);
            throw;
        }
        ok = DecodeSafely(info, error, image.m_data.data());
    }
    // Reached after success and failure alike. Because info started zeroed, this also works when
    // creating it failed.
    jpeg_destroy_decompress(&info);
    if (!ok)
        throw CException(FormatString("%s : FAILED : %s", kRead, error.message));
}

namespace {

struct SJpegDestination
{
    jpeg_destination_mgr manager;
    CFile* file;
    bool failed;
    JOCTET buffer[kBufferSize];
};

void InitDestination(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<SJpegDestination*>(info->dest);
    dest->manager.next_output_byte = dest->buffer;
    dest->manager.free_in_buffer = kBufferSize;
}

// A short write counts as a failure. Nothing to write is a success and does not touch the file.
bool Flush(SJpegDestination* dest, size_t count)
{
    return count == 0 || dest->file->Write(dest->buffer, int32_t(count)) == int32_t(count);
}

// libjpeg calls this when the buffer is full and expects all of it to be written; free_in_buffer
// is not up to date at that point and must not be used for the count.
boolean EmptyOutputBuffer(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<SJpegDestination*>(info->dest);
    if (!Flush(dest, kBufferSize))
        ERREXIT(info, JERR_FILE_WRITE);
    dest->manager.next_output_byte = dest->buffer;
    dest->manager.free_in_buffer = kBufferSize;
    return TRUE;
}

// Called by jpeg_finish_compress for the last, partly filled buffer: with 65000 bytes free, 536
// are written. After an error it is not called, so the file may end early.
void TermDestination(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<SJpegDestination*>(info->dest);
    if (!Flush(dest, kBufferSize - dest->manager.free_in_buffer))
        ERREXIT(info, JERR_FILE_WRITE);
}

// Gathers the input so that CompressSafely needs no objects of its own. The rows are borrowed and
// must stay alive during the call.
struct SJpegInput
{
    const uint8_t* rows;
    size_t width, height, pitch;
    int components;
    J_COLOR_SPACE space;
    int quality;
};

// All of libjpeg's work behind one jump point (see StartSafely).
bool CompressSafely(jpeg_compress_struct& info, SJpegError& error, jpeg_destination_mgr* dest, const SJpegInput& input)
{
    if (setjmp(error.jump))
        return false;
    jpeg_create_compress(&info);
    info.dest = dest;
    info.image_width = JDIMENSION(input.width);
    info.image_height = JDIMENSION(input.height);
    info.input_components = input.components;
    // jpeg_set_defaults chooses the file's colour space from this value, so it must be set first.
    info.in_color_space = input.space;
    jpeg_set_defaults(&info);
    // Comes after the defaults, which would reset the quality. TRUE limits the quantisation values
    // to the baseline range; libjpeg itself clamps the quality to 1 to 100.
    jpeg_set_quality(&info, input.quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(input.rows + size_t(info.next_scanline) * input.pitch);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

void EncodeJPEG(const CImage& image, CFile& file, int quality, int channel)
{
    std::vector<uint8_t> scratch;
    const uint8_t* px = GetStandardPixels(image, scratch, kWrite);
    if (channel > 3)
        throw CException(FormatString("%s : FAILED : channel %d is not 0 to 3", kWrite, channel));
    const size_t w = size_t(image.m_width), h = size_t(image.m_height);
    std::vector<uint8_t> grey;
    // A negative channel means colour. Otherwise the chosen byte of each pixel is gathered into a
    // tight plane of w bytes per row.
    if (channel >= 0) {
        grey.resize(w * h);
        for (size_t i = 0; i < w * h; ++i)
            grey[i] = px[i * 4 + size_t(channel)];
    }
    jpeg_compress_struct info = {};
    SJpegError error;
    std::unique_ptr<SJpegDestination> dest(new SJpegDestination);
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnErrorExit;
    error.manager.output_message = OnOutputMessage;
    error.message[0] = 0;
    dest->file = &file;
    dest->manager = {};
    dest->manager.init_destination = InitDestination;
    dest->manager.empty_output_buffer = EmptyOutputBuffer;
    dest->manager.term_destination = TermDestination;
    // Colour input keeps its four-byte pixels, and the RGBX layout makes libjpeg ignore the fourth
    // byte, so alpha is not stored. Both vectors belong to this function, and a jump ends in
    // CompressSafely, so it skips no destructor.
    const SJpegInput input{channel < 0 ? px : grey.data(),
                           w,
                           h,
                           channel < 0 ? w * 4 : w,
                           channel < 0 ? 4 : 1,
                           channel < 0 ? JCS_EXT_RGBX : JCS_GRAYSCALE,
                           quality};
    const bool ok = CompressSafely(info, error, &dest->manager, input);
    jpeg_destroy_compress(&info);
    if (!ok)
        throw CException(FormatString("%s : FAILED : %s", kWrite, error.message));
}

} // namespace Engine::Resources::Detail
