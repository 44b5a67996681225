// The renderer's sprite-file manager: every .spr file loaded once per name
// and shared, its textures made at once or later by the delayed loader,
// its bitmaps reloaded after a device reset.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/File.h"
#include "engine/graphics/ObjectManager.h"
#include "engine/resources/SprFile.h"

#include <functional>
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
    // Throws CException "Unable to open .spr file '%s'" or the reader's.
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
class CSprFileDelayedLoader : public IDelayedLoader
{
public:
    explicit CSprFileDelayedLoader(CSprFileManager* manager) : m_manager(manager) {}

    void Prepare() override;
    int GetStepCount() override { return int(m_items.size()); }
    void LoadStep(int step) override;
    void Finish() override;

    // How many times a .spr file was opened by steps (for tests).
    int GetOpenCount() const { return m_openCount; }

private:
    struct SItem
    {
        ref_ptr<CSprFile> file;
        int bitmap = 0;
        bool imageStep = false;
        bool textureStep = false;
    };

    ref_ptr<CSprFileManager> m_manager;
    std::unique_ptr<CFile> m_file;
    ref_ptr<CSprFile> m_current;
    std::vector<SItem> m_items;
    int m_openCount = 0;
};

// Makes the renderer's sprite-file manager and hands it to the renderer,
// with the reload of sprite bitmaps that runs first after a device restore.
// Called once by whoever creates the renderer.
void InstallSprFileManager(CGraphics& graphics);

} // namespace Engine::Graphics
