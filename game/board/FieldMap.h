// The tile map a sub-level is loaded from, as the board reads it: named
// layers of equal size whose cells are empty or show a sprite whose name is
// the cell's meaning. The level screen hands in an engine tile map through
// CMapFileFieldMap; tests and boardtool use a map made in memory.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "game/board/FieldGraphics.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Graphics {
class CMapFile;
}

namespace Game {

class IFieldMapLayer
{
public:
    virtual ~IFieldMapLayer() = default;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetCellWidth() const = 0;
    virtual int GetCellHeight() const = 0;
    // Null for an empty cell (and for a cell outside the layer).
    virtual CAnimSprite* GetCellSprite(int col, int row) const = 0;
    // The name of the cell's sprite, null for an empty cell.
    const char* GetCellName(int col, int row) const;
    bool IsCellNamed(int col, int row, const char* name) const;
};

class IFieldMap
{
public:
    virtual ~IFieldMap() = default;
    virtual Engine::CString GetFileName() const = 0;
    // Null when the map has no layer of the name.
    virtual IFieldMapLayer* FindLayer(const char* name) const = 0;
    // Throws CException "Can't find layer '<name>' in map file '<file>'".
    IFieldMapLayer& GetLayer(const char* name) const;
};

// A map made in memory; the sprites of its cells belong to the caller.
class CMemoryFieldMap : public IFieldMap
{
public:
    explicit CMemoryFieldMap(Engine::CString fileName, int cellWidth = 40, int cellHeight = 40);
    ~CMemoryFieldMap() override;
    CMemoryFieldMap(const CMemoryFieldMap&) = delete;
    CMemoryFieldMap& operator=(const CMemoryFieldMap&) = delete;
    Engine::CString GetFileName() const override { return m_fileName; }
    IFieldMapLayer* FindLayer(const char* name) const override;

    // A new empty layer (replacing one of the same name).
    void AddLayer(const std::string& name, int width, int height);
    void SetCell(const std::string& layer, int col, int row, CAnimSprite* sprite);
    // The layer names in the order they were added.
    const std::vector<std::string>& GetLayerNames() const { return m_order; }

private:
    class CLayer;
    Engine::CString m_fileName;
    int m_cellWidth;
    int m_cellHeight;
    std::map<std::string, std::unique_ptr<CLayer>> m_layers;
    std::vector<std::string> m_order;
};

// An engine tile map (bound to its sprites) seen through the board's
// interface. It holds a reference to the map, so the layers the board keeps
// stay valid for as long as this object lives.
class CMapFileFieldMap : public IFieldMap
{
public:
    explicit CMapFileFieldMap(Engine::ref_ptr<Engine::Graphics::CMapFile> map);
    ~CMapFileFieldMap() override;
    CMapFileFieldMap(const CMapFileFieldMap&) = delete;
    CMapFileFieldMap& operator=(const CMapFileFieldMap&) = delete;
    Engine::CString GetFileName() const override;
    IFieldMapLayer* FindLayer(const char* name) const override;
    Engine::Graphics::CMapFile* GetMapFile() const { return m_map.get_raw(); }

private:
    class CLayer;
    Engine::ref_ptr<Engine::Graphics::CMapFile> m_map;
    // One per map layer, in the map's order.
    std::vector<std::unique_ptr<CLayer>> m_layers;
};

} // namespace Game
