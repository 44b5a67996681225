// The sprite-library stream embedded in maps and scene documents, read with
// and without chunk headers into a library that already holds a file, so
// that merging by path runs too. Any input must read or fail with a
// CException. A library read, with a sprite added, is written and read
// back: every sprite must have been written with an id of its own, whatever
// ids the input held.
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "sdk/spr/SprSpriteLib.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

class CFuzzDoc : public SprSDK::CSpriteLibDoc
{
public:
    void VisitSprites(SprSDK::CSprSpriteVisitor& visitor) override { visitor.Visit(ref); }
    SprSDK::CSprSprite* ref = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    for (uint32_t version : {0x1002u, 0x1003u}) {
        CFuzzDoc doc;
        SprSDK::CSprSpriteLib lib(&doc);
        doc.ref = lib.AddFile("spr/a.spr")->AddSprite("walk");
        Engine::CMemoryFile stream(data, int32_t(size));
        try {
            Engine::CArchive ar(stream, false);
            lib.Serialize(ar, version);
            for (const auto& [id, sprite] : doc.m_spriteIds)
                if (sprite)
                    (void)sprite->m_name.GetLength();
        } catch (const Engine::CException&) {
            continue;
        }
        if (lib.m_files.empty())
            continue;
        lib.m_files.front()->AddSprite("added");
        size_t sprites = 0;
        for (const auto& file : lib.m_files)
            sprites += file->m_sprites.size();
        Engine::CMemoryFile written;
        {
            Engine::CArchive ar(written, true);
            lib.Serialize(ar, version);
        }
        CFuzzDoc again;
        SprSDK::CSprSpriteLib reread(&again);
        Engine::CMemoryFile stored(written.GetBuffer(), written.GetSize());
        Engine::CArchive in(stored, false);
        reread.Serialize(in, version);
        if (again.m_spriteIds.size() != sprites)
            __builtin_trap();
    }
    return 0;
}
