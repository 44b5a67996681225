#include "engine/platform/GLContext.h"

#include "engine/platform/Window.h"

#include <SDL.h>

#include <cstring>

namespace Engine::Platform {

void CGLContext::RequestFramebuffer(const SGLFramebuffer& framebuffer)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    const int channel = framebuffer.colorBits == 16 ? 5 : 8;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, framebuffer.colorBits == 16 ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, framebuffer.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, framebuffer.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

std::unique_ptr<CGLContext> CGLContext::Create(IWindow& window)
{
    auto* sdlWindow = static_cast<SDL_Window*>(window.GetNativeHandle());
    if (!sdlWindow) {
        SDL_SetError("the window has no system window");
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context)
        return nullptr;
    return std::unique_ptr<CGLContext>(new CGLContext(sdlWindow, context));
}

const char* CGLContext::GetLastError()
{
    return SDL_GetError();
}

CGLContext::~CGLContext()
{
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
}

bool CGLContext::MakeCurrent()
{
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), static_cast<SDL_GLContext>(m_context)) == 0;
}

void CGLContext::SwapBuffers()
{
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
}

void* CGLContext::GetProcAddress(const char* name) const
{
    return SDL_GL_GetProcAddress(name);
}

bool CGLContext::SetSwapInterval(int interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0;
}

int64_t CGLContext::QueryVideoMemory() const
{
    // GLX only: other video drivers answer lookups of GLX names with nothing
    // callable.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return -1;
    using QueryFunction = int (*)(int attribute, unsigned int* value);
    constexpr int kVideoMemoryMesa = 0x8187; // GLX_RENDERER_VIDEO_MEMORY_MESA, in megabytes
    auto query = reinterpret_cast<QueryFunction>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
    if (!query)
        return -1;
    unsigned int megabytes = 0;
    if (!query(kVideoMemoryMesa, &megabytes) || megabytes == 0)
        return -1;
    return int64_t(megabytes) * 1024 * 1024;
}

} // namespace Engine::Platform
