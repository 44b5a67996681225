// Writes tile maps (.map) for tools, fixtures and the demo content: one
// sprite file's sprites named by cells of layers, in any version the reader
// takes. The sprite file itself is not read: only its path and the names of
// the sprites the cells use are stored.
#pragma once

#include "sdk/map/MapDoc.h"
#include "sdk/spr/SprSpriteLib.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MapSDK {

class CMapWriter
{
public:
    explicit CMapWriter(uint32_t version = CMapDoc::kVersion);

    // The library entry of a sprite of a .spr file, added on first use.
    SprSDK::CSprSprite* AddSprite(const Engine::CString& sprPath, const Engine::CString& name);
    // A layer of empty cells.
    CMapLayer* AddLayer(const Engine::CString& name, int32_t columns, int32_t rows, int32_t cellWidth,
                        int32_t cellHeight);
    // Cells row by row, each a sprite name of the file or "" / "-" for an
    // empty cell; false when the count does not fit the layer.
    bool SetCells(CMapLayer* layer, const Engine::CString& sprPath, const std::vector<std::string>& names);

    // The whole file; throws the document's error (e.g. an id too wide for
    // the version).
    std::vector<uint8_t> Store();
    [[nodiscard]] bool Save(const char* path);

    CMapDoc& GetDocument() { return m_document; }
    SprSDK::CSprSpriteLib& GetLibrary() { return m_library; }

private:
    CMapFactory m_factory;
    CMapDoc m_document;
    SprSDK::CSprSpriteLib m_library;
};

} // namespace MapSDK
