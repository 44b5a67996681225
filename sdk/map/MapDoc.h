// The tile-map document (.map): a stack of named layers, each a grid of
// cells that name sprites of the map's embedded sprite library.
//
// Read and written by CMapDoc::Serialize in every version up to 0x1012:
// cell ids are 2 bytes up to 0x1010 and 4 bytes after; the library version
// is stored up to 0x1011 (0x1003 is taken from 0x1012 on); 0x1012 adds two
// view values. Layer counts and grid sizes are checked against the bytes
// left before anything is allocated. No drawing here: the engine binds the
// library sprites to drawable instances.
#pragma once

#include "engine/core/String.h"
#include "engine/reflection/Point.h"
#include "sdk/place/PlaceCustomPropertyValuesContainer.h"
#include "sdk/spr/SpriteLibDoc.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class CArchive;
}

namespace MapSDK {

class CMapDoc;
class CMapLayer;

// Makes and destroys the layers of a document and hears its error texts.
// The base makes plain layers and writes errors to the log.
class CMapFactory
{
public:
    virtual ~CMapFactory() = default;
    virtual CMapLayer* CreateLayer(CMapDoc* document);
    virtual void DestroyLayer(CMapLayer* layer);
    virtual void ReportError(const char* text);
};

struct SMapCell
{
    SprSDK::CSprSprite* sprite = nullptr; // null: an empty cell
    uint8_t value1 = 0, value2 = 0; // stored, not used by the engine
};

class CMapLayer
{
public:
    explicit CMapLayer(CMapDoc* document) : m_document(document) {}
    virtual ~CMapLayer() = default;
    CMapLayer(const CMapLayer&) = delete;
    CMapLayer& operator=(const CMapLayer&) = delete;

    // The layer's custom values, when it has any.
    virtual void VisitCustomValues(PlaceSDK::CCustomValuesVisitor& visitor);

    void Serialize(Engine::CArchive& ar, uint32_t version);

    // A grid of empty cells (negative sizes count as 0).
    void SetSize(int32_t columns, int32_t rows);
    int32_t GetWidth() const { return m_columns; }
    int32_t GetHeight() const { return m_rows; }
    Engine::Geometry::CPoint GetCellSize() const { return Engine::Geometry::CPoint(m_cellWidth, m_cellHeight); }
    // No range check: callers stay inside the grid.
    SMapCell& GetCell(int32_t column, int32_t row) { return m_cells[size_t(row) * size_t(m_columns) + size_t(column)]; }
    const SMapCell& GetCell(int32_t column, int32_t row) const
    {
        return m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
    }
    CMapDoc* GetDocument() const { return m_document; }

    Engine::CString m_name;
    int32_t m_columns = 0, m_rows = 0;
    int32_t m_cellWidth = 0, m_cellHeight = 0;
    float m_values[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // stored, not used by the engine
    bool m_flag = true;
    bool m_flag2 = true; // not stored
    // Not stored in the .map format; the holder attaches them.
    std::shared_ptr<PlaceSDK::CCustomPropertyValues> m_customValues;
    std::vector<SMapCell> m_cells; // row by row

private:
    CMapDoc* m_document;
};

class CMapDoc : public SprSDK::CSpriteLibDoc, public PlaceSDK::IPlaceCustomPropertyValuesContainer
{
public:
    static constexpr uint32_t kMagic = 0x0070616D; // "map" and a zero byte
    static constexpr uint32_t kVersion = 0x1012; // the newest, and what is written by default

    explicit CMapDoc(CMapFactory* factory) : m_factory(factory) {}
    // Every layer goes through the factory, in order.
    ~CMapDoc() override;

    void ReportError(const char* text) override;
    void VisitSprites(SprSDK::CSprSpriteVisitor& /*visitor*/) override {}
    Engine::CString DescribeSpriteUse(SprSDK::CSprSprite* /*sprite*/) override { return Engine::CString(); }
    // The document's values, then each layer's.
    void VisitCustomValues(PlaceSDK::CCustomValuesVisitor& visitor) override;

    // Reading replaces the layers. Throws PlaceSDK::CPlaceException (empty
    // message) for a wrong magic or too new a version, and the archive's
    // short-read error. Writing uses m_version and needs a library.
    void Serialize(Engine::CArchive& ar);

    CMapLayer* AddLayer(const Engine::CString& name);
    void DestroyLayers();
    CMapFactory* GetFactory() const { return m_factory; }

    uint32_t m_version = kVersion;
    uint32_t m_libraryVersion = 0x1003; // stored up to 0x1011

    // View settings, not used by the engine.
    int32_t m_viewColor1 = 0xC0C0C0, m_viewColor2 = 0x808080;
    bool m_viewFlag = true;
    float m_viewScale = 1.0f;
    int32_t m_gridValue = 0;
    int32_t m_gridColor1 = 0xC0C0C0, m_gridColor2 = 0x808080, m_gridColor3 = 0xFF00;
    bool m_gridFlag = true;
    float m_gridScale = 1.0f; // not stored

    std::shared_ptr<PlaceSDK::CCustomPropertyValues> m_customValues; // not stored
    std::vector<CMapLayer*> m_layers; // made and destroyed by the factory

private:
    void Read(Engine::CArchive& ar);
    void Write(Engine::CArchive& ar);

    CMapFactory* m_factory;
};

} // namespace MapSDK
