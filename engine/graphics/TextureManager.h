// The renderer's registry of device textures, shared by name with a count.
// Unnamed textures are never shared. Textures still registered when the
// manager goes are reported in the log, one line each.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {

class CBitmap;
class CGraphics;
class CHardwareTexture;
class CTexture;

// How a texture is made from its bitmap; handed to the renderer unchanged.
struct STextureOptions
{
    bool mipMaps = false;
    bool discardPixels = true; // free the bitmap's pixels once uploaded
    int minAlphaBits = -1; // -1 means 8
    int colorDither = 1;
    int alphaDither = 0;
};

class CTextureManager : public CReferenced
{
public:
    explicit CTextureManager(CGraphics* graphics);
    ~CTextureManager() override;
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    // A new handle: on the texture already registered under the name (its
    // count raised), else on a new device texture made from the bitmap. The
    // name may be null or empty. Throws CException when the renderer cannot
    // make the texture.
    ref_ptr<CTexture> Create(CBitmap* bitmap, const char* name, const STextureOptions& options = {});
    // Lowers the count of the handle's texture, removing it at zero, and
    // clears the handle. Handles already given back are ignored.
    void ReleaseTexture(CTexture* texture);

    struct SEntry
    {
        ref_ptr<CHardwareTexture> texture;
        CString name;
        uint32_t refCount = 0;
        int width = 0, height = 0; // the source bitmap's
    };
    const std::vector<SEntry>& GetEntries() const { return m_entries; }
    CGraphics* GetGraphics() const { return m_graphics; }

private:
    std::vector<SEntry> m_entries;
    CGraphics* m_graphics;
};

} // namespace Engine::Graphics
