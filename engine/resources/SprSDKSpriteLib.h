// The engine's sprite library of a tile map or scene document: each listed
// .spr file is loaded through the library's own local manager, and each
// library sprite is bound to a drawable instance of the loaded file.
#pragma once

#include "engine/graphics/Texture.h"
#include "engine/resources/SprFileLocalManager.h"
#include "sdk/spr/SprSpriteLib.h"

namespace Engine::Graphics {
class CAnimSprite;
class CGraphics;
} // namespace Engine::Graphics

namespace Engine::Graphics::SprFile {

class CSprSDKSprite : public SprSDK::CSprSprite
{
public:
    using SprSDK::CSprSprite::CSprSprite;
    // Deletes its instance (the engine file it belongs to is still loaded).
    ~CSprSDKSprite() override;

    CAnimSprite* m_animSprite = nullptr;
};

class CSprSDKSpriteFile : public SprSDK::CSprSpriteFile
{
public:
    using SprSDK::CSprSpriteFile::CSprSpriteFile;
    AnimSDK::CSprFile* CreateDocument(const CString& name) override;

    ref_ptr<CSprFile> m_sprFile;
};

class CSprSDKTexture : public SprSDK::CSprTexture
{
public:
    CSprSDKTexture(SprSDK::CSprSpriteLib* library, CGraphics* graphics)
        : SprSDK::CSprTexture(library), m_graphics(graphics)
    {}
    ~CSprSDKTexture() override;
    // Makes the engine texture from the pixels too.
    void Init(const uint32_t* pixels, int32_t width, int32_t height) override;
    ref_ptr<CTexture> GetTexture() const { return m_texture; }

private:
    CGraphics* m_graphics;
    ref_ptr<CTexture> m_texture;
};

class CSprSDKSpriteLib : public SprSDK::CSprSpriteLib
{
public:
    CSprSDKSpriteLib(SprSDK::CSpriteLibDoc* document, CGraphics* graphics);
    // Its files go first, then every load of its local manager.
    ~CSprSDKSpriteLib() override;

    SprSDK::CSprTexture* CreateTexture() override;
    SprSDK::CSprSpriteFile* CreateSpriteFile() override;
    SprSDK::CSprSprite* CreateSprite(SprSDK::CSprSpriteFile* file) override;
    bool DecodeImage(const uint8_t* data, int32_t size, int32_t& width, int32_t& height,
                     std::vector<uint32_t>& pixels) override;

    // Loads every listed file (delayed or not) and binds the sprites by
    // name: sprites of the file the library lacks are appended, library
    // sprites whose name the file lacks keep no instance. A load failure
    // ends the binding with its CException.
    void BindSpriteFiles(bool delayed);

    CSprFileLocalManager& GetLocalManager() { return *m_local; }

private:
    CGraphics* m_graphics;
    ref_ptr<CSprFileLocalManager> m_local;
};

} // namespace Engine::Graphics::SprFile
