/*
 * Gives the board one read-only view of a tile map, whether its cells were set in memory or come
 * from an engine map. A caller finds a layer by name, then asks cells for a sprite or a sprite
 * name; positions outside a layer read as empty. GetLayer turns a missing layer into an exception,
 * while FindLayer returns null. The layer objects belong to their map object, so pointers to them
 * must not outlive it.
 */
#include "game/board/FieldMap.h"

#include "engine/core/Exception.h"
#include "engine/resources/MapFile.h"

#include <algorithm>
#include <cstring>

namespace Game {

const char* IFieldMapLayer::GetCellName(int col, int row) const
{
    const CAnimSprite* sprite = GetCellSprite(col, row);
    return sprite ? sprite->GetName() : nullptr;
}

// An empty cell or one outside the layer matches no name, not even an empty one. The comparison is
// case sensitive, and name must not be null because strcmp reads it.
bool IFieldMapLayer::IsCellNamed(int col, int row, const char* name) const
{
    const char* cell = GetCellName(col, row);
    return cell && std::strcmp(cell, name) == 0;
}

IFieldMapLayer& IFieldMap::GetLayer(const char* name) const
{
    IFieldMapLayer* layer = FindLayer(name);
    if (!layer)
        throw Engine::CException(
            Engine::FormatString("Can't find layer '%s' in map file '%s'", name, GetFileName().c_str()));
    return *layer;
}

// Cells are stored row after row in one vector. In a layer 8 wide, column 3 of row 2 is at index 2
// * 8 + 3 = 19.
class CMemoryFieldMap::CLayer : public IFieldMapLayer
{
public:
    CLayer(int width, int height, int cellWidth, int cellHeight)
        : m_width(width), m_height(height), m_cellWidth(cellWidth), m_cellHeight(cellHeight),
          m_cells(size_t(width) * size_t(height), nullptr)
    {}
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    int GetCellWidth() const override { return m_cellWidth; }
    int GetCellHeight() const override { return m_cellHeight; }
    CAnimSprite* GetCellSprite(int col, int row) const override
    {
        // Columns need their own check: a column equal to the width would still give an index
        // inside the vector, that of the next row's first cell.
        if (col < 0 || row < 0 || col >= m_width || row >= m_height)
            return nullptr;
        return m_cells[size_t(row) * size_t(m_width) + size_t(col)];
    }
    void Set(int col, int row, CAnimSprite* sprite)
    {
        if (col >= 0 && row >= 0 && col < m_width && row < m_height)
            m_cells[size_t(row) * size_t(m_width) + size_t(col)] = sprite;
    }

private:
    int m_width;
    int m_height;
    int m_cellWidth;
    int m_cellHeight;
    std::vector<CAnimSprite*> m_cells;
};

CMemoryFieldMap::CMemoryFieldMap(Engine::CString fileName, int cellWidth, int cellHeight)
    : m_fileName(std::move(fileName)), m_cellWidth(cellWidth), m_cellHeight(cellHeight)
{}

CMemoryFieldMap::~CMemoryFieldMap() = default;

IFieldMapLayer* CMemoryFieldMap::FindLayer(const char* name) const
{
    // A std::string key cannot be built from a null pointer, so a null name is looked up as the
    // empty one.
    auto it = m_layers.find(name ? name : "");
    return it == m_layers.end() ? nullptr : it->second.get();
}

void CMemoryFieldMap::AddLayer(const std::string& name, int width, int height)
{
    // The check must come before the assignment, which creates the key. A replaced layer keeps its
    // old place in m_order, but its CLayer is destroyed, so pointers FindLayer gave out earlier
    // become invalid.
    if (m_layers.find(name) == m_layers.end())
        m_order.push_back(name);
    m_layers[name] = std::make_unique<CLayer>(width, height, m_cellWidth, m_cellHeight);
}

void CMemoryFieldMap::SetCell(const std::string& layer, int col, int row, CAnimSprite* sprite)
{
    // An unknown layer name is ignored here, as Set ignores a cell out of range.
    auto it = m_layers.find(layer);
    if (it != m_layers.end())
        it->second->Set(col, row, sprite);
}

class CMapFileFieldMap::CLayer : public IFieldMapLayer
{
public:
    explicit CLayer(Engine::Graphics::MapFile::CMapLayer* layer) : m_layer(layer) {}
    int GetWidth() const override { return m_layer->GetWidth(); }
    int GetHeight() const override { return m_layer->GetHeight(); }
    int GetCellWidth() const override { return m_layer->GetCellSize().x; }
    int GetCellHeight() const override { return m_layer->GetCellSize().y; }
    CAnimSprite* GetCellSprite(int col, int row) const override
    {
        // The engine's layer does no range check; the board's probes may
        // step past the edge.
        if (col < 0 || row < 0 || col >= m_layer->GetWidth() || row >= m_layer->GetHeight())
            return nullptr;
        return m_layer->GetCellSprite(col, row);
    }
    Engine::Graphics::MapFile::CMapLayer* Get() const { return m_layer; }

private:
    Engine::Graphics::MapFile::CMapLayer* m_layer;
};

CMapFileFieldMap::CMapFileFieldMap(Engine::ref_ptr<Engine::Graphics::CMapFile> map) : m_map(std::move(map))
{
    // A null map gives an object with no layers and an empty file name.
    if (!m_map)
        return;
    for (int i = 0; i < m_map->GetLayerCount(); ++i)
        m_layers.push_back(std::make_unique<CLayer>(m_map->GetLayerAt(i)));
}

CMapFileFieldMap::~CMapFileFieldMap() = default;

Engine::CString CMapFileFieldMap::GetFileName() const
{
    return m_map ? m_map->GetName() : Engine::CString();
}

IFieldMapLayer* CMapFileFieldMap::FindLayer(const char* name) const
{
    if (!m_map)
        return nullptr;
    // The map's own lookup decides which layer a name means (exact case,
    // first of equal names).
    Engine::Graphics::MapFile::CMapLayer* layer = m_map->FindLayer(name);
    // The adapter is found by the address of the engine layer, so repeated lookups of one layer
    // return the same adapter.
    for (const auto& adapter : m_layers)
        if (adapter->Get() == layer)
            return adapter.get();
    return nullptr;
}

} // namespace Game
