/*
 * Reads tile maps, ties their cells to drawable sprites and shares each map among all who ask for
 * its path. On a miss the manager reads the document, checks that the stream is used up, binds the
 * sprite library and only then enters the map. The document gets its layers from CMapFactory,
 * which is why the lookups can cast them to the engine's type unchecked. A local manager records
 * the loads of one owner and hands them back to the shared manager in ReleaseAll.
 */
#include "engine/resources/MapFile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/graphics/Graphics.h"

namespace Engine::Graphics {

// --- layers and factory ---------------------------------------------------------------------

namespace MapFile {

CAnimSprite* CMapLayer::GetCellSprite(int32_t column, int32_t row) const
{
    // The cast is unchecked: it holds only while every sprite that a cell names is a
    // CSprSDKSprite.
    const auto* sprite = static_cast<const SprFile::CSprSDKSprite*>(GetCell(column, row).sprite);
    return sprite ? sprite->m_animSprite : nullptr;
}

MapSDK::CMapLayer* CMapFactory::CreateLayer(MapSDK::CMapDoc* document)
{
    return new CMapLayer(document, m_file);
}

void CMapFactory::DestroyLayer(MapSDK::CMapLayer* layer)
{
    delete layer;
}

} // namespace MapFile

// --- file -----------------------------------------------------------------------------------

CMapFile::CMapFile(CGraphics* graphics, const CString& path)
    : m_name(NormalizeFileName(path)), m_factory(this), m_document(&m_factory), m_spriteLib(&m_document, graphics),
      m_graphics(graphics)
{
    m_document.m_user = this;
}

CMapFile::~CMapFile() = default;

void CMapFile::Load(CArchive& ar)
{
    m_document.Serialize(ar);
}

void CMapFile::Bind(bool delayed)
{
    // The first call decides: a map bound with delayed false stays as it is when a later call
    // passes true.
    if (m_bound)
        return;
    m_spriteLib.BindSpriteFiles(delayed);
    // Set only after the files are bound, so a throw leaves the map unbound and a later call tries
    // again.
    m_bound = true;
}

MapFile::CMapLayer* CMapFile::FindLayer(const char* name) const
{
    for (MapSDK::CMapLayer* layer : m_document.m_layers)
        if (layer->m_name.Compare(name) == 0)
            return static_cast<MapFile::CMapLayer*>(layer);
    return nullptr;
}

MapFile::CMapLayer* CMapFile::GetLayer(const char* name) const
{
    MapFile::CMapLayer* layer = FindLayer(name);
    if (!layer)
        throw CException(FormatString("Can't find layer '%s' in map file '%s'", name ? name : "", m_name.c_str()));
    return layer;
}

// --- managers -------------------------------------------------------------------------------

ref_ptr<CMapFile> CMapFileManager::LoadMapFile(const CString& path, bool delayed)
{
    // A hit is added again so that this load is counted too; the delayed flag plays no part in it.
    if (ref_ptr<CMapFile> found = FindObject(path)) {
        AddObject(found);
        return found;
    }
    CFile file;
    if (!file.Open(path))
        throw CException(FormatString("CMapFileManager::LoadMapFile() : Unable to open file '%s'", path.c_str()));
    ref_ptr<CMapFile> map(new CMapFile(m_graphics, path));
    {
        // The block ends the archive before the file position is read below.
        CArchive ar(file, false);
        map->Load(ar);
    }
    // A file of 1000 bytes whose last layer ends at 990 is refused here, before a sprite file is
    // touched.
    if (file.Tell() != file.GetSize())
        throw CException(FormatString("CMapFileManager::LoadMapFile() : File corrupted '%s'", path.c_str()));
    map->Bind(delayed);
    AddObject(map);
    return map;
}

ref_ptr<IDelayedLoader> CMapFileManager::CreateDelayedLoader()
{
    return ref_ptr<IDelayedLoader>(new CMapFileDelayedLoader);
}

ref_ptr<CMapFile> CMapFileLocalManager::LoadMapFile(const CString& path)
{
    CMapFileManager* manager = m_graphics ? m_graphics->GetMapFileManager() : nullptr;
    if (!manager)
        throw CException("CMapFileLocalManager : FAILED : the renderer has no map manager");
    ref_ptr<CMapFile> map = manager->LoadMapFile(path, false);
    // Reached only when the load succeeded, so a throw leaves nothing to give back.
    Add(map.get_raw());
    return map;
}

void CMapFileLocalManager::ReleaseAll()
{
    while (!m_loads.empty()) {
        // This reference keeps the map alive through both calls below. The loop relies on Remove
        // to shorten m_loads, and it empties the list even when there is no manager.
        ref_ptr<CMapFile> map = m_loads.front();
        if (CMapFileManager* manager = m_graphics ? m_graphics->GetMapFileManager() : nullptr)
            manager->ReleaseObject(map.get_raw());
        Remove(map.get_raw());
    }
}

void InstallMapFileManager(CGraphics& graphics)
{
    // The local reference ends with this function, so the manager lives on only through a
    // reference held by the renderer.
    ref_ptr<CMapFileManager> manager(new CMapFileManager(&graphics));
    graphics.SetMapFileManager(manager.get_raw(), manager.get_raw());
}

} // namespace Engine::Graphics
