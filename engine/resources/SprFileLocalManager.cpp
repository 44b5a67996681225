/*
 * Keeps one owner's share of the sprite files held by the renderer's manager. Loads go through
 * that manager and are then recorded in m_loads by Keep, so that each can be given back by
 * Release.
 */
#include "engine/resources/SprFileLocalManager.h"

#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/resources/SprFileManager.h"

namespace Engine::Graphics {

namespace {

CSprFileManager& Global(CGraphics* graphics)
{
    CSprFileManager* manager = graphics ? graphics->GetSprFileManager() : nullptr;
    if (!manager)
        throw CException("CSprFileLocalManager : FAILED : the renderer has no sprite-file manager");
    return *manager;
}

} // namespace

ref_ptr<CSprFile> CSprFileLocalManager::Keep(const ref_ptr<CSprFile>& file)
{
    // A null file is passed through unrecorded, so ReleaseAll never meets one.
    if (file)
        Add(file.get_raw());
    return file;
}

ref_ptr<CSprFile> CSprFileLocalManager::LoadSprFile(const CString& path)
{
    return Keep(Global(m_graphics).LoadSprFile(path, false));
}

ref_ptr<CSprFile> CSprFileLocalManager::LoadSprFileDelayed(const CString& path)
{
    return Keep(Global(m_graphics).LoadSprFile(path, true));
}

std::vector<ref_ptr<CSprFile>> CSprFileLocalManager::LoadSprFiles(const CString& pattern)
{
    std::vector<ref_ptr<CSprFile>> files = Global(m_graphics).LoadSprFiles(pattern, true);
    for (const auto& file : files)
        Keep(file);
    return files;
}

void CSprFileLocalManager::Release(CSprFile* file)
{
    // Remove still needs the pointer after the global release.
    ref_ptr<CSprFile> keep(file); // the global release may drop the last other reference
    // Unlike Global, a missing manager does not throw here: the destructor comes this way, and the
    // local entry must still go.
    if (CSprFileManager* manager = m_graphics ? m_graphics->GetSprFileManager() : nullptr)
        manager->ReleaseObject(file);
    Remove(file);
}

void CSprFileLocalManager::ReleaseAll()
{
    // The loop ends only because Release takes an entry out of m_loads each time.
    while (!m_loads.empty())
        Release(m_loads.front().get_raw());
}

void CSprFileLocalManager::SetBufferedFlags(bool buffered)
{
    for (const auto& file : m_loads)
        file->SetBuffered(buffered);
}

} // namespace Engine::Graphics
