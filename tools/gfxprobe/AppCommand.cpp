/*
 * Runs a standard application that draws the reference frame and reports on stdout how it went.
 * Draw counts the frames, and ProcessFrame compares that count before and after the base class's
 * work to learn whether one was drawn, then prints each of its two reports once. The checker
 * texture lives from OnCreateFrame to OnDestroyFrame.
 */
#include "tools/gfxprobe/AppCommand.h"

#include "engine/app/StdApplication.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/platform/Time.h"
#include "tools/common/ToolSupport.h"
#include "tools/gfxprobe/RenderCommand.h"

#include <cmath>
#include <cstdio>

namespace {

using namespace Engine;

constexpr uint64_t kFpsWindowMicroseconds = 5000000;

class CDrawingApplication : public CStdApplication
{
public:
    CDrawingApplication()
    {
        SetName("gfxprobe");
        SetWindowWidth(800);
        SetWindowHeight(600);
    }

    // The base class goes first, so that whatever it sets for full screen is overridden here and
    // not the other way round.
    void ApplyConfigVideoMode(Graphics::CVideoMode& mode) override
    {
        CStdApplication::ApplyConfigVideoMode(mode);
        mode.fullScreen = false; // Settings.xml may still ask for full screen
    }

    void OnCreateFrame() override { m_checker = CreateCheckerTexture(*GetGraphics()); }

    // Clearing the pointer after the release makes a second call harmless, and the test covers a
    // call before a texture was made.
    void OnDestroyFrame() override
    {
        if (m_checker)
            GetGraphics()->GetTextureManager()->ReleaseTexture(m_checker.get_raw());
        m_checker = nullptr;
    }

    void Draw() override
    {
        DrawReferenceFrame(*GetGraphics(), m_checker.get_raw());
        ++m_frames;
    }

    void ProcessFrame() override
    {
        const int before = m_frames;
        CStdApplication::ProcessFrame();
        // A pass that drew nothing must neither start the clock nor end the measurement.
        if (m_frames == before)
            return;
        const uint64_t now = Platform::GetMonotonicMicroseconds();
        // Zero stands for "no frame yet". The first frame only starts the clock and is left out of
        // the rate.
        if (m_firstFrameTime == 0) {
            m_firstFrameTime = now;
            m_firstFrame = m_frames;
            const SGraphicsDriver* driver = GetGraphicsDriver();
            std::printf("gfxprobe: drawing with '%s'\n", driver ? driver->longName.c_str() : "?");
            // Output to a pipe is buffered in blocks, so without the flush a reader would wait for
            // the line, and it would be lost if the process were killed.
            std::fflush(stdout);
        } else if (!m_fpsReported && now - m_firstFrameTime >= kFpsWindowMicroseconds) {
            m_fpsReported = true;
            const double seconds = double(now - m_firstFrameTime) * 1e-6;
            // Divides by the time really passed, which may exceed the window. From frame 1 to
            // frame 301 in 5.0 seconds gives 300 / 5 = 60.
            std::printf("fps %d\n", int(std::lround(double(m_frames - m_firstFrame) / seconds)));
            std::fflush(stdout);
        }
    }

private:
    ref_ptr<Graphics::CTexture> m_checker;
    int m_frames = 0;
    int m_firstFrame = 0;
    uint64_t m_firstFrameTime = 0;
    bool m_fpsReported = false;
};

} // namespace

int RunAppCommand(int argc, char** /*argv*/)
{
    if (argc != 1)
        return Tools::Usage();
    if (!RequireDisplay())
        return 1;
    CDrawingApplication application;
    return application.Run() ? 0 : 1;
}
