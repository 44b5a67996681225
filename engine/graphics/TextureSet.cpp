/*
 * Keeps one owner's handles next to the manager's counts: a handle enters the list when the
 * manager creates it and leaves when it is given back. A manager passed in directly wins over the
 * one looked up through the renderer.
 */
#include "engine/graphics/TextureSet.h"

#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Texture.h"

#include <algorithm>

namespace Engine::Graphics {

CTextureManager* CTextureSet::GetManager() const
{
    if (m_manager)
        return m_manager;
    return m_graphics ? m_graphics->GetTextureManager() : nullptr;
}

ref_ptr<CTexture> CTextureSet::CreateTexture(CBitmap* bitmap, const char* name, const STextureOptions& options)
{
    CTextureManager* manager = GetManager();
    if (!manager)
        throw CException("CTextureSet::CreateTexture(...) : FAILED : the renderer has no texture manager");
    ref_ptr<CTexture> texture = manager->Create(bitmap, name, options);
    // Reached only when Create did not throw, so a failure leaves the set as it was.
    m_textures.push_back(texture);
    return texture;
}

void CTextureSet::ReleaseTexture(CTexture* texture)
{
    auto it = std::find_if(m_textures.begin(), m_textures.end(),
                           [texture](const ref_ptr<CTexture>& held) { return held.Get() == texture; });
    if (texture == nullptr || it == m_textures.end())
        return;
    // This copy keeps the handle alive past the erase, which may drop the last other reference
    // before the manager sees it.
    ref_ptr<CTexture> held = *it;
    m_textures.erase(it);
    if (CTextureManager* manager = GetManager())
        manager->ReleaseTexture(held.get_raw());
}

void CTextureSet::ReleaseAll()
{
    CTextureManager* manager = GetManager();
    for (const ref_ptr<CTexture>& texture : m_textures)
        if (manager)
            manager->ReleaseTexture(texture.get_raw());
    m_textures.clear();
}

} // namespace Engine::Graphics
