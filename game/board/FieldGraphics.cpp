/*
 * Supplies the board with sprites looked up by name and with the canvas that queues them. A lookup
 * goes through FindSprite, backed either by a loaded sprite file or by records kept in memory, and
 * GetSprite turns a missing sprite into an exception. The sprites made in memory are handed out as
 * raw pointers and live no longer than their provider. The canvas sends sprites and text through
 * one batch, and a blend change flushes that batch first.
 */
#include "game/board/FieldGraphics.h"

#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/resources/SprFile.h"

#include <algorithm>

namespace Game {

CAnimSprite* IFieldSprites::GetSprite(const char* name)
{
    CAnimSprite* sprite = FindSprite(name);
    if (!sprite)
        throw Engine::CException(Engine::FormatString("Can't find anim sprite '%s'", name));
    return sprite;
}

CSprFileFieldSprites::CSprFileFieldSprites(Engine::ref_ptr<Engine::Graphics::CSprFile> file) : m_file(std::move(file))
{}

CSprFileFieldSprites::~CSprFileFieldSprites() = default;

CAnimSprite* CSprFileFieldSprites::FindSprite(const char* name)
{
    // The file is asked for the name before the creating call, so that call runs only for names
    // the file knows. A null file gives null for every name.
    if (!m_file || !m_file->FindSprite(Engine::CString(name)))
        return nullptr;
    return m_file->FindOrCreateAnimSprite(Engine::CString(name));
}

// ---- sprites made in memory ----

class CMemoryFieldSprites::CRecord : public Engine::Graphics::ISpriteRecord
{
public:
    CRecord(std::string name, int frames, int width, int height)
        : m_name(std::move(name)), m_frames(frames), m_width(width), m_height(height)
    {}
    const char* GetName() const override { return m_name.c_str(); }
    int GetFrameCount() const override { return m_frames; }
    int GetFrameWidth(int frame) const override { return Valid(frame) ? m_width : 0; }
    int GetFrameHeight(int frame) const override { return Valid(frame) ? m_height : 0; }
    // With no pieces a sprite of this record has frames and a size but nothing to render.
    int GetPieceCount(int) const override { return 0; }
    bool GetPiece(int, int, Engine::Graphics::SSpritePiece&) const override { return false; }
    // Ten frames per second, ending after the last.
    int GetFrameAtTime(float time) const override
    {
        // With 3 frames, 0.25 s gives int(2.5) = 2, the last frame, and 0.35 s gives 3, which
        // returns -1. The sign is tested on the time because -0.05 s would truncate to frame 0.
        const int frame = int(time * 10.0f);
        return time >= 0.0f && frame < m_frames ? frame : -1;
    }
    void ClearSharedInstance(const CAnimSprite*) override {}

private:
    bool Valid(int frame) const { return frame >= 0 && frame < m_frames; }
    std::string m_name;
    int m_frames;
    int m_width;
    int m_height;
};

class CMemoryFieldSprites::CFile : public Engine::Graphics::ISpriteFile
{
public:
    Engine::Graphics::CTexture* GetSpriteTexture(int) const override { return nullptr; }
    void RemoveAnimSprite(CAnimSprite*) override {}
};

CMemoryFieldSprites::CMemoryFieldSprites(bool autoCreate, int defaultFrames, int width, int height)
    : m_file(new CFile), m_autoCreate(autoCreate), m_defaultFrames(defaultFrames), m_width(width), m_height(height)
{}

CMemoryFieldSprites::~CMemoryFieldSprites()
{
    // The instances were built with pointers to m_file and to the records, so they are detached
    // and destroyed here while both still exist.
    for (auto& entry : m_instances)
        entry.second->Detach();
    m_instances.clear();
}

// Makes a record and the shared instance over it; the maps own both, the caller only borrows the
// result. A negative width or height takes the default size. Adding a name again destroys the
// earlier instance, so pointers to it must not be kept.
CAnimSprite* CMemoryFieldSprites::Add(const std::string& name, int frames, int width, int height)
{
    auto record = std::make_unique<CRecord>(name, frames, width < 0 ? m_width : width, height < 0 ? m_height : height);
    auto instance = std::make_unique<CAnimSprite>(m_file.get_raw(), record.get());
    CAnimSprite* result = instance.get();
    // The old instance has to be detached first: the assignment to m_records below destroys its
    // record before the instance itself is replaced.
    if (auto old = m_instances.find(name); old != m_instances.end())
        old->second->Detach();
    m_records[name] = std::move(record);
    m_instances[name] = std::move(instance);
    return result;
}

CAnimSprite* CMemoryFieldSprites::FindSprite(const char* name)
{
    if (!name)
        return nullptr;
    auto it = m_instances.find(name);
    if (it != m_instances.end())
        return it->second.get();
    // Add stores what it makes, so the next lookup of the same name returns the same instance.
    return m_autoCreate ? Add(name, m_defaultFrames) : nullptr;
}

// ---- the game's canvas ----

CBatchFieldCanvas::CBatchFieldCanvas(Engine::Graphics::CFont* const* fonts)
{
    // Three entries are read, so the array must hold at least that many. With a null array the
    // fonts stay null and both text methods draw nothing.
    if (fonts)
        std::copy(fonts, fonts + 3, m_fonts);
}

void CBatchFieldCanvas::Draw(const CAnimSprite& sprite, float x, float y, uint32_t color, int flags)
{
    m_batch.Draw(sprite, x, y, color, flags);
}

void CBatchFieldCanvas::DrawCentered(const CAnimSprite& sprite, float x, float y, uint32_t color, float scaleX,
                                     float scaleY, int flags)
{
    m_batch.Draw(sprite, Engine::Graphics::kCentered, x, y, color, scaleX, scaleY, flags);
}

void CBatchFieldCanvas::DrawText(int font, const Engine::CString& text, float x, float y, uint32_t color)
{
    if (font < 0 || font > 2 || !m_fonts[font])
        return;
    Engine::Graphics::CTextRenderer renderer(&m_batch);
    renderer.SetFont(m_fonts[font]);
    renderer.SetColor(color);
    const float height = float(renderer.GetFontHeight());
    // The centring works inside a box, so a wide one is laid around x: for x = 400 it runs from
    // -600 to 1400. For y = 300 and a font height of 20 the text starts at 290.
    constexpr float kBox = 2000.0f;
    renderer.DrawText(x - kBox / 2.0f, y - height / 2.0f, text.c_str(), kBox, 0.0f, 1.0f, 1.0f,
                      Engine::Graphics::TextLayout_Center, 0);
}

void CBatchFieldCanvas::DrawTextInBox(int font, const Engine::CString& text, float left, float top, float width,
                                      float height, int layout, uint32_t color)
{
    if (font < 0 || font > 2 || !m_fonts[font])
        return;
    Engine::Graphics::CTextRenderer renderer(&m_batch);
    renderer.SetFont(m_fonts[font]);
    renderer.SetColor(color);
    renderer.DrawText(left, top, text.c_str(), width, height, 1.0f, 1.0f, layout, 0);
}

void CBatchFieldCanvas::SetBlendMode(int source, int destination)
{
    // Sprites already queued belong to the old blend mode; without this flush they would be
    // rendered with the new one.
    m_batch.Flush();
    if (Engine::Graphics::CGraphics* graphics = Engine::Graphics::GetSpriteGraphics())
        graphics->SetBlendFunc(source, destination);
}

} // namespace Game
