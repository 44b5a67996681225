#include "engine/resources/SprFileManager.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/graphics/Graphics.h"

namespace Engine::Graphics {

namespace {

void OpenSprFile(CFile& file, const CString& path)
{
    if (!file.Open(path))
        throw CException(FormatString("Unable to open .spr file '%s'", path.c_str()));
}

} // namespace

CSprFileManager::~CSprFileManager() = default;

ref_ptr<CSprFile> CSprFileManager::LoadSprFile(const CString& path, bool delayed)
{
    if (ref_ptr<CSprFile> found = FindObject(path)) {
        AddObject(found);
        return found;
    }
    CFile file;
    OpenSprFile(file, path);
    ref_ptr<CSprFile> sprFile(new CSprFile(m_graphics, path));
    {
        CArchive ar(file, false);
        sprFile->Load(ar, delayed);
    }
    if (!delayed)
        (void)sprFile->CreateTextures();
    AddObject(sprFile);
    return sprFile;
}

std::vector<ref_ptr<CSprFile>> CSprFileManager::LoadSprFiles(const CString& pattern, bool delayed)
{
    std::vector<CString> names;
    CFileManager::GetInstance().FindFiles(pattern, names);
    std::vector<ref_ptr<CSprFile>> files;
    for (const CString& name : names)
        files.push_back(LoadSprFile(name, delayed));
    return files;
}

ref_ptr<IDelayedLoader> CSprFileManager::CreateDelayedLoader()
{
    return ref_ptr<IDelayedLoader>(new CSprFileDelayedLoader(this));
}

void CSprFileManager::ReloadBitmaps(bool buffered, const ReloadProgress& progress)
{
    CLogSection section("CSprFileManager::ReloadBitmaps()");
    int running = 0;
    for (auto& [name, entry] : m_entries) {
        CSprFile& sprFile = *entry.object;
        const int count = int(sprFile.GetBitmapEntries().size());
        if (sprFile.IsBuffered() != buffered)
            continue;
        CLog::GetInstance().WriteLine("Reloading '%s'", sprFile.GetName().c_str());
        // Each file on its own: one gone from the disk since its load, or
        // damaged since, leaves the others to reload.
        try {
            CFile file;
            OpenSprFile(file, sprFile.GetName());
            CArchive ar(file, false);
            for (int i = 0; i < count; ++i) {
                if (progress)
                    progress(running + i);
                CSprFileBitmapEntry& bitmap = *sprFile.GetBitmapEntries()[size_t(i)];
                bitmap.LoadImage(ar);
                bitmap.Restore();
            }
        } catch (const CException& e) {
            CLog::GetInstance().WriteLine("CSprFileManager::ReloadBitmaps() : FAILED : '%s' : %s",
                                          sprFile.GetName().c_str(), e.what());
        }
        running += count;
    }
}

int CSprFileManager::GetReloadBitmapCount() const
{
    int count = 0;
    for (const auto& [name, entry] : m_entries)
        if (!entry.object->IsBuffered())
            count += int(entry.object->GetBitmapEntries().size());
    return count;
}

// --- delayed loader ------------------------------------------------------------------------

void CSprFileDelayedLoader::Prepare()
{
    m_items.clear();
    for (int f = 0; f < m_manager->GetObjectCount(); ++f) {
        ref_ptr<CSprFile> file = m_manager->GetObjectAt(f);
        const auto& bitmaps = file->GetBitmapEntries();
        for (int i = 0; i < int(bitmaps.size()); ++i) {
            const CSprFileBitmapEntry& bitmap = *bitmaps[size_t(i)];
            if (bitmap.texture.IsValid())
                continue;
            if (bitmap.image->IsEmpty())
                m_items.push_back({file, i, true, false});
            m_items.push_back({file, i, false, true});
        }
    }
}

void CSprFileDelayedLoader::LoadStep(int step)
{
    if (step < 0 || step >= int(m_items.size()))
        return;
    const SItem& item = m_items[size_t(step)];
    CSprFileBitmapEntry& bitmap = *item.file->GetBitmapEntries()[size_t(item.bitmap)];
    if (item.imageStep) {
        if (m_current.get_raw() != item.file.get_raw() || !m_file) {
            m_file.reset();
            m_current = nullptr;
            auto file = std::make_unique<CFile>();
            OpenSprFile(*file, item.file->GetName());
            ++m_openCount;
            m_file = std::move(file);
            m_current = item.file;
        }
        CArchive ar(*m_file, false);
        bitmap.LoadImage(ar);
    }
    if (item.textureStep)
        bitmap.UpdateTexture();
}

void CSprFileDelayedLoader::Finish()
{
    m_items.clear();
    m_file.reset();
    m_current = nullptr;
}

// --- the renderer's manager -----------------------------------------------------------------

void InstallSprFileManager(CGraphics& graphics)
{
    ref_ptr<CSprFileManager> manager(new CSprFileManager(&graphics));
    graphics.SetSprFileManager(manager.get_raw(), manager.get_raw());
    CGraphics* renderer = &graphics;
    graphics.SetSpriteBitmapReloader([renderer] {
        CSprFileManager* sprFiles = renderer->GetSprFileManager();
        if (!sprFiles)
            return;
        // Each file reloads on its own and logs its failure; anything else
        // must not end the restore either.
        try {
            sprFiles->ReloadBitmaps(true);
            sprFiles->ReloadBitmaps(false);
        } catch (const CException& e) {
            CLog::GetInstance().WriteLine("CSprFileManager::ReloadBitmaps() : FAILED : %s", e.what());
        }
    });
}

} // namespace Engine::Graphics
