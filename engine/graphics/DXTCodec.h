// DXT1 to DXT5 block compression: the decoder the pixel converter uses for
// compressed sources, and the squish-based compressor for compressed targets
// (and for the DDS writer).
//
// Blocks are 4 x 4 pixels, row by row; DXT1 blocks take 8 bytes, the others
// 16. An image of any size is ceil(width / 4) x ceil(height / 4) blocks.
// Pixels on the other side are always the engine's standard 32-bit format,
// bytes red, green, blue, alpha.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Engine::Graphics {

// dxtKind 0..4 for DXT1..DXT5. DXT2 decodes like DXT3 and DXT4 like DXT5:
// their premultiplied colours are not divided back.
uint64_t GetDXTDataSize(int32_t width, int32_t height, int32_t dxtKind);

// Decodes width x height pixels into pixels (rows pitch bytes apart, which
// the caller has sized: height rows, the last one at least width x 4 bytes).
// The blocks come from outside: fewer than GetDXTDataSize bytes, a bad kind
// or a negative size throw CException. Pixels of edge blocks beyond the image
// are skipped.
void DecodeDXT(int32_t width, int32_t height, int32_t dxtKind, const void* blocks, size_t blocksSize, void* pixels,
               int32_t pitch);

// Compresses width x height pixels into blocks with squish's slow, best
// colour fit. Blocks that cross the image edge repeat the last row and
// column; DXT2 and DXT4 premultiply the colours by alpha (c x a >> 8).
// Throws CException when blocksSize is below GetDXTDataSize.
void CompressDXT(int32_t width, int32_t height, int32_t dxtKind, const void* pixels, int32_t pitch, void* blocks,
                 size_t blocksSize);

// One 4 x 4 block into 16 pixels of 4 bytes (row by row).
void DecodeDXTBlock(int32_t dxtKind, const uint8_t* block, uint8_t* rgba);

} // namespace Engine::Graphics
