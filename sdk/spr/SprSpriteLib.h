// The sprite-library document model: the .spr files a tile map or scene
// document uses and, per file, the sprites it refers to; textures of its
// mesh objects; the visitors that clear references to dying sprites.
//
// Read and written inside the embedding document with a library version
// given by it (0x1003 with chunk headers, 0x1002 without). Reading merges
// with the files already present by path. Every count read is checked
// against the bytes left before anything is allocated.
#pragma once

#include "engine/core/AbstractFile.h"
#include "engine/core/String.h"
#include "sdk/anim/SprFile.h"
#include "sdk/spr/SpriteLibDoc.h"

#include <memory>
#include <vector>

namespace Engine {
class CArchive;
class CFile;
} // namespace Engine

namespace SprSDK {

class CSprSpriteFile;
class CSprSpriteLib;

class CSprTexture
{
public:
    explicit CSprTexture(CSprSpriteLib* library) : m_library(library) {}
    virtual ~CSprTexture() = default;
    // Records the size and marks the texture loaded.
    virtual void Init(const uint32_t* pixels, int32_t width, int32_t height);
    // Reads the whole stream and decodes it through the library; false
    // when it does not decode.
    virtual bool LoadFromFile(Engine::CAbstractFile& stream);

    int32_t m_width = 0, m_height = 0;
    bool m_loaded = false;
    CSprSpriteLib* m_library;
};

class CSprSprite
{
public:
    explicit CSprSprite(CSprSpriteFile* file) : m_file(file) {}
    // Leaves the document's id map and clears every reference to it.
    virtual ~CSprSprite();
    virtual bool IsSpecial() const { return false; }

    Engine::CString m_name;
    AnimSDK::CSprAnimation* m_animation = nullptr; // bound document sprite
    CSprSpriteFile* m_file;
    int32_t m_value1 = -1, m_value2 = -1;
    std::unique_ptr<CSprTexture> m_texture; // a plain image file's sprite
};

class CSprSpriteFile
{
public:
    explicit CSprSpriteFile(CSprSpriteLib* library) : m_library(library) {}
    // Clears every reference to its sprites, then deletes them.
    virtual ~CSprSpriteFile();

    // A plain image as a one-sprite file named after the stream's file.
    virtual bool LoadImageFile(Engine::CFile& stream);
    virtual void LoadFromStream(Engine::CAbstractFile& stream, Engine::CString& errors, bool loadImages);
    // Nothing when the document is loaded; throws PlaceSDK::CPlaceException
    // "CPlaceSpriteFile::LoadSpriteFile() : FAILED : Can't open '%s'".
    virtual void LoadSpriteFile(const Engine::CString& path, Engine::CString& errors, bool loadImages);
    virtual Engine::CString GetPath() const { return m_path; }
    virtual void Reload(Engine::CString& errors) { LoadSpriteFile(m_path, errors, true); }
    virtual AnimSDK::CSprFile* CreateDocument(const Engine::CString& name);

    // Each document sprite to the library sprite of its name (the first);
    // a document sprite without one gets a new library sprite.
    void BindSprites(AnimSDK::CSprFile* document);
    CSprSprite* FindSprite(const Engine::CString& name) const;
    CSprSprite* AddSprite(const Engine::CString& name);
    void DeleteSprite(CSprSprite* sprite);

    Engine::CString m_path;
    std::unique_ptr<AnimSDK::CSprFile> m_document; // the library's own loading path only
    CSprSpriteLib* m_library;
    std::vector<std::unique_ptr<CSprSprite>> m_sprites;
};

class CSprSpriteLib
{
public:
    static constexpr uint32_t kChunkId = 0x9090;
    static constexpr uint32_t kSpriteChunkId = 0x2020;

    explicit CSprSpriteLib(CSpriteLibDoc* document);
    virtual ~CSprSpriteLib();
    CSprSpriteLib(const CSprSpriteLib&) = delete;
    CSprSpriteLib& operator=(const CSprSpriteLib&) = delete;

    // The library's own loading path: every file reloaded, failures
    // reported and the next file tried.
    virtual void LoadSpriteFiles();
    virtual CSprTexture* CreateTexture() { return new CSprTexture(this); }
    virtual CSprSpriteFile* CreateSpriteFile() { return new CSprSpriteFile(this); }
    virtual CSprSprite* CreateSprite(CSprSpriteFile* file) { return new CSprSprite(file); }
    virtual void ReportMessage(const char* text);
    // Decodes an image file into RGBA pixels (red in the low byte). The
    // codecs sit above this library: the base decodes nothing.
    virtual bool DecodeImage(const uint8_t* data, int32_t size, int32_t& width, int32_t& height,
                             std::vector<uint32_t>& pixels);

    void Serialize(Engine::CArchive& ar, uint32_t version);
    CSprSpriteFile* FindFile(const Engine::CString& path) const;
    CSprSpriteFile* AddFile(const Engine::CString& path);
    CSpriteLibDoc* GetDocument() const { return m_document; }
    // For a document that goes before its library: the library's sprites
    // then no longer visit it. The library is not read or written after.
    void DetachDocument() { m_document = nullptr; }

    std::vector<std::unique_ptr<CSprSpriteFile>> m_files;
    Engine::CString m_name; // not stored

private:
    void Read(Engine::CArchive& ar, uint32_t version);
    void Write(Engine::CArchive& ar, uint32_t version);
    CSprSpriteFile* ReadFile(Engine::CArchive& ar, uint32_t version);

    CSpriteLibDoc* m_document;
};

// Clears every reference to one sprite.
class CSprSpritesRemoveSpriteVisitor : public CSprSpriteVisitor
{
public:
    explicit CSprSpritesRemoveSpriteVisitor(CSprSprite* sprite) : m_sprite(sprite) {}
    void Visit(CSprSprite*& sprite) override
    {
        if (sprite == m_sprite)
            sprite = nullptr;
    }

private:
    CSprSprite* m_sprite;
};

// Records whether some reference names one sprite.
class CSprSpritesCheckSpriteUseVisitor : public CSprSpriteVisitor
{
public:
    explicit CSprSpritesCheckSpriteUseVisitor(CSprSprite* sprite) : m_sprite(sprite) {}
    void Visit(CSprSprite*& sprite) override { m_used = m_used || sprite == m_sprite; }
    bool IsUsed() const { return m_used; }

private:
    CSprSprite* m_sprite;
    bool m_used = false;
};

// Clears every reference to a sprite of one file.
class CSprSpritesRemoveSpriteFileVisitor : public CSprSpriteVisitor
{
public:
    explicit CSprSpritesRemoveSpriteFileVisitor(CSprSpriteFile* file) : m_file(file) {}
    void Visit(CSprSprite*& sprite) override
    {
        if (sprite && sprite->m_file == m_file)
            sprite = nullptr;
    }

private:
    CSprSpriteFile* m_file;
};

} // namespace SprSDK
