// The .spr reader as the engine loads a file: the document, then every
// bitmap's packs decoded at their stored offsets, then the entries. Any
// input must load or fail with a CException, never read or write out of
// bounds or allocate what the stored counts claim.
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/resources/BitmapIO.h"
#include "engine/resources/SprFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool limited = (Engine::Resources::CBitmapIO::SetMaxPixels(int64_t(1) << 20), true);
    (void)limited;
    if (size > (1u << 22))
        return 0;
    Engine::CMemoryFile stream(data, int32_t(size));
    try {
        Engine::CArchive ar(stream, false);
        Engine::ref_ptr<Engine::Graphics::CSprFile> file(new Engine::Graphics::CSprFile(nullptr, "fuzz.spr"));
        file->Load(ar, false);
        for (const auto& sprite : file->GetSpriteEntries()) {
            for (int f = 0; f < sprite->GetFrameCount(); ++f) {
                Engine::Graphics::SSpritePiece piece;
                for (int p = 0; p < sprite->GetPieceCount(f); ++p)
                    (void)sprite->GetPiece(f, p, piece);
            }
            (void)sprite->GetFrameAtTime(0.5f);
        }
    } catch (const Engine::CException&) {}
    return 0;
}
