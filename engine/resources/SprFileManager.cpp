#include "engine/resources/SprFileManager.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/core/PakFile.h"
#include "engine/graphics/Graphics.h"

namespace Engine::Graphics {

namespace {

void OpenSprFile(CFile& file, const CString& path)
{
    if (!file.Open(path))
        throw CException(FormatString("Unable to open .spr file '%s'", path.c_str()));
}

// The reader's errors ("Unable to load .anim bitmap") do not know the file:
// the reason, then the file and the pack it came from.
CException NamingTheFile(const CException& e, const CString& path)
{
    const CPakFile* pak = CFileManager::GetInstance().FindPak(path);
    if (pak == nullptr)
        return CException(FormatString("%s : '%s'", e.what(), path.c_str()));
    return CException(FormatString("%s : '%s' in pack '%s'", e.what(), path.c_str(), pak->GetPath().c_str()));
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
    try {
        CArchive ar(file, false);
        sprFile->Load(ar, delayed);
    } catch (const CException& e) {
        throw NamingTheFile(e, path);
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

CSprFileDelayedLoader::CSprFileDelayedLoader(CSprFileManager* manager, int workers)
    : m_manager(manager), m_workers(workers < 0 ? Resources::CDecodeQueue::GetDefaultWorkerCount() : workers)
{}

CSprFileDelayedLoader::~CSprFileDelayedLoader()
{
    StopDecoding();
}

void CSprFileDelayedLoader::Prepare()
{
    StopDecoding();
    m_items.clear();
    m_queued = 0;
    for (int f = 0; f < m_manager->GetObjectCount(); ++f) {
        ref_ptr<CSprFile> file = m_manager->GetObjectAt(f);
        const auto& bitmaps = file->GetBitmapEntries();
        for (int i = 0; i < int(bitmaps.size()); ++i) {
            const CSprFileBitmapEntry& bitmap = *bitmaps[size_t(i)];
            if (bitmap.texture.IsValid())
                continue;
            SItem item;
            item.file = file;
            item.bitmap = i;
            if (bitmap.image->IsEmpty()) {
                item.imageStep = true;
                m_items.push_back(item);
            }
            item.imageStep = false;
            item.textureStep = true;
            m_items.push_back(item);
        }
    }
    if (m_workers > 0)
        m_queue = std::make_unique<Resources::CDecodeQueue>(m_workers);
    QueueAhead(0);
}

CFile& CSprFileDelayedLoader::OpenFor(const SItem& item)
{
    if (m_current.get_raw() != item.file.get_raw() || !m_file) {
        m_file.reset();
        m_current = nullptr;
        auto file = std::make_unique<CFile>();
        OpenSprFile(*file, item.file->GetName());
        ++m_openCount;
        m_file = std::move(file);
        m_current = item.file;
    }
    return *m_file;
}

void CSprFileDelayedLoader::QueueAhead(int step)
{
    if (!m_queue)
        return;
    // Enough decoded ahead to keep the workers busy while the main thread
    // uploads; few enough that pixels not yet uploaded stay a handful.
    const size_t window = size_t(2 * m_queue->GetWorkerCount());
    size_t ahead = 0;
    for (size_t i = size_t(step); i < m_queued; ++i)
        ahead += m_items[i].imageStep ? 1 : 0;
    for (; m_queued < m_items.size() && ahead < window; ++m_queued) {
        SItem& item = m_items[m_queued];
        if (!item.imageStep || m_queued < size_t(step))
            continue;
        ++ahead;
        // The job reads through a window of its own on the file (positioned
        // reads, as any number of threads may do). A file that cannot be
        // opened, or packs that cannot be read or decoded, are left to the
        // step, which fails as it always did (log line included).
        auto file = std::make_shared<CFile>();
        try {
            if (!CFileManager::GetInstance().Open(item.file->GetName(), *file))
                continue;
        } catch (const CException&) {
            continue; // a pack that has shrunk: the step's open says so
        }
        auto decoded = std::make_shared<SDecoded>();
        const CSprFileBitmapEntry::SPackPlaces places =
            item.file->GetBitmapEntries()[size_t(item.bitmap)]->GetPackPlaces();
        item.decoded = decoded;
        item.job = m_queue->Add([decoded, file, places] {
            try {
                CSprFileBitmapEntry::SPacks packs;
                decoded->ok = CSprFileBitmapEntry::ReadPacks(*file, places, packs) &&
                    CSprFileBitmapEntry::DecodePacks(packs, decoded->image);
            } catch (...) {
                decoded->ok = false;
            }
            file->Close();
        });
    }
}

void CSprFileDelayedLoader::LoadStep(int step)
{
    if (step < 0 || step >= int(m_items.size()))
        return;
    QueueAhead(step);
    SItem& item = m_items[size_t(step)];
    CSprFileBitmapEntry& bitmap = *item.file->GetBitmapEntries()[size_t(item.bitmap)];
    if (item.imageStep) {
        const std::shared_ptr<SDecoded> decoded = std::move(item.decoded);
        const int job = item.job;
        item.job = -1;
        if (job >= 0 && m_queue && m_queue->Wait(job) && decoded->ok) {
            bitmap.TakeImage(std::move(decoded->image));
            ++m_decodedAhead;
        } else {
            CFile& file = OpenFor(item);
            try {
                CArchive ar(file, false);
                bitmap.LoadImage(ar);
            } catch (const CException& e) {
                throw NamingTheFile(e, item.file->GetName());
            }
        }
    }
    if (item.textureStep)
        bitmap.UpdateTexture();
}

void CSprFileDelayedLoader::StopDecoding()
{
    // Waits for the decodes running; their results go with the items.
    m_queue.reset();
}

void CSprFileDelayedLoader::Finish()
{
    StopDecoding();
    m_items.clear();
    m_queued = 0;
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
