// The textures one owner (a sprite file, the particle adapter) made through
// the renderer's texture manager and must give back.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/graphics/TextureManager.h"

#include <vector>

namespace Engine::Graphics {

class CTexture;

class CTextureSet
{
public:
    // The renderer's texture manager is looked up on each call.
    explicit CTextureSet(CGraphics* graphics) : m_graphics(graphics) {}
    // A set on a manager of its own choosing (tools, tests).
    explicit CTextureSet(CTextureManager* manager) : m_manager(manager) {}
    // Handles still held are only dropped: the manager may be gone by now,
    // and its leak report then names what the owner forgot to give back.
    ~CTextureSet() = default;
    CTextureSet(const CTextureSet&) = delete;
    CTextureSet& operator=(const CTextureSet&) = delete;

    // Creates or shares through the manager and keeps the handle. Throws
    // CException when the texture cannot be made or there is no manager.
    ref_ptr<CTexture> CreateTexture(CBitmap* bitmap, const char* name, const STextureOptions& options = {});
    // Gives one handle back; nothing when it is not in the set.
    void ReleaseTexture(CTexture* texture);
    void ReleaseAll();

    const std::vector<ref_ptr<CTexture>>& GetTextures() const { return m_textures; }

private:
    CTextureManager* GetManager() const;

    std::vector<ref_ptr<CTexture>> m_textures;
    CGraphics* m_graphics = nullptr;
    CTextureManager* m_manager = nullptr;
};

} // namespace Engine::Graphics
