// The tile-map reader: a whole .map file into a document with a plain
// sprite library. Any input must read or fail with a CException, and every
// cell of what was read must name a live library sprite or none.
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "sdk/map/MapDoc.h"
#include "sdk/spr/SprSpriteLib.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    MapSDK::CMapFactory factory;
    MapSDK::CMapDoc doc(&factory);
    SprSDK::CSprSpriteLib lib(&doc);
    Engine::CMemoryFile stream(data, int32_t(size));
    try {
        Engine::CArchive ar(stream, false);
        doc.Serialize(ar);
        int64_t named = 0;
        for (MapSDK::CMapLayer* layer : doc.m_layers)
            for (const MapSDK::SMapCell& cell : layer->m_cells)
                if (cell.sprite)
                    named += cell.sprite->m_name.GetLength() + (cell.sprite->m_file ? 1 : 0);
        (void)named;
    } catch (const Engine::CException&) {}
    return 0;
}
