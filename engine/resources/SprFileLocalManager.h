// The sprite files one owner loaded through the renderer's manager; its end
// gives every load back.
#pragma once

#include "engine/graphics/LocalObjectManager.h"
#include "engine/resources/SprFile.h"

namespace Engine::Graphics {

class CGraphics;

class CSprFileLocalManager : public CReferenced, public CLocalObjectManager<CSprFile>
{
public:
    explicit CSprFileLocalManager(CGraphics* graphics) : m_graphics(graphics) {}
    ~CSprFileLocalManager() override { ReleaseAll(); }

    ref_ptr<CSprFile> LoadSprFile(const CString& path);
    ref_ptr<CSprFile> LoadSprFileDelayed(const CString& path);
    // Every file of a wildcard pattern, delayed ("spr/*.spr").
    std::vector<ref_ptr<CSprFile>> LoadSprFiles(const CString& pattern);
    // One global release and one local removal.
    void Release(CSprFile* file);
    using CReferenced::Release; // the reference count's, still there for ref_ptr
    void ReleaseAll();
    // Sets the buffered flag of every file of the set.
    void SetBufferedFlags(bool buffered);

private:
    ref_ptr<CSprFile> Keep(const ref_ptr<CSprFile>& file);

    CGraphics* m_graphics;
};

} // namespace Engine::Graphics
