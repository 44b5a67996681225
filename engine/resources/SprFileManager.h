// The renderer's sprite-file manager: every .spr file loaded once per name
// and shared, its textures made at once or later by the delayed loader,
// its bitmaps reloaded after a device reset.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/File.h"
#include "engine/graphics/ObjectManager.h"
#include "engine/resources/DecodeQueue.h"
#include "engine/resources/SprFile.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine::Graphics {

class CGraphics;

class CSprFileManager : public CReferenced, public CDelayedLoadingObjectManager<CSprFile>
{
public:
    // Called with the running bitmap index before each reload.
    using ReloadProgress = std::function<void(int index)>;

    explicit CSprFileManager(CGraphics* graphics) : m_graphics(graphics) {}
    ~CSprFileManager() override;

    // The shared file of the path: a hit counts one more load and reads
    // nothing (the delayed flag is then ignored); a miss reads the file
    // through the file manager and, unless delayed, makes its textures.
    // Throws CException "Unable to open .spr file '%s'", or the reader's
    // reason followed by " : '<path>'" and, for a file in a pack,
    // " in pack '<pack path>'" (so does a delayed loader's step).
    ref_ptr<CSprFile> LoadSprFile(const CString& path, bool delayed);
    // Every file the file manager finds for a wildcard pattern.
    std::vector<ref_ptr<CSprFile>> LoadSprFiles(const CString& pattern, bool delayed);

    ref_ptr<IDelayedLoader> CreateDelayedLoader() override;

    // Decodes the bitmaps of every file whose buffered flag equals the
    // argument again and gives them to their textures. A file that cannot
    // be opened or read is logged with its name and the next file goes on.
    void ReloadBitmaps(bool buffered, const ReloadProgress& progress = nullptr);
    // Bitmap entries of the files that are not buffered.
    int GetReloadBitmapCount() const;

    CGraphics* GetGraphics() const { return m_graphics; }

private:
    CGraphics* m_graphics;
};

// Runs the image and texture steps of the bitmaps that have no texture yet,
// one item per step, keeping the .spr file open across consecutive items.
//
// The images of the next few image items are read and decoded ahead on
// worker threads, in step order, and a step takes its decoded pixels,
// waiting for them if need be. A pack that cannot be read or decoded there
// is loaded again by its own step as before, which logs and throws the same
// as without the workers. Finish, the destructor and a throwing step's
// unwinding drop what is still queued and wait for the decodes running.
class CSprFileDelayedLoader : public IDelayedLoader
{
public:
    // workers: threads decoding ahead (0 decodes each image in its step);
    // -1 takes CDecodeQueue's default.
    explicit CSprFileDelayedLoader(CSprFileManager* manager, int workers = -1);
    ~CSprFileDelayedLoader() override;

    void Prepare() override;
    int GetStepCount() override { return int(m_items.size()); }
    void LoadStep(int step) override;
    void Finish() override;

    // How many times a .spr file was opened by steps themselves (for tests).
    int GetOpenCount() const { return m_openCount; }
    // Images decoded ahead and taken by their steps (for tests).
    int GetDecodedAheadCount() const { return m_decodedAhead; }

private:
    struct SDecoded
    {
        Resources::CBitmapIO::CImage image;
        bool ok = false;
    };
    struct SItem
    {
        ref_ptr<CSprFile> file;
        int bitmap = 0;
        bool imageStep = false;
        bool textureStep = false;
        int job = -1; // in m_queue, or -1: the step decodes
        std::shared_ptr<SDecoded> decoded;
    };

    // The open .spr file of the item's file; throws as OpenSprFile.
    CFile& OpenFor(const SItem& item);
    // Queues the reading and decoding of the image items ahead of the step.
    void QueueAhead(int step);
    void StopDecoding();

    ref_ptr<CSprFileManager> m_manager;
    std::unique_ptr<CFile> m_file;
    ref_ptr<CSprFile> m_current;
    std::vector<SItem> m_items;
    int m_openCount = 0;
    int m_workers;
    size_t m_queued = 0; // items before this one were considered for decoding ahead
    int m_decodedAhead = 0;
    std::unique_ptr<Resources::CDecodeQueue> m_queue;
};

// Makes the renderer's sprite-file manager and hands it to the renderer,
// with the reload of sprite bitmaps that runs first after a device restore.
// Called once by whoever creates the renderer.
void InstallSprFileManager(CGraphics& graphics);

} // namespace Engine::Graphics
