/*
 * Detects, decodes and writes image files on top of the separate codecs. A load peeks at the
 * header, rewinds, decodes into a temporary image, and then either replaces the caller's image or
 * merges alpha into it. Codecs report failure by throwing; LoadInto and RunWriter turn CException
 * and out-of-memory into a false result. The vector forms of the writers run the file forms over a
 * CMemoryFile. The one piece of state shared between calls is the pixel limit.
 */
#include "engine/resources/BitmapIO.h"

#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/resources/detail/Codecs.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>

namespace Engine::Resources {

namespace {

// Atomic because images may be decoded on worker threads while the limit is read or set; it
// applies to the whole process.
std::atomic<int64_t> g_maxPixels{CBitmapIO::kDefaultMaxPixels};

// Both arguments must hold at least count bytes; the callers check the header length first.
bool Matches(const uint8_t* bytes, const char* magic, size_t count)
{
    return std::memcmp(bytes, magic, count) == 0;
}

// A TGA header the TGA reader can take: a known image type, a colour-map
// flag of 0 or 1, a depth of 8, 16, 24 or 32 bits and a non-empty size.
// (The image type is checked too: without it a third of all random files
// would pass as TGA.)
bool IsTGAHeader(const uint8_t* h)
{
    // Clearing bit 3 folds the run-length encoded types onto the plain ones: 9, 10 and 11 become
    // 1, 2 and 3, so 10 & ~8 gives 2.
    const uint8_t type = h[2] & ~8;
    const bool knownType = (type >= 1 && type <= 3) && h[1] <= 1;
    const uint8_t bpp = h[16];
    const int width = LoadLE16(h + 12);
    const int height = LoadLE16(h + 14);
    return knownType && (bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32) && width > 0 && height > 0;
}

// count is the number of bytes really read, and no test looks beyond it. Formats with a signature
// come before TGA, which has none at the front and is recognised only by plausible fields. A PVR
// header still gets past the TGA test, because its byte 2 is 0 and that is no known image type.
CBitmapIO::EFormat DetectFromBytes(const uint8_t* h, int32_t count)
{
    // The signature tests up to JPEG 2000 reach as far as byte 7, so anything shorter is unknown.
    if (count < 8)
        return CBitmapIO::FormatUnknown;
    // The hex escape ends before P, which is not a hex digit, so the literal is the byte 0x89
    // followed by PNG.
    if (Matches(h, "\x89PNG", 4))
        return CBitmapIO::FormatPNG;
    if (h[0] == 0xFF && h[1] == 0xD8)
        return CBitmapIO::FormatJPEG;
    if (Matches(h, "8BPS", 4))
        return CBitmapIO::FormatPSD;
    if (Matches(h, "DDS ", 4))
        return CBitmapIO::FormatDDS;
    if (Matches(h, "FIMG", 4))
        return CBitmapIO::FormatFIMG;
    // A JP2 file opens with a box whose four length bytes come before its type, hence the offset
    // of 4.
    if (Matches(h + 4, "jP  ", 4))
        return CBitmapIO::FormatJPEG2000;
    // A TGA header is 18 bytes long, and the test reads up to byte 16.
    if (count >= 18 && IsTGAHeader(h))
        return CBitmapIO::FormatTGA;
    // The first four bytes are 52 in little-endian order and the tag fills bytes 44 to 47, so at
    // least 48 bytes are needed.
    if (count >= 48 && h[0] == 52 && h[1] == 0 && h[2] == 0 && h[3] == 0 && Matches(h + 44, "PVR!", 4))
        return CBitmapIO::FormatPVR;
    return CBitmapIO::FormatUnknown;
}

// Decodes into a fresh image; throws on failure.
void Decode(CBitmapIO::EFormat format, CBitmapIO::CFile& file, CBitmapIO::CImage& out, bool decodeDxt, bool decodePvrtc,
            bool& isGrey)
{
    using namespace Detail;
    // Readers that do not report greyness leave this false, so their images replace the pixels
    // instead of being merged.
    isGrey = false;
    switch (format) {
    case CBitmapIO::FormatJPEG:
        ReadJPEG(file, out);
        // Set for colour JPEGs too, so with alphaOnly a JPEG gives only alpha and never replaces
        // the colours.
        isGrey = true;
        break;
    case CBitmapIO::FormatJPEG2000:
        ReadJPEG2000(file, out, isGrey);
        break;
    case CBitmapIO::FormatTGA:
        ReadTGA(file, out);
        break;
    case CBitmapIO::FormatDDS:
        ReadDDS(file, out, decodeDxt);
        break;
    case CBitmapIO::FormatPSD:
        ReadPSD(file, out);
        break;
    case CBitmapIO::FormatPNG:
        ReadPNG(file, out, isGrey);
        break;
    case CBitmapIO::FormatFIMG:
        ReadFIMG(file, out);
        break;
    case CBitmapIO::FormatPVR:
        ReadPVR(file, out, decodePvrtc);
        break;
    default:
        throw CException("CBitmapIO::Load(...) : FAILED : unknown image format");
    }
}

// JPEG (its grey value or first component), greyscale PNG and one-component
// JPEG 2000 supply only the alpha of an image of the same size; byte 0 of
// each decoded pixel holds it.
void CheckSameSize(const CBitmapIO::CImage& image, const CBitmapIO::CImage& decoded)
{
    // Must run before MergeAlpha, which walks the decoded pixels by the image's own count.
    if (decoded.m_width != image.m_width || decoded.m_height != image.m_height)
        throw CException(FormatString("CBitmapIO::Load(...) : FAILED : alpha image is %dx%d, the image %dx%d",
                                      decoded.m_width, decoded.m_height, image.m_width, image.m_height));
}

// Checks the target before writing, so a refused merge changes nothing. Pixels take four bytes
// with alpha last: for pixel 2, byte 8 of the decoded image goes to byte 11 of the target.
void MergeAlpha(CBitmapIO::CImage& image, const CBitmapIO::CImage& decoded)
{
    const size_t pixels = size_t(image.m_width) * size_t(image.m_height);
    if (image.m_format != Graphics::PixelFormatA8B8G8R8 || image.m_data.size() < pixels * 4)
        throw CException("CBitmapIO::Load(...) : FAILED : the image has no 32-bit pixels to take alpha");
    uint8_t* dst = image.m_data.data();
    const uint8_t* src = decoded.m_data.data();
    for (size_t i = 0; i < pixels; ++i)
        dst[i * 4 + 3] = src[i * 4];
}

// out is cleared before the encoder runs, so it stays empty on failure; partial output dies with
// the local file. For the same reason out must not be the m_data of the image being written.
bool WriteToMemory(std::vector<uint8_t>& out, const std::function<bool(CBitmapIO::CFile&)>& write)
{
    CBitmapIO::CMemoryFile file;
    out.clear();
    if (!write(file))
        return false;
    out = file.TakeBuffer();
    return true;
}

// Turns an encoder's exceptions into a log line and false. who is needed only for out-of-memory,
// since a CException brings its own text. Bytes that already reached the caller's file are not
// taken back.
bool RunWriter(const char* who, const std::function<void()>& encode)
{
    try {
        encode();
        return true;
    } catch (const CException& e) {
        CLog::GetInstance().WriteLine("%s", e.what());
    } catch (const std::bad_alloc&) {
        CLog::GetInstance().WriteLine("CBitmapIO::%s(...) : FAILED : out of memory", who);
    }
    return false;
}

} // namespace

void CBitmapIO::CImage::Clear()
{
    m_width = 0;
    m_height = 0;
    // Swapping with a temporary frees the memory, whereas clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_data);
    m_format = Graphics::PixelFormatA8B8G8R8;
}

CBitmapIO::CFile::~CFile() = default;

// The bytes are not copied, so they must outlive the view. A negative size counts as 0. data must
// not be null when size is positive, because a null view selects the object's own, still empty
// buffer.
CBitmapIO::CMemoryFile::CMemoryFile(const void* data, int32_t size)
    : m_pView(static_cast<const uint8_t*>(data)), m_size(std::max(size, 0))
{}

int32_t CBitmapIO::CMemoryFile::Read(void* buffer, int32_t count)
{
    if (count <= 0 || m_position >= m_size)
        return 0;
    // The position is below the size here, so the difference is positive. With size 130 and
    // position 100, a request for 100 bytes gives 30.
    const int32_t n = std::min(count, m_size - m_position);
    const uint8_t* base = m_pView ? m_pView : m_buffer.data();
    std::memcpy(buffer, base + m_position, size_t(n));
    m_position += n;
    return n;
}

int32_t CBitmapIO::CMemoryFile::Write(const void* buffer, int32_t count)
{
    if (m_pView || count <= 0)
        return 0;
    // Added in 64 bits so that the sum cannot overflow; a write that would end past INT32_MAX is
    // refused whole.
    const int64_t end = int64_t(m_position) + count;
    if (end > INT32_MAX)
        return 0;
    // The buffer's length serves as capacity, while m_size is the real file length. An end of 300
    // grows it from 128 over 256 to 512. New bytes are zero, so a gap left by seeking past the end
    // reads as zeros.
    if (size_t(end) > m_buffer.size()) {
        size_t capacity = std::max<size_t>(m_buffer.size(), 128);
        while (capacity < size_t(end))
            capacity *= 2;
        m_buffer.resize(capacity);
    }
    std::memcpy(m_buffer.data() + m_position, buffer, size_t(count));
    m_position = int32_t(end);
    // Overwriting earlier bytes does not shorten the file.
    m_size = std::max(m_size, m_position);
    return count;
}

int32_t CBitmapIO::CMemoryFile::Seek(int32_t position, int origin)
{
    // Any other origin value counts as from the start. A refused target leaves the position
    // unchanged.
    int64_t target = position;
    if (origin == kFromCurrent)
        target += m_position;
    else if (origin == kFromEnd)
        target += m_size;
    if (target < 0 || target > INT32_MAX)
        return -1;
    // Past the end is allowed for writing; reads there return nothing.
    m_position = int32_t(target);
    return m_position;
}

std::vector<uint8_t> CBitmapIO::CMemoryFile::TakeBuffer()
{
    std::vector<uint8_t> out;
    if (m_pView)
        out.assign(m_pView, m_pView + m_size);
    else {
        // Cuts off the spare capacity, so the result holds only bytes up to the file size.
        m_buffer.resize(size_t(m_size));
        out.swap(m_buffer);
    }
    // Dropping the view also turns the object into an empty, writable buffer.
    m_pView = nullptr;
    m_size = m_position = 0;
    return out;
}

void CBitmapIO::SetMaxPixels(int64_t maxPixels)
{
    // A limit of 0 or less becomes 1.
    g_maxPixels = std::max<int64_t>(maxPixels, 1);
}

int64_t CBitmapIO::GetMaxPixels()
{
    return g_maxPixels;
}

CBitmapIO::EFormat CBitmapIO::DetectFormat(CFile& file)
{
    const int32_t start = file.Tell();
    uint8_t header[52] = {};
    int32_t count = 0;
    // A short read is not yet the end of the file, so reading goes on until the header is full or
    // nothing more comes.
    while (count < int32_t(sizeof(header))) {
        const int32_t n = file.Read(header + count, int32_t(sizeof(header)) - count);
        if (n <= 0)
            break;
        count += n;
    }
    // The decoders read from the current position, so the peeked bytes must be given back.
    file.Seek(start, CFile::kFromStart);
    return DetectFromBytes(header, count);
}

namespace {

// Load's work; false with the reason for the log in why.
bool LoadInto(CBitmapIO::CImage& image, CBitmapIO::CFile& file, bool alphaOnly, bool decodeDxt, bool decodePvrtc,
              std::string& why)
{
    // Decoding goes into a separate image, so a codec that fails halfway never touches the
    // caller's pixels.
    CBitmapIO::CImage decoded;
    try {
        const CBitmapIO::EFormat format = CBitmapIO::DetectFormat(file);
        bool isGrey = false;
        Decode(format, file, decoded, decodeDxt, decodePvrtc, isGrey);
        // With alphaOnly, JPEG, PNG and JPEG 2000 must match the image's
        // size; grey ones then give only alpha, colour ones (PNG, JPEG 2000)
        // replace the pixels. Sprite files store alpha packs in all three.
        const bool sized = alphaOnly &&
            (format == CBitmapIO::FormatJPEG || format == CBitmapIO::FormatPNG || format == CBitmapIO::FormatJPEG2000);
        if (sized)
            CheckSameSize(image, decoded);
        // With alphaOnly, a same-size grey PNG is merged, while a colour one replaces the whole
        // image. Formats outside sized, such as DDS, replace it without a size check and bring
        // their own dimensions.
        if (sized && isGrey)
            MergeAlpha(image, decoded);
        else
            image = std::move(decoded);
        return true;
    } catch (const CException& e) {
        why = e.what();
    } catch (const std::bad_alloc&) {
        why = "CBitmapIO::Load(...) : FAILED : out of memory";
    }
    // A failed alpha load keeps the colour pixels it was meant to complete.
    if (!alphaOnly)
        image.Clear();
    return false;
}

} // namespace

bool CBitmapIO::Load(CImage& image, CFile& file, bool alphaOnly, bool decodeDxt, bool decodePvrtc)
{
    std::string why;
    if (LoadInto(image, file, alphaOnly, decodeDxt, decodePvrtc, why))
        return true;
    CLog::GetInstance().WriteLine("%s", why.c_str());
    return false;
}

bool CBitmapIO::LoadQuietly(CImage& image, CFile& file, bool alphaOnly, bool decodeDxt, bool decodePvrtc)
{
    std::string why;
    return LoadInto(image, file, alphaOnly, decodeDxt, decodePvrtc, why);
}

bool CBitmapIO::LoadFromMemory(const void* data, int32_t size, CImage& image, bool alphaOnly)
{
    // The file is a view, so data has to stay valid only until this call returns.
    CMemoryFile file(data, size);
    return Load(image, file, alphaOnly, true, true);
}

bool CBitmapIO::WriteTGA(const CImage& image, CFile& file)
{
    // The lambda refers to this call's arguments, which works because RunWriter runs it before
    // returning.
    return RunWriter("WriteTGA", [&] { Detail::EncodeTGA(image, file); });
}

bool CBitmapIO::WriteTGA(const CImage& image, std::vector<uint8_t>& out)
{
    // The inner call picks the CFile overload, which logs any failure, so the memory form adds no
    // second log line.
    return WriteToMemory(out, [&](CFile& file) { return WriteTGA(image, file); });
}

bool CBitmapIO::WriteFIMG(const CImage& image, CFile& file)
{
    return RunWriter("WriteFIMG", [&] { Detail::EncodeFIMG(image, file); });
}

bool CBitmapIO::WriteFIMG(const CImage& image, std::vector<uint8_t>& out)
{
    return WriteToMemory(out, [&](CFile& file) { return WriteFIMG(image, file); });
}

bool CBitmapIO::WriteJPEG(const CImage& image, CFile& file, int quality, int channel)
{
    return RunWriter("WriteJPEG", [&] { Detail::EncodeJPEG(image, file, quality, channel); });
}

bool CBitmapIO::WriteJPEG(const CImage& image, std::vector<uint8_t>& out, int quality, int channel)
{
    return WriteToMemory(out, [&](CFile& file) { return WriteJPEG(image, file, quality, channel); });
}

bool CBitmapIO::WriteJPEG2000(const CImage& image, CFile& file, int channel, float rate)
{
    return RunWriter("WriteJPEG2000", [&] { Detail::EncodeJPEG2000(image, file, channel, rate); });
}

bool CBitmapIO::WriteJPEG2000(const CImage& image, std::vector<uint8_t>& out, int channel, float rate)
{
    return WriteToMemory(out, [&](CFile& file) { return WriteJPEG2000(image, file, channel, rate); });
}

bool CBitmapIO::WritePNG(const CImage& image, CFile& file, bool withAlpha, int channel)
{
    return RunWriter("WritePNG", [&] { Detail::EncodePNG(image, file, withAlpha, channel); });
}

bool CBitmapIO::WritePNG(const CImage& image, std::vector<uint8_t>& out, bool withAlpha, int channel)
{
    return WriteToMemory(out, [&](CFile& file) { return WritePNG(image, file, withAlpha, channel); });
}

bool CBitmapIO::WriteDDS(const CImage& image, CFile& file, int32_t dxtKind)
{
    return RunWriter("WriteDDS", [&] { Detail::EncodeDDS(image, file, dxtKind); });
}

bool CBitmapIO::WriteDDS(const CImage& image, std::vector<uint8_t>& out, int32_t dxtKind)
{
    return WriteToMemory(out, [&](CFile& file) { return WriteDDS(image, file, dxtKind); });
}

bool CBitmapIO::WritePVRTC(const CImage& image, CFile& file)
{
    return RunWriter("WritePVRTC", [&] { Detail::EncodePVRTC(image, file); });
}

bool CBitmapIO::WritePVRTC(const CImage& image, std::vector<uint8_t>& out)
{
    return WriteToMemory(out, [&](CFile& file) { return WritePVRTC(image, file); });
}

CBitmapIO::CImage CBitmapIO::CopyImage(const CImage& image)
{
    // The pixel vector is copied too, so the two images can be changed independently.
    return image;
}

} // namespace Engine::Resources
