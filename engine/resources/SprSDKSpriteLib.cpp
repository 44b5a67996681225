/*
 * Ties the SDK's sprite library to engine objects that can be drawn. The Create methods hand out
 * the engine's subclasses, and BindSpriteFiles relies on that when it casts the listed files and
 * sprites down. It loads each file through the local manager, lets the file match its sprites,
 * then makes one drawable instance per sprite found.
 */
#include "engine/resources/SprSDKSpriteLib.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextureManager.h"

#include <cstring>

namespace Engine::Graphics::SprFile {

CSprSDKSprite::~CSprSDKSprite()
{
    // A sprite that was never bound holds null, on which delete does nothing.
    delete m_animSprite;
}

AnimSDK::CSprFile* CSprSDKSpriteFile::CreateDocument(const CString& name)
{
    auto* document = new CAnimSDKSprFile;
    document->m_name = name;
    return document;
}

CSprSDKTexture::~CSprSDKTexture()
{
    // Init may have made no texture, so both the texture and its manager are checked first.
    if (m_texture && m_texture->GetManager())
        m_texture->GetManager()->ReleaseTexture(m_texture);
}

void CSprSDKTexture::Init(const uint32_t* pixels, int32_t width, int32_t height)
{
    // The base keeps its part whether or not an engine texture can be made; without a graphics
    // object, GetTexture simply gives null.
    SprSDK::CSprTexture::Init(pixels, width, height);
    CTextureManager* manager = m_graphics ? m_graphics->GetTextureManager() : nullptr;
    ref_ptr<CBitmap> bitmap(new CBitmap);
    if (!manager || !pixels || !bitmap->Create(width, height))
        return;
    std::memcpy(bitmap->GetPixels(), pixels, size_t(width) * size_t(height) * 4);
    try {
        m_texture = manager->Create(bitmap, nullptr);
    } catch (const CException& e) {
        // A failed texture is logged and goes no further, so the caller of Init sees no exception.
        CLog::GetInstance().WriteLine("CSprSDKTexture::Init(...) : %s", e.what());
    }
}

CSprSDKSpriteLib::CSprSDKSpriteLib(SprSDK::CSpriteLibDoc* document, CGraphics* graphics)
    : SprSDK::CSprSpriteLib(document), m_graphics(graphics), m_local(new CSprFileLocalManager(graphics))
{}

CSprSDKSpriteLib::~CSprSDKSpriteLib()
{
    // Cleared by hand because members of this class are destroyed before those of the base:
    // m_local would otherwise go ahead of the files.
    m_files.clear();
    m_local->ReleaseAll();
}

SprSDK::CSprTexture* CSprSDKSpriteLib::CreateTexture()
{
    return new CSprSDKTexture(this, m_graphics);
}

SprSDK::CSprSpriteFile* CSprSDKSpriteLib::CreateSpriteFile()
{
    return new CSprSDKSpriteFile(this);
}

SprSDK::CSprSprite* CSprSDKSpriteLib::CreateSprite(SprSDK::CSprSpriteFile* file)
{
    return new CSprSDKSprite(file);
}

bool CSprSDKSpriteLib::DecodeImage(const uint8_t* data, int32_t size, int32_t& width, int32_t& height,
                                   std::vector<uint32_t>& pixels)
{
    CAnimSDKSprFile decoder;
    return decoder.DecodePack(data, size, false, width, height, pixels);
}

void CSprSDKSpriteLib::BindSpriteFiles(bool delayed)
{
    for (const auto& listed : m_files) {
        auto& file = static_cast<CSprSDKSpriteFile&>(*listed);
        file.m_sprFile = delayed ? m_local->LoadSprFileDelayed(file.m_path) : m_local->LoadSprFile(file.m_path);
        // This must come before the loop below, since it can append sprites, which need an
        // instance too.
        file.BindSprites(&file.m_sprFile->GetDocument());
        for (const auto& sprite : file.m_sprites) {
            auto& bound = static_cast<CSprSDKSprite&>(*sprite);
            // The lookup goes by name; a sprite without an entry is passed over and does not end
            // the binding.
            if (CSprFile::CSpriteEntry* entry = file.m_sprFile->FindSprite(bound.m_name)) {
                delete bound.m_animSprite;
                bound.m_animSprite = file.m_sprFile->CreateAnimSprite(entry);
            }
        }
    }
}

} // namespace Engine::Graphics::SprFile
