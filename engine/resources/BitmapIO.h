// Reading and writing the program's image files: sprite bitmaps inside sprite
// files, particle textures and loose images.
//
// A file is recognised by its first bytes and decoded into an image of 32-bit
// pixels (bytes red, green, blue, alpha), or, for DXT and PVRTC data that a
// renderer can take as it is, kept compressed with a pixel format that says
// so. Every reader checks the sizes and counts of its header against the
// pixel limit and against the bytes the file still holds before it
// allocates, so a damaged file fails with a log line instead of exhausting
// memory. No reader or writer keeps state between calls.
#pragma once

#include "engine/graphics/PixelFormat.h"

#include <cstdint>
#include <vector>

namespace Engine::Resources {

class CBitmapIO
{
public:
    // Detector results.
    enum EFormat : int32_t
    {
        FormatUnknown = 0,
        FormatJPEG = 1,
        FormatJPEG2000 = 2,
        FormatTGA = 3,
        FormatDDS = 4,
        FormatPSD = 5,
        FormatPNG = 6,
        FormatFIMG = 7,
        FormatPVR = 8,
    };

    // An image record. m_data holds rows from the top, packed, in m_format
    // (or whole compressed blocks).
    struct CImage
    {
        int32_t m_width = 0;
        int32_t m_height = 0;
        std::vector<uint8_t> m_data;
        Graphics::CPixelFormat m_format = Graphics::PixelFormatA8B8G8R8;

        // Back to an empty 0 x 0 image in the standard format.
        void Clear();
        bool IsEmpty() const { return m_data.empty(); }
    };

    // The byte stream every codec reads and writes.
    class CFile
    {
    public:
        static constexpr int kFromStart = 0;
        static constexpr int kFromCurrent = 1;
        static constexpr int kFromEnd = 2;

        virtual ~CFile();
        // Bytes read or written (0 at the end or when writing is not possible).
        virtual int32_t Read(void* buffer, int32_t count) = 0;
        virtual int32_t Write(const void* buffer, int32_t count) = 0;
        virtual int32_t GetSize() = 0;
        // The new position, or -1 when the target is refused.
        virtual int32_t Seek(int32_t position, int origin) = 0;
        virtual int32_t Tell() = 0;
    };

    // A file over memory: a read-only view of a caller's bytes, or (default
    // constructed) a buffer that grows from 128 bytes by doubling. The size is
    // the largest position written.
    class CMemoryFile : public CFile
    {
    public:
        CMemoryFile() = default;
        CMemoryFile(const void* data, int32_t size);

        int32_t Read(void* buffer, int32_t count) override;
        // A read-only view refuses writes.
        int32_t Write(const void* buffer, int32_t count) override;
        int32_t GetSize() override { return m_size; }
        int32_t Seek(int32_t position, int origin) override;
        int32_t Tell() override { return m_position; }

        // The written bytes, trimmed to the size; the file is empty afterwards.
        std::vector<uint8_t> TakeBuffer();

    private:
        const uint8_t* m_pView = nullptr; // read-only view, or null
        std::vector<uint8_t> m_buffer; // owned bytes when writing
        int32_t m_size = 0;
        int32_t m_position = 0;
    };

    // Images larger than this many pixels are refused before any allocation.
    static constexpr int64_t kDefaultMaxPixels = int64_t(1) << 26;
    static constexpr int32_t kMaxDimension = 32768;
    // Lowers or raises the pixel limit (the fuzz targets keep it small).
    static void SetMaxPixels(int64_t maxPixels);
    static int64_t GetMaxPixels();

    // The format of the file's first bytes; the position is left where it was.
    static EFormat DetectFormat(CFile& file);

    // Detects and decodes. With alphaOnly, image must already hold pixels of
    // the file's size: a JPEG, a greyscale PNG or a one-component JPEG 2000
    // then supplies only the alpha channel (other files replace the
    // pixels). decodeDxt and decodePvrtc turn DDS and PVR data into 32-bit
    // pixels. On failure the reason is logged and the image is left empty,
    // except with alphaOnly, where it keeps its pixels.
    [[nodiscard]] static bool Load(CImage& image, CFile& file, bool alphaOnly, bool decodeDxt, bool decodePvrtc);
    // Load without the log line, for decoding on a worker thread (codec
    // warnings may still be logged).
    [[nodiscard]] static bool LoadQuietly(CImage& image, CFile& file, bool alphaOnly, bool decodeDxt, bool decodePvrtc);
    // Load over memory, with DXT and PVRTC decoding on.
    [[nodiscard]] static bool LoadFromMemory(const void* data, int32_t size, CImage& image, bool alphaOnly);

    // Writers. Images in another format than the standard 32-bit one are
    // converted first (compressed ones decoded). Each returns false and logs
    // the reason on failure; the memory forms then leave out empty.
    static bool WriteTGA(const CImage& image, CFile& file);
    static bool WriteTGA(const CImage& image, std::vector<uint8_t>& out);
    static bool WriteFIMG(const CImage& image, CFile& file);
    static bool WriteFIMG(const CImage& image, std::vector<uint8_t>& out);
    // channel < 0: RGB; otherwise a greyscale JPEG of that byte of each
    // pixel (3 = alpha). quality 0..100.
    static bool WriteJPEG(const CImage& image, CFile& file, int quality, int channel);
    static bool WriteJPEG(const CImage& image, std::vector<uint8_t>& out, int quality, int channel);
    // rate: OpenJPEG's compression ratio of the one quality layer (0: lossless).
    static bool WriteJPEG2000(const CImage& image, CFile& file, int channel, float rate);
    static bool WriteJPEG2000(const CImage& image, std::vector<uint8_t>& out, int channel, float rate);
    static bool WritePNG(const CImage& image, CFile& file, bool withAlpha, int channel);
    static bool WritePNG(const CImage& image, std::vector<uint8_t>& out, bool withAlpha, int channel);
    // dxtKind 0..4 for DXT1..DXT5.
    static bool WriteDDS(const CImage& image, CFile& file, int32_t dxtKind);
    static bool WriteDDS(const CImage& image, std::vector<uint8_t>& out, int32_t dxtKind);
    // Needs the optional PVRTexLib library; without it, fails with a log line.
    static bool WritePVRTC(const CImage& image, CFile& file);
    static bool WritePVRTC(const CImage& image, std::vector<uint8_t>& out);

    // A copy with the same size, format and data.
    static CImage CopyImage(const CImage& image);
};

} // namespace Engine::Resources
