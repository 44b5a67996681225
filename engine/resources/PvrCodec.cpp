// PVR: our own reader of the 52-byte PVR header with PVRTC 2- or 4-bit data
// (kept compressed or decoded), and the PVRTC writer, which needs the
// optional PVRTexLib compressor loaded by name.
#include "engine/resources/detail/Codecs.h"

#include "engine/core/Exception.h"
#include "engine/graphics/PVRTCDecoder.h"
#include "engine/platform/Library.h"

namespace Engine::Resources::Detail {

namespace {

const char* const kRead = "CBitmapIO::ReadPVR(...)";
const char* const kCompressorLibrary = "libPVRTexLib.so";

// The compressor's entry points, all of which must be present.
const char* const kCompressorEntries[] = {
    "PVRTextureUtilities::getPointer",
    "CPVRTextureHeader::writeToPointer",
    "CPVRTextureHeader::getTotalTextureSize",
    "CPVRTextureHeader::getFileHeaderSize",
    "CPVRTextureData::getData",
    "CPVRTextureHeader::CPVRTextureHeader",
    "CPVRTextureData::CPVRTextureData",
    "CPVRTextureData::clear",
    "PVRTextureUtilities::CompressPVR",
};

// Frees the library on every way out.
class CLibraryHold
{
public:
    explicit CLibraryHold(Platform::LibraryHandle handle) : m_handle(handle) {}
    ~CLibraryHold() { Platform::FreeLibrary(m_handle); }
    CLibraryHold(const CLibraryHold&) = delete;
    CLibraryHold& operator=(const CLibraryHold&) = delete;
    Platform::LibraryHandle Get() const { return m_handle; }

private:
    Platform::LibraryHandle m_handle;
};

} // namespace

void ReadPVR(CFile& file, CImage& image, bool decode)
{
    const std::vector<uint8_t> bytes = ReadRest(file);
    CByteReader in(bytes.data(), bytes.size(), kRead);
    const uint32_t headerSize = in.U32LE();
    const uint32_t height = in.U32LE();
    const uint32_t width = in.U32LE();
    in.Skip(4); // mipmap count
    const uint32_t pixelType = in.U32LE() & 0xFF;
    in.Skip(headerSize > 20 ? headerSize - 20 : 32);
    bool fourBit;
    if (pixelType == 24 || pixelType == 12)
        fourBit = false;
    else if (pixelType == 25 || pixelType == 13)
        fourBit = true;
    else
        throw CException(FormatString("%s : FAILED : pixel type %u is not PVRTC", kRead, pixelType));
    CheckImageSize(kRead, width, height);
    const uint64_t size = Graphics::GetPVRTCDataSize(int32_t(width), int32_t(height), fourBit);
    const uint8_t* data = in.Take(size_t(size));
    if (decode) {
        AllocateImage(image, width, height, kRead);
        Graphics::DecodePVRTC(int32_t(width), int32_t(height), fourBit, data, size_t(size), image.m_data.data(),
                              int32_t(width) * 4);
        return;
    }
    image.m_width = int32_t(width);
    image.m_height = int32_t(height);
    image.m_format = Graphics::CPixelFormat::PVRTC(fourBit);
    image.m_format.m_bitsPerPixel = fourBit ? 4 : 2;
    image.m_data.assign(data, data + size);
}

void EncodePVRTC(const CImage& image, CFile& file)
{
    const char* const who = "CBitmapIO::WritePVRTC(...)";
    (void)file;
    std::vector<uint8_t> scratch;
    GetStandardPixels(image, scratch, who);
    const CLibraryHold library(Platform::LoadLibrary(kCompressorLibrary));
    if (!library.Get())
        throw CException(FormatString("%s : FAILED : the PVRTC compressor %s is not available (%s)", who,
                                      kCompressorLibrary, Platform::GetLibraryError()));
    for (const char* entry : kCompressorEntries)
        if (!Platform::GetSymbol(library.Get(), entry))
            throw CException(FormatString("%s : FAILED : %s has no entry point %s", who, kCompressorLibrary, entry));
    // No build of the compressor for this platform is known, so its calling
    // convention cannot be checked: refuse rather than call into the unknown.
    throw CException(FormatString("%s : FAILED : %s has an unknown interface", who, kCompressorLibrary));
}

} // namespace Engine::Resources::Detail
