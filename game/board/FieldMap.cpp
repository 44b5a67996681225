#include "game/board/FieldMap.h"

#include "engine/core/Exception.h"

#include <algorithm>
#include <cstring>

namespace Game {

const char* IFieldMapLayer::GetCellName(int col, int row) const
{
    const CAnimSprite* sprite = GetCellSprite(col, row);
    return sprite ? sprite->GetName() : nullptr;
}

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
    auto it = m_layers.find(name ? name : "");
    return it == m_layers.end() ? nullptr : it->second.get();
}

void CMemoryFieldMap::AddLayer(const std::string& name, int width, int height)
{
    if (m_layers.find(name) == m_layers.end())
        m_order.push_back(name);
    m_layers[name] = std::make_unique<CLayer>(width, height, m_cellWidth, m_cellHeight);
}

void CMemoryFieldMap::SetCell(const std::string& layer, int col, int row, CAnimSprite* sprite)
{
    auto it = m_layers.find(layer);
    if (it != m_layers.end())
        it->second->Set(col, row, sprite);
}

} // namespace Game
