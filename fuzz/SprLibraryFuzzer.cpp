// The sprite-library stream embedded in maps and scene documents, read with
// and without chunk headers into a library that already holds a file, so
// that merging by path runs too. Any input must read or fail with a
// CException.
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
        } catch (const Engine::CException&) {}
    }
    return 0;
}
