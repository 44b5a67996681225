// Tile maps (.map) as the engine uses them: the document with its embedded
// sprite library bound to drawable instances, layers found by name, and the
// renderer's name-keyed manager that loads each map once and shares it.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/reflection/Point.h"
#include "engine/resources/LocalObjectManager.h"
#include "engine/resources/ObjectManager.h"
#include "engine/resources/SprSDKSpriteLib.h"
#include "sdk/map/MapDoc.h"

namespace Engine {
class CArchive;
}

namespace Engine::Graphics {

class CAnimSprite;
class CGraphics;
class CMapFile;

namespace MapFile {

// A document layer that knows its file, and so the bound sprites.
class CMapLayer : public MapSDK::CMapLayer
{
public:
    CMapLayer(MapSDK::CMapDoc* document, CMapFile* file) : MapSDK::CMapLayer(document), m_file(file) {}

    // The instance bound to the cell's library sprite, shared by every cell
    // that names it; null for an empty cell or a sprite the loaded .spr file
    // lacks. No range check: callers stay inside the layer.
    CAnimSprite* GetCellSprite(int32_t column, int32_t row) const;
    CAnimSprite* GetCellSpriteAt(const Geometry::CPoint& cell) const { return GetCellSprite(cell.x, cell.y); }
    CMapFile* GetFile() const { return m_file; }

private:
    CMapFile* m_file;
};

// Makes the engine's layers; error texts are ignored.
class CMapFactory : public MapSDK::CMapFactory
{
public:
    explicit CMapFactory(CMapFile* file) : m_file(file) {}
    MapSDK::CMapLayer* CreateLayer(MapSDK::CMapDoc* document) override;
    void DestroyLayer(MapSDK::CMapLayer* layer) override;
    void ReportError(const char* /*text*/) override {}

private:
    CMapFile* m_file;
};

} // namespace MapFile

class CMapFile : public CReferenced
{
public:
    // The name is the path through NormalizeFileName: the manager's key.
    CMapFile(CGraphics* graphics, const CString& path);
    // The library's sprite files, the library, the document, the name.
    ~CMapFile() override;

    // Reads the document (the manager checks the end of the stream).
    void Load(CArchive& ar);
    // Loads the library's .spr files (delayed or not) and binds its sprites;
    // a load failure passes out as its CException.
    void Bind(bool delayed);
    bool IsBound() const { return m_bound; }

    // The first layer whose name equals the text exactly (case-sensitive;
    // a layer without a name matches only a null text).
    MapFile::CMapLayer* FindLayer(const char* name) const;
    // Throws CException "Can't find layer '%s' in map file '%s'".
    MapFile::CMapLayer* GetLayer(const char* name) const;
    int GetLayerCount() const { return int(m_document.m_layers.size()); }
    // No range check: callers stay below the count.
    MapFile::CMapLayer* GetLayerAt(int index) const
    {
        return static_cast<MapFile::CMapLayer*>(m_document.m_layers[size_t(index)]);
    }

    const CString& GetName() const { return m_name; }
    MapSDK::CMapDoc& GetDocument() { return m_document; }
    SprFile::CSprSDKSpriteLib& GetSpriteLib() { return m_spriteLib; }
    CGraphics* GetGraphics() const { return m_graphics; }

private:
    // Members go in reverse: the library (with its files) first, then the
    // document (whose layers the factory destroys), then the name.
    CString m_name;
    MapFile::CMapFactory m_factory;
    MapSDK::CMapDoc m_document;
    SprFile::CSprSDKSpriteLib m_spriteLib;
    CGraphics* m_graphics;
    bool m_bound = false;
};

class CMapFileManager : public CReferenced, public CDelayedLoadingObjectManager<CMapFile>
{
public:
    explicit CMapFileManager(CGraphics* graphics) : m_graphics(graphics) {}

    // The shared map of the path. A miss reads and binds the file before it
    // enters the manager, so that a failure leaves the manager unchanged.
    // Throws CException "CMapFileManager::LoadMapFile() : Unable to open
    // file '%s'", "CMapFileManager::LoadMapFile() : File corrupted '%s'"
    // (bytes left after the last layer), or the reader's own error.
    ref_ptr<CMapFile> LoadMapFile(const CString& path, bool delayed);

    ref_ptr<IDelayedLoader> CreateDelayedLoader() override;
    CGraphics* GetGraphics() const { return m_graphics; }

private:
    CGraphics* m_graphics;
};

// Maps load at once: nothing is left for the loading frames.
class CMapFileDelayedLoader : public CEmptyDelayedLoader
{};

// The maps one owner loaded; its end gives every load back.
class CMapFileLocalManager : public CReferenced, public CLocalObjectManager<CMapFile>
{
public:
    explicit CMapFileLocalManager(CGraphics* graphics) : m_graphics(graphics) {}
    ~CMapFileLocalManager() override { ReleaseAll(); }

    // Loads at once (never delayed) and keeps the load.
    ref_ptr<CMapFile> LoadMapFile(const CString& path);
    void ReleaseAll();

private:
    CGraphics* m_graphics;
};

// Makes the renderer's map manager and hands it to the renderer. Called
// once by whoever creates the renderer, after the sprite-file manager.
void InstallMapFileManager(CGraphics& graphics);

} // namespace Engine::Graphics
