// Recorders for the board's tests: a canvas that keeps every draw with the
// sprite's name and frame at that moment and counts the flushes, a sound
// driver whose samples log their short names when played, and a hint
// bubble whose result the test sets.
#pragma once

#include "engine/sound/SampleImpl.h"
#include "engine/sound/SoundDriver.h"
#include "game/board/FieldGraphics.h"
#include "game/board/FieldHints.h"

#include <memory>
#include <string>
#include <vector>

namespace EngineTest {

struct SBoardDraw
{
    std::string sprite; // the sprite's name, or "text:<text>"
    int frame = 0;
    float x = 0, y = 0;
    uint32_t color = 0;
    bool centered = false;
    int layer = 0; // the number of flushes before it
    float scale = 1.0f; // horizontal scale of a centred draw
};

class CRecordingFieldCanvas : public Game::IFieldCanvas
{
public:
    void Draw(const Game::CAnimSprite& sprite, float x, float y, uint32_t color, int = 0) override
    {
        draws.push_back(
            {sprite.GetName() ? sprite.GetName() : "", sprite.drawState.frame, x, y, color, false, flushes});
    }
    void DrawCentered(const Game::CAnimSprite& sprite, float x, float y, uint32_t color, float scale, float,
                      int) override
    {
        draws.push_back(
            {sprite.GetName() ? sprite.GetName() : "", sprite.drawState.frame, x, y, color, true, flushes, scale});
    }
    void DrawText(int, const Engine::CString& text, float x, float y, uint32_t color) override
    {
        draws.push_back({std::string("text:") + text.c_str(), 0, x, y, color, true, flushes});
    }
    void DrawTextInBox(int, const Engine::CString& text, float left, float top, float, float, int,
                       uint32_t color) override
    {
        draws.push_back({std::string("text:") + text.c_str(), 0, left, top, color, false, flushes});
    }
    void SetBlendMode(int source, int destination) override { blends.emplace_back(source, destination); }
    void Flush() override { ++flushes; }

    // The draws of one layer (flushes before them).
    std::vector<SBoardDraw> Layer(int layer) const
    {
        std::vector<SBoardDraw> result;
        for (const SBoardDraw& draw : draws)
            if (draw.layer == layer)
                result.push_back(draw);
        return result;
    }

    std::vector<SBoardDraw> draws;
    std::vector<std::pair<int, int>> blends;
    int flushes = 0;
};

// Samples of this driver log "<short name>" (the file name without folder
// and extension) into the driver's list each time they are played.
class CRecordingSoundDriver : public Engine::Sound::CSoundDriver
{
public:
    explicit CRecordingSoundDriver(Engine::Sound::CSoundManager* manager) : CSoundDriver(manager) {}
    void Lock() override {}
    void Unlock() override {}
    bool Init(const Engine::Sound::CDriverParams&, int32_t, int32_t) override { return true; }
    void Done() override {}
    Engine::Sound::CSampleImpl* CreateSampleImpl() override { return new CSample(played); }

    std::vector<std::string> played;

private:
    class CSample : public Engine::Sound::CSampleImpl
    {
    public:
        explicit CSample(std::vector<std::string>& log) : m_log(log) {}
        void Load(const Engine::CString& name) override
        {
            std::string path = name.c_str();
            path = path.substr(path.find_last_of('/') + 1);
            m_name = path.substr(0, path.find('.'));
        }
        void CreateDeviceBuffers() override {}
        bool CreateVoices(int32_t, int32_t) override { return true; }
        bool Play(const Engine::Sound::CSamplePlayParams&) override
        {
            m_log.push_back(m_name);
            return true;
        }
        int32_t GetLength() override { return 0; }
        int32_t GetRate() override { return 0; }
        Engine::Sound::CBuffer* GetBuffer(int32_t) override { return nullptr; }
        int32_t GetBufferCount() override { return 0; }

    private:
        std::vector<std::string>& m_log;
        std::string m_name;
    };
};

class CRecordingHintDialog : public Game::IFieldHintDialog
{
public:
    void LoadTipSprites(Game::IFieldSprites*) override { tips = true; }
    void SetTextFont(Engine::Graphics::CFont*) override {}
    void SetHintText(const Engine::CString& value) override { text = value.c_str(); }
    void FitToText() override { fitted = true; }
    void StartFadeIn() override { fading = true; }
    // x, y: the first point, the one a hint of a single cell names.
    void PlaceAt(const std::vector<Engine::Geometry::CVector2>& points) override
    {
        targets = points;
        x = points.empty() ? -1 : points.front().x;
        y = points.empty() ? -1 : points.front().y;
    }
    int GetResult() const override { return result; }
    void Close() override { ++closed; }

    std::string text;
    bool tips = false, fitted = false, fading = false;
    float x = -1, y = -1;
    std::vector<Engine::Geometry::CVector2> targets;
    int result = 0;
    int closed = 0;
};

} // namespace EngineTest
