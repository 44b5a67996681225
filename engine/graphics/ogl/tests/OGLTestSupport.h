// An OpenGL renderer on a real window of the test X server (Xvfb), for the
// tests that read back what reached the driver. Skips without a display.
#pragma once

#include "engine/graphics/ogl/GLHeaders.h"
#include "engine/graphics/ogl/Graphics_OGL.h"
#include "engine/platform/GLContext.h"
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

} // namespace Engine::Graphics::Testing
