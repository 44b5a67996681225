/*
 * Builds a map in memory and turns it into .map bytes. AddLayer comes first, SetCells then fills
 * the grid and adds the sprites it names to the library, and Store or Save writes the result. The
 * members refer to one another, so their order matters: factory, document, library.
 */
#include "sdk/map/MapWriter.h"

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"

#include <cstdio>

namespace MapSDK {

CMapWriter::CMapWriter(uint32_t version) : m_document(&m_factory), m_library(&m_document)
{
    m_document.m_version = version;
}

SprSDK::CSprSprite* CMapWriter::AddSprite(const Engine::CString& sprPath, const Engine::CString& name)
{
    SprSDK::CSprSpriteFile* file = m_library.FindFile(sprPath);
    if (!file)
        file = m_library.AddFile(sprPath);
    SprSDK::CSprSprite* sprite = file->FindSprite(name);
    return sprite ? sprite : file->AddSprite(name);
}

CMapLayer* CMapWriter::AddLayer(const Engine::CString& name, int32_t columns, int32_t rows, int32_t cellWidth,
                                int32_t cellHeight)
{
    CMapLayer* layer = m_document.AddLayer(name);
    layer->SetSize(columns, rows);
    layer->m_cellWidth = cellWidth;
    layer->m_cellHeight = cellHeight;
    return layer;
}

bool CMapWriter::SetCells(CMapLayer* layer, const Engine::CString& sprPath, const std::vector<std::string>& names)
{
    // Checked first, so a wrong count leaves the layer and the library as they were.
    if (names.size() != layer->m_cells.size())
        return false;
    for (size_t i = 0; i < names.size(); ++i) {
        const bool empty = names[i].empty() || names[i] == "-";
        layer->m_cells[i].sprite = empty ? nullptr : AddSprite(sprPath, Engine::CString(names[i].c_str()));
    }
    return true;
}

std::vector<uint8_t> CMapWriter::Store()
{
    Engine::CMemoryFile file;
    {
        Engine::CArchive ar(file, true);
        m_document.Serialize(ar);
    }
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

bool CMapWriter::Save(const char* path)
{
    // Store may throw, so it runs before fopen empties an existing file.
    const std::vector<uint8_t> bytes = Store();
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first so that the file is closed after a short write too; its own failure also
    // counts.
    return std::fclose(out) == 0 && ok;
}

} // namespace MapSDK
