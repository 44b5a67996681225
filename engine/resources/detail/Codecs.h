// Inside the image codecs: the per-format readers and writers and the
// bounds-checked helpers they share. Not for use outside engine/resources.
//
// Every function here throws CException on bad data or a failed write; the
// public CBitmapIO entry points catch, log and clean up.
#pragma once

#include "engine/resources/BitmapIO.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::Resources::Detail {

using CImage = CBitmapIO::CImage;
using CFile = CBitmapIO::CFile;

// A cursor over bytes already in memory; every read past the end throws
// "<who> : FAILED : unexpected end of data".
class CByteReader
{
public:
    CByteReader(const uint8_t* data, size_t size, const char* who) : m_pData(data), m_size(size), m_pWho(who) {}

    size_t GetRemaining() const { return m_size - m_pos; }
    size_t GetPosition() const { return m_pos; }
    const uint8_t* Take(size_t count);
    void Skip(size_t count) { Take(count); }
    uint8_t U8() { return *Take(1); }
    uint16_t U16LE();
    uint32_t U32LE();
    uint16_t U16BE();
    uint32_t U32BE();

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_pos = 0;
    const char* m_pWho;
};

// Everything from the file's position to its end.
std::vector<uint8_t> ReadRest(CFile& file);
// Throws unless count bytes were written.
void WriteAll(CFile& file, const void* data, size_t count, const char* who);

// Throws unless 0 < width, height <= the limits.
void CheckImageSize(const char* who, int64_t width, int64_t height);
// Checks the size and gives the image width x height standard 32-bit pixels.
void AllocateImage(CImage& image, int64_t width, int64_t height, const char* who);
// The image's pixels in the standard 32-bit format: its own data when it is
// in that format already, else a converted copy in scratch. Throws when the
// image is empty or its data is shorter than its size needs.
const uint8_t* GetStandardPixels(const CImage& image, std::vector<uint8_t>& scratch, const char* who);

// Readers: decode the whole file into image (a fresh record).
void ReadJPEG(CFile& file, CImage& image);
// isGrey: one component, which can serve as alpha.
void ReadJPEG2000(CFile& file, CImage& image, bool& isGrey);
void ReadTGA(CFile& file, CImage& image);
void ReadDDS(CFile& file, CImage& image, bool decode);
void ReadPSD(CFile& file, CImage& image);
// isGrey: the file has no colour, so its grey value can serve as alpha.
void ReadPNG(CFile& file, CImage& image, bool& isGrey);
void ReadFIMG(CFile& file, CImage& image);
void ReadPVR(CFile& file, CImage& image, bool decode);

// Writers.
void EncodeTGA(const CImage& image, CFile& file);
void EncodeFIMG(const CImage& image, CFile& file);
void EncodeJPEG(const CImage& image, CFile& file, int quality, int channel);
void EncodeJPEG2000(const CImage& image, CFile& file, int channel, float rate);
void EncodePNG(const CImage& image, CFile& file, bool withAlpha, int channel);
void EncodeDDS(const CImage& image, CFile& file, int32_t dxtKind);
void EncodePVRTC(const CImage& image, CFile& file);

} // namespace Engine::Resources::Detail
