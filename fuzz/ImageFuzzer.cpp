// The image readers through the detection entry point, as every loader
// calls them: any input must decode or fail cleanly, never read or write
// out of bounds. Each reader has a target of its own (same code, its own
// seeds); a decoded image also goes through the alpha load and back out
// through the lossless writers.
#include "engine/resources/BitmapIO.h"

#include <cstdint>
#include <vector>

using Engine::Resources::CBitmapIO;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Small enough to keep each run fast; the limit itself is what is tested.
    static const bool limited = (CBitmapIO::SetMaxPixels(int64_t(1) << 22), true);
    (void)limited;
    if (size > (1u << 24))
        return 0;
    const int32_t length = int32_t(size);

    CBitmapIO::CImage kept;
    CBitmapIO::CMemoryFile file(data, length);
    (void)CBitmapIO::Load(kept, file, false, false, false);

    CBitmapIO::CImage decoded;
    if (!CBitmapIO::LoadFromMemory(data, length, decoded, false))
        return 0;
    CBitmapIO::CImage alpha = CBitmapIO::CopyImage(decoded);
    (void)CBitmapIO::LoadFromMemory(data, length, alpha, true);
    std::vector<uint8_t> out;
    (void)CBitmapIO::WriteTGA(decoded, out);
    (void)CBitmapIO::WriteFIMG(kept.IsEmpty() ? decoded : kept, out);
    return 0;
}
