/*
 * Ties an OpenGL context to an SDL window and offers two ways to present: a full swap, or a copy
 * of one rectangle through a GLX extension. The frame buffer attributes have to be requested
 * before the window is created, then the context is made from the window's native handle. GLX
 * functions are looked up by name at run time and only used when SDL runs on X11. The answer on
 * sub-buffer copies is found once per context object and kept, and the presenting call relies on
 * it.
 */
#include "engine/platform/GLContext.h"

#include "engine/platform/Environment.h"
#include "engine/platform/Window.h"

#include <SDL.h>

#include <cstring>

namespace Engine::Platform {

void CGLContext::RequestFramebuffer(const SGLFramebuffer& framebuffer)
{
    // SDL's video start resets these attributes, so setting them earlier would have no effect.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // 16 bits are split 5-6-5 with the extra bit in green; every other value, such as 32, asks for
    // 8 bits per channel.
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
        // SDL has not been called to fail here, so the text is set by hand for GetLastError to
        // return.
        SDL_SetError("the window has no system window");
        return nullptr;
    }
    // SDL makes the new context current as part of creating it, so no MakeCurrent call follows.
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context)
        return nullptr;
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<CGLContext>(new CGLContext(sdlWindow, context));
}

const char* CGLContext::GetLastError()
{
    return SDL_GetError();
}

// The context is detached from the thread before it is deleted. The window is only borrowed, so it
// must still exist at this point.
CGLContext::~CGLContext()
{
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
}

bool CGLContext::MakeCurrent()
{
    // SDL reports success as 0, hence the comparison.
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), static_cast<SDL_GLContext>(m_context)) == 0;
}

void CGLContext::SwapBuffers()
{
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
}

// The first call should come with this context current, because the GLX queries ask about the
// current one. Each early return below leaves the pointer null, and later calls then repeat that
// "no" without looking again.
bool CGLContext::CanPresentWithoutSwap()
{
    if (m_copySubBufferLooked)
        return m_copySubBuffer != nullptr;
    m_copySubBufferLooked = true;
    // A way back to plain swaps, for an X server that shows sub-buffer
    // copies badly (and for the tests of the swapping path).
    if (IsSwitchOn(Switch::kGLPresentBySwap))
        return false;
    // GLX only, as the renderer query below: the extension must be listed
    // for the context's screen, since a GLX library hands out entry points
    // for names no driver implements.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return false;
    using GetDisplayFunction = void* (*)();
    using GetContextFunction = void* (*)();
    using QueryContextFunction = int (*)(void* display, void* context, int attribute, int* value);
    using ExtensionsFunction = const char* (*)(void* display, int screen);
    auto getDisplay = reinterpret_cast<GetDisplayFunction>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
    auto getContext = reinterpret_cast<GetContextFunction>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
    auto queryContext = reinterpret_cast<QueryContextFunction>(SDL_GL_GetProcAddress("glXQueryContext"));
    auto extensions = reinterpret_cast<ExtensionsFunction>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    // The queries need all four entry points, so a single missing one settles the answer.
    if (!getDisplay || !getContext || !queryContext || !extensions)
        return false;
    void* display = getDisplay();
    void* context = getContext();
    constexpr int kScreen = 0x800C; // GLX_SCREEN
    int screen = 0;
    // glXQueryContext returns 0 for success, unlike the pointer checks beside it.
    if (!display || !context || queryContext(display, context, kScreen, &screen) != 0)
        return false;
    const char* list = extensions(display, screen);
    const char* name = "GLX_MESA_copy_sub_buffer";
    const size_t length = std::strlen(name);
    // The list is one string of names separated by spaces, so a match counts only as a whole word:
    // it must begin the list or follow a space, and end at a space or the terminator. A longer
    // name that merely contains this one is passed over and the search goes on one character
    // later.
    for (const char* at = list ? std::strstr(list, name) : nullptr; at; at = std::strstr(at + 1, name)) {
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) {
            m_copySubBuffer = reinterpret_cast<CopySubBufferFunction>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
            break;
        }
    }
    return m_copySubBuffer != nullptr;
}

bool CGLContext::PresentWithoutSwap(int x, int y, int width, int height)
{
    // The check also guarantees that m_copySubBuffer is not null for the call below. Empty or
    // negative rectangles are refused before GLX sees them.
    if (!CanPresentWithoutSwap() || width <= 0 || height <= 0)
        return false;
    using GetDisplayFunction = void* (*)();
    using GetDrawableFunction = unsigned long (*)();
    // These lookups run once for the whole process, while the display and drawable they return are
    // asked for on each present, so they follow whichever context is current.
    static const auto getDisplay = reinterpret_cast<GetDisplayFunction>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
    static const auto getDrawable =
        reinterpret_cast<GetDrawableFunction>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
    void* display = getDisplay ? getDisplay() : nullptr;
    const unsigned long drawable = getDrawable ? getDrawable() : 0;
    if (!display || drawable == 0)
        return false;
    m_copySubBuffer(display, drawable, x, y, width, height);
    return true;
}

void* CGLContext::GetProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

// SDL applies the interval to the current context, so this one has to be current first.
bool CGLContext::SetSwapInterval(int interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0;
}

int64_t CGLContext::QueryVideoMemory() const
{
    // GLX only: other video drivers answer lookups of GLX names with nothing
    // callable.
    const char* driver = SDL_GetCurrentVideoDriver();
    // Without a video driver SDL returns null, which must be caught before strcmp.
    if (!driver || std::strcmp(driver, "x11") != 0)
        return -1;
    using QueryFunction = int (*)(int attribute, unsigned int* value);
    constexpr int kVideoMemoryMesa = 0x8187; // GLX_RENDERER_VIDEO_MEMORY_MESA, in megabytes
    auto query = reinterpret_cast<QueryFunction>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
    if (!query)
        return -1;
    unsigned int megabytes = 0;
    // A refused query and a reported size of 0 both count as unknown.
    if (!query(kVideoMemoryMesa, &megabytes) || megabytes == 0)
        return -1;
    // Widened before multiplying: 4096 megabytes are 4294967296 bytes, one more than 32 unsigned
    // bits can hold.
    return int64_t(megabytes) * 1024 * 1024;
}

} // namespace Engine::Platform
