// What the board draws with: sprites looked up by name (its two sprite
// files, or sprites made in memory for tests and tools) and a canvas that
// queues them and is flushed after every layer. The canvas used by the game
// is a sprite batch; tests use a recording one.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteRecord.h"
#include "engine/reflection/Color.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Graphics {
class CFont;
class CSprFile;
} // namespace Engine::Graphics

namespace Game {

using Engine::Graphics::CAnimSprite;

using Engine::WhiteWithAlpha;

class IFieldSprites
{
public:
    virtual ~IFieldSprites() = default;
    // The shared instance of a sprite; null when the name is unknown.
    virtual CAnimSprite* FindSprite(const char* name) = 0;
    // The same, throwing CException "Can't find anim sprite '<name>'".
    CAnimSprite* GetSprite(const char* name);
};

// The sprites of a loaded sprite file.
class CSprFileFieldSprites : public IFieldSprites
{
public:
    explicit CSprFileFieldSprites(Engine::ref_ptr<Engine::Graphics::CSprFile> file);
    ~CSprFileFieldSprites() override;
    CAnimSprite* FindSprite(const char* name) override;

private:
    Engine::ref_ptr<Engine::Graphics::CSprFile> m_file;
};

// Sprites without images, made in memory: each a name, a frame count and a
// frame size. With autoCreate an unknown name is made on request with the
// default frame count and size, so a tool can load any map.
class CMemoryFieldSprites : public IFieldSprites
{
public:
    explicit CMemoryFieldSprites(bool autoCreate = false, int defaultFrames = 1, int width = 40, int height = 40);
    ~CMemoryFieldSprites() override;
    CMemoryFieldSprites(const CMemoryFieldSprites&) = delete;
    CMemoryFieldSprites& operator=(const CMemoryFieldSprites&) = delete;

    CAnimSprite* Add(const std::string& name, int frames, int width = -1, int height = -1);
    CAnimSprite* FindSprite(const char* name) override;

private:
    class CFile;
    class CRecord;
    Engine::ref_ptr<CFile> m_file;
    std::map<std::string, std::unique_ptr<CRecord>> m_records;
    std::map<std::string, std::unique_ptr<CAnimSprite>> m_instances;
    bool m_autoCreate;
    int m_defaultFrames;
    int m_width;
    int m_height;
};

// The board's three fonts.
enum EFieldFont
{
    kFontScore = 0,
    kFontMain = 1,
    kFontHint = 2
};

class IFieldCanvas
{
public:
    virtual ~IFieldCanvas() = default;
    // The sprite at its current frame with its top-left corner at (x, y).
    virtual void Draw(const CAnimSprite& sprite, float x, float y, uint32_t color, int flags = 0) = 0;
    // The sprite around its anchor (its frame's centre) at (x, y).
    virtual void DrawCentered(const CAnimSprite& sprite, float x, float y, uint32_t color, float scaleX = 1.0f,
                              float scaleY = 1.0f, int flags = 0) = 0;
    // A line of text horizontally centred on x with its vertical centre at y.
    virtual void DrawText(int font, const Engine::CString& text, float x, float y, uint32_t color) = 0;
    // Text laid out in a box with the text renderer's layout flags.
    virtual void DrawTextInBox(int font, const Engine::CString& text, float left, float top, float width, float height,
                               int layout, uint32_t color) = 0;
    virtual void SetBlendMode(int source, int destination) = 0;
    // Renders what is queued so far (one layer).
    virtual void Flush() = 0;
};

// The game's canvas: a sorted sprite batch over the process-wide queue, the
// text renderer with the board's fonts, the renderer's blend state.
class CBatchFieldCanvas : public IFieldCanvas
{
public:
    // fonts: the three fonts by EFieldFont (entries may be null).
    explicit CBatchFieldCanvas(Engine::Graphics::CFont* const* fonts);
    void Draw(const CAnimSprite& sprite, float x, float y, uint32_t color, int flags = 0) override;
    void DrawCentered(const CAnimSprite& sprite, float x, float y, uint32_t color, float scaleX = 1.0f,
                      float scaleY = 1.0f, int flags = 0) override;
    void DrawText(int font, const Engine::CString& text, float x, float y, uint32_t color) override;
    void DrawTextInBox(int font, const Engine::CString& text, float left, float top, float width, float height,
                       int layout, uint32_t color) override;
    void SetBlendMode(int source, int destination) override;
    void Flush() override { m_batch.Flush(); }

private:
    Engine::Graphics::CSpriteBatch m_batch;
    Engine::Graphics::CFont* m_fonts[3] = {};
};

} // namespace Game
