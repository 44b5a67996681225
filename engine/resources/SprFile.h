// A sprite library (.spr) as the engine draws it: the document read from
// the file, one entry per sprite, frame, piece and bitmap carrying what
// drawing needs (textures, texture coordinates), and the sprite instances
// handed out for its sprites, which the file owns.
//
// Loaded and shared by name through CSprFileManager. A file loaded delayed
// has its entries at once but no images, textures or piece coordinates
// until the delayed loader has run its steps.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/SpriteRecord.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureSet.h"
#include "engine/resources/AnimSDKSprFile.h"
#include "engine/resources/BitmapIO.h"

#include <map>
#include <memory>
#include <vector>

namespace Engine {
class CAbstractFile;
class CArchive;
} // namespace Engine

namespace Engine::Graphics {

class CAnimSprite;
class CBitmap;
class CGraphics;
class CSprFile;
class CSprFileSpriteEntry;
class CTexture;

class CSprFileFrameEntry;

struct CSprFilePieceEntry
{
    int index = 0; // of its piece within the document frame
    CSprFileFrameEntry* frame = nullptr;
    float left = 0, top = 0, right = 0, bottom = 0; // 0..1 of the texture
    int width = 0, height = 0; // the texture's
    float invWidth = 0, invHeight = 0;
};

class CSprFileFrameEntry
{
public:
    std::vector<CSprFilePieceEntry> pieces;
    AnimSDK::CSprAnimFrame* frame = nullptr;
};

class CSprFileBitmapEntry
{
public:
    CSprFileBitmapEntry(CSprFile* file, CAnimSDKBitmap* bitmap, int index);

    // Decodes the packs from the open .spr file the archive reads. Throws
    // CException "Unable to load .anim bitmap" / "... alpha bitmap".
    void LoadImage(CArchive& ar);

    // LoadImage in parts, so that the reading and decoding can run on
    // another thread: where the packs lie (read here, from the document);
    // their bytes, read from a stream of the .spr file of one's own (false
    // when they do not lie within it); their decoding, touching no entry
    // and logging nothing (false where LoadImage would throw); and the
    // taking of the decoded pixels, which leaves the entry as LoadImage
    // would.
    struct SPackPlaces
    {
        int32_t colourOffset = 0, colourSize = 0;
        int32_t alphaOffset = 0, alphaSize = 0;
    };
    struct SPacks
    {
        std::vector<uint8_t> colour;
        std::vector<uint8_t> alpha;
    };
    SPackPlaces GetPackPlaces() const;
    [[nodiscard]] static bool ReadPacks(CAbstractFile& stream, const SPackPlaces& places, SPacks& packs);
    [[nodiscard]] static bool DecodePacks(const SPacks& packs, Resources::CBitmapIO::CImage& decoded);
    void TakeImage(Resources::CBitmapIO::CImage&& decoded);
    // Makes the texture when there is none; false when it cannot be made.
    bool UpdateTexture();
    // After a device reset: the texture takes the reloaded image.
    void Restore();
    // Every sprite that uses the bitmap discards its image (also when none
    // does); some sprite that uses it wants mip-maps.
    bool IsDiscardCondition() const;
    bool IsMipMapCondition() const;

    bool fromFile = true;
    CAnimSDKBitmap* bitmap; // the document's, which points back here
    ref_ptr<CTexture> texture;
    CSprFile* file;
    ref_ptr<CBitmap> image; // the decoded pixels while kept
    int index;
};

class CSprFileSpriteEntry : public ISpriteRecord
{
public:
    CSprFileSpriteEntry(CSprFile* file, AnimSDK::CSprAnimation* sprite);
    ~CSprFileSpriteEntry() override;

    const char* GetName() const override { return sprite->m_name.c_str(); }
    int GetFrameCount() const override { return int(frames.size()); }
    int GetFrameWidth(int frame) const override;
    int GetFrameHeight(int frame) const override;
    int GetPieceCount(int frame) const override;
    bool GetPiece(int frame, int piece, SSpritePiece& out) const override;
    // -1 once the animation has ended, and for a sprite without frames.
    int GetFrameAtTime(float time) const override;
    void ClearSharedInstance(const CAnimSprite* instance) override;

    AnimSDK::CSprAnimation* sprite;
    CAnimSprite* shared = nullptr; // made on first request; the file owns it
    std::vector<std::unique_ptr<CSprFileFrameEntry>> frames;
    CSprFile* file;

private:
    const CSprFileFrameEntry* Frame(int frame) const
    {
        return frame >= 0 && frame < int(frames.size()) ? frames[size_t(frame)].get() : nullptr;
    }
};

class CSprFile : public ISpriteFile
{
public:
    using CSpriteEntry = CSprFileSpriteEntry;
    using CBitmapEntry = CSprFileBitmapEntry;
    using CFrameEntry = CSprFileFrameEntry;
    using CPieceEntry = CSprFilePieceEntry;

    // The name is the path through NormalizeFileName: the manager's key.
    CSprFile(CGraphics* graphics, const CString& path);
    ~CSprFile() override;

    // Reads the document and makes the entries; images are decoded at once
    // unless delayed. Nothing when the archive is storing.
    void Load(CArchive& ar, bool delayed);
    // Every bitmap's texture, in a log section; false when one failed.
    bool CreateTextures();

    CSpriteEntry* FindSprite(const CString& name) const;
    // The sprite's shared instance, made on first request. Throws
    // CException "Can't find anim sprite '%s'" for an unknown name.
    CAnimSprite* FindOrCreateAnimSprite(const CString& name);
    CAnimSprite* GetAnimSprite(const CString& name) { return FindOrCreateAnimSprite(name); }
    // A new private instance of the sprite.
    CAnimSprite* CreateAnimSprite(CSpriteEntry* sprite);
    void RemoveAnimSprite(CAnimSprite* instance) override;
    CTexture* GetSpriteTexture(int index) const override;
    ISpriteRecord* FindSpriteRecord(const char* name) const override { return FindSprite(CString(name)); }

    const CString& GetName() const { return m_name; }
    bool IsBuffered() const { return m_buffered; }
    void SetBuffered(bool buffered) { m_buffered = buffered; }
    CAnimSDKSprFile& GetDocument() const { return *m_document; }
    CGraphics* GetGraphics() const { return m_graphics; }
    const std::vector<std::unique_ptr<CBitmapEntry>>& GetBitmapEntries() const { return m_bitmaps; }
    const std::vector<std::unique_ptr<CSpriteEntry>>& GetSpriteEntries() const { return m_sprites; }
    const std::vector<CAnimSprite*>& GetInstances() const { return m_instances; }
    CTextureSet& GetTextureSet() { return m_textures; }

private:
    void MakeSpriteEntries();

    CString m_name;
    std::unique_ptr<CAnimSDKSprFile> m_document;
    bool m_buffered = false;
    std::vector<std::unique_ptr<CSpriteEntry>> m_sprites;
    std::vector<std::unique_ptr<CBitmapEntry>> m_bitmaps;
    CGraphics* m_graphics;
    std::vector<CAnimSprite*> m_instances; // owned
    CTextureSet m_textures;
    std::map<CString, int> m_spriteIndex; // first sprite of each name
};

} // namespace Engine::Graphics
