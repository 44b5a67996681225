// An OpenGL renderer on a real window of the test X server (Xvfb), for the
// tests that read back what reached the driver. Skips without a display.
#pragma once

#include "engine/graphics/ogl/GLHeaders.h"
#include "engine/graphics/ogl/Graphics_OGL.h"
#include "engine/platform/GLContext.h"
#include "engine/platform/Window.h"
#include "testsupport/Prerequisites.h"
#include "testsupport/RecordingRenderer.h"
#include "testsupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Engine::Graphics::Testing {

// The window's own back buffer (not one a device draws into) as 0xRRGGBB
// rows, bottom up as GL reads them: what the window shows, as the test X
// server's GL keeps the back buffer as it was presented.
inline std::vector<uint32_t> ReadWindowBackBuffer(int width, int height)
{
    std::vector<uint32_t> rows(size_t(width) * size_t(height));
    using BindFunction = void (*)(GLenum, GLuint);
    const auto bind = reinterpret_cast<BindFunction>(Platform::CGLContext::GetProcAddress("glBindFramebufferEXT"));
    GLint bound = 0;
    if (bind) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
        bind(GL_FRAMEBUFFER_EXT, 0);
    }
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    if (bind)
        bind(GL_FRAMEBUFFER_EXT, GLuint(bound));
    for (uint32_t& p : rows)
        p &= 0xFFFFFF;
    return rows;
}

class OpenGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ENGINE_REQUIRE_DISPLAY();
        env.Set("SDL_VIDEODRIVER", "x11"); // never a silent fallback to another driver
    }
    void TearDown() override
    {
        if (graphics) {
            graphics->Destroy();
            graphics.reset();
        }
    }

    // A window of width x height; the renderer stays null when creation fails.
    bool Create(int width = 320, int height = 240, bool requireHardware = false, bool checkDriver = true)
    {
        graphics = std::make_unique<CGraphics_OGL>(&host.input);
        CVideoMode mode;
        mode.width = width;
        mode.height = height;
        mode.colorBits = 24;
        mode.alphaBits = 8;
        mode.requireHardware = requireHardware;
        graphics->SetCheckDriver(checkDriver);
        return graphics->Create("ogltest", mode);
    }

    // llvmpipe's first draw or copy in a process sets up its code generator
    // and keeps a few bytes for good, allocated from generated code that leak
    // reports cannot attribute to any library: run such a step through here.
    template <class F> static void FirstUseOfTheRasteriser(F step)
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler mesaKeepsThis;
#endif
        step();
    }

    // Declared first: the renderer is gone before the variables return.
    EngineTest::CScopedEnvironment env;
    CFakeHost host;
    std::unique_ptr<CGraphics_OGL> graphics;
};

// A system window whose minimised state the test decides (the test X server
// has no window manager to iconify it).
class CMinimizableWindow : public Platform::IWindow
{
public:
    explicit CMinimizableWindow(std::unique_ptr<Platform::IWindow> window) : m_window(std::move(window)) {}

    void SetTitle(const char* title) override { m_window->SetTitle(title); }
    void SetPlacement(const Platform::SWindowPlacement& placement) override { m_window->SetPlacement(placement); }
    void Poll(std::vector<Platform::SEvent>& out, bool wait, int timeoutMs) override
    {
        m_window->Poll(out, wait, timeoutMs);
    }
    bool GetCursorPosition(int& x, int& y) const override { return m_window->GetCursorPosition(x, y); }
    void GetClientSize(int& width, int& height) const override { m_window->GetClientSize(width, height); }
    void SetCursor(bool show, Platform::ESystemCursor cursor) override { m_window->SetCursor(show, cursor); }
    void SetCapture(bool capture) override { m_window->SetCapture(capture); }
    bool HasCapture() const override { return m_window->HasCapture(); }
    void WarpPointer(int x, int y) override { m_window->WarpPointer(x, y); }
    bool IsMinimized() const override { return minimized; }
    Platform::CAwayFromFullScreen::EStepAside StepAsideFromFullScreen() override
    {
        return m_window->StepAsideFromFullScreen();
    }
    bool ComeBackToFullScreen() override { return m_window->ComeBackToFullScreen(); }
    bool IsAwayFromFullScreen() const override { return m_window->IsAwayFromFullScreen(); }
    bool SetImageCursor(const uint32_t* pixels, int width, int height, int hotX, int hotY) override
    {
        return m_window->SetImageCursor(pixels, width, height, hotX, hotY);
    }
    void ShowImageCursor(bool show) override { m_window->ShowImageCursor(show); }
    void* GetNativeHandle() const override { return m_window->GetNativeHandle(); }
    bool PresentPixels(const uint32_t* pixels, int width, int height, int pitch, const Platform::SPresentRect* rects,
                       int count, const Platform::SPresentRect* target, bool wholeWindow) override
    {
        return m_window->PresentPixels(pixels, width, height, pitch, rects, count, target, wholeWindow);
    }
    bool ReadSurface(std::vector<uint32_t>& pixels, int& width, int& height) const override
    {
        return m_window->ReadSurface(pixels, width, height);
    }

    bool minimized = false;

private:
    std::unique_ptr<Platform::IWindow> m_window;
};

} // namespace Engine::Graphics::Testing
