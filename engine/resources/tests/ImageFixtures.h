// Small images and hand-built files for the codec tests and the fuzz seeds:
// one generated picture, the largest channel error between two images (also
// imgtool's round-trip measure), and byte builders for the formats the
// engine reads but does not write (PSD, PVR, masked DDS) or writes only one
// way (TGA).
#pragma once

#include "engine/resources/BitmapIO.h"

#include <cstdint>
#include <vector>

namespace EngineTest {

using Engine::Resources::CBitmapIO;

// width x height standard pixels: smooth gradients with a varying alpha.
CBitmapIO::CImage MakeTestImage(int32_t width, int32_t height);
// The largest difference of any channel byte (255 when sizes differ).
int MaxChannelError(const CBitmapIO::CImage& a, const CBitmapIO::CImage& b);
// Decodes bytes through the detector with every decode option on.
bool LoadBytes(const std::vector<uint8_t>& bytes, CBitmapIO::CImage& image);

// A TGA file: header fields as given, then the pixel bytes as stored.
std::vector<uint8_t> MakeTga(uint8_t imageType, uint8_t bitsPerPixel, uint8_t descriptor, uint16_t width,
                             uint16_t height, const std::vector<uint8_t>& pixels,
                             const std::vector<uint8_t>& colorMap = {}, uint8_t mapEntryBits = 0);

// A PSD file with the merged image in planes (channels x height x rowBytes).
std::vector<uint8_t> MakePsd(uint16_t mode, uint16_t channels, uint16_t depth, uint32_t width, uint32_t height,
                             const std::vector<uint8_t>& planes, bool packBits,
                             const std::vector<uint8_t>& colorData = {});

// A PackBits PSD whose packed rows (channels x height of them, channel by
// channel) are stored as given, each under its own byte count.
std::vector<uint8_t> MakePackedPsd(uint16_t mode, uint16_t channels, uint16_t depth, uint32_t width, uint32_t height,
                                   const std::vector<std::vector<uint8_t>>& rows);

// A PVR file of the 52-byte header and data.
std::vector<uint8_t> MakePvr(uint32_t pixelType, uint32_t width, uint32_t height, const std::vector<uint8_t>& data);

// A DDS file with uncompressed masked pixels of bitCount bits.
std::vector<uint8_t> MakeMaskedDds(uint32_t width, uint32_t height, uint32_t bitCount, const uint32_t masks[4],
                                   bool alphaPixels, const std::vector<uint8_t>& pixels);

} // namespace EngineTest
