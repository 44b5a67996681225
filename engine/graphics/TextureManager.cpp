/*
 * Shares device textures by name and counts the handles given out for them. Create reuses a named
 * entry or uploads through the renderer and adds a new one; ReleaseTexture lowers the count and
 * removes the entry at zero. A handle dropped without ReleaseTexture leaves its entry in place
 * until the manager is destroyed, whose destructor logs it.
 */
#include "engine/graphics/TextureManager.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/HardwareTextureParams.h"
#include "engine/graphics/Texture.h"

namespace Engine::Graphics {

CTextureManager::CTextureManager(CGraphics* graphics) : m_graphics(graphics) {}

CTextureManager::~CTextureManager()
{
    for (const SEntry& entry : m_entries)
        CLog::GetInstance().WriteLine(
            "CTextureManager::~CTextureManager() : NOT DELETED TEXTURE: Name = '%s', RefCount = %d",
            entry.name.IsEmpty() ? "<null>" : entry.name.c_str(), int(entry.refCount));
    m_entries.clear();
}

ref_ptr<CTexture> CTextureManager::Create(CBitmap* bitmap, const char* name, const STextureOptions& options)
{
    const bool named = name && *name;
    if (named) {
        for (SEntry& entry : m_entries) {
            // A hit ignores the bitmap and options passed in; the handle gets the size recorded at
            // the first upload.
            if (entry.name == name) {
                ++entry.refCount;
                return ref_ptr<CTexture>(new CTexture(entry.texture.get_raw(), this, entry.width, entry.height));
            }
        }
    }
    SHardwareTextureParams params;
    params.bitmap = bitmap;
    params.mipMaps = options.mipMaps ? 1 : 0;
    params.discardPixelsAfterUpload = options.discardPixels ? 1 : 0;
    params.minAlphaBits = options.minAlphaBits;
    params.colorDither = options.colorDither;
    params.alphaDither = options.alphaDither;
    // The size is taken before the upload, which may discard the pixels.
    const int width = bitmap ? bitmap->GetWidth() : 0;
    const int height = bitmap ? bitmap->GetHeight() : 0;
    ref_ptr<CHardwareTexture> texture = m_graphics ? m_graphics->CreateHardwareTexture(params) : nullptr;
    // A missing renderer and a failed upload both end here, before any entry is added.
    if (!texture.IsValid())
        throw CException("CTextureManager::Create(...) : FAILED");
    SEntry entry;
    entry.texture = texture;
    if (named)
        entry.name = name;
    entry.refCount = 1;
    entry.width = width;
    entry.height = height;
    m_entries.push_back(entry);
    return ref_ptr<CTexture>(new CTexture(texture.get_raw(), this, width, height));
}

void CTextureManager::ReleaseTexture(CTexture* texture)
{
    if (!texture || !texture->m_hardwareTexture.get_raw())
        return;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        // Matching by device texture rather than by name also finds entries created without a
        // name.
        if (it->texture.get_raw() == texture->m_hardwareTexture.get_raw()) {
            if (--it->refCount == 0)
                m_entries.erase(it);
            break;
        }
    }
    // The cleared handle makes a second release return early, so the count is not lowered twice.
    texture->m_hardwareTexture = nullptr;
}

} // namespace Engine::Graphics
