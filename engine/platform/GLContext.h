// An OpenGL context on the main window: created for the window's SDL window,
// made current on the main thread, swapped to present. Entry points of
// extensions are looked up by name. Holds no SDL type in its interface.
#pragma once

#include <cstdint>
#include <memory>

namespace Engine::Platform {

class IWindow;

struct SGLFramebuffer
{
    int colorBits = 32; // 16 or 32
    int depthBits = 0;
    int stencilBits = 0;
};

class CGLContext
{
public:
    ~CGLContext();
    CGLContext(const CGLContext&) = delete;
    CGLContext& operator=(const CGLContext&) = delete;

    // Asks for the frame buffer of windows created from now on; takes effect
    // only while the video system runs (it picks the window's visual).
    static void RequestFramebuffer(const SGLFramebuffer& framebuffer);
    // A context for a system window made with Window_OpenGL, current on
    // return; null when it cannot be made (see GetLastError).
    static std::unique_ptr<CGLContext> Create(IWindow& window);
    static const char* GetLastError();

    bool MakeCurrent();
    void SwapBuffers();
    // True when the driver can show a rectangle of the back buffer without
    // swapping (GLX's MESA_copy_sub_buffer on X11): the back buffer then
    // keeps what was drawn into it from one present to the next. Never
    // when ENGINE_GL_PRESENT_BY_SWAP is set to anything but 0.
    bool CanPresentWithoutSwap();
    // Shows the back buffer's rectangle (GL window coordinates: origin at
    // the bottom left) and leaves the back buffer as it is, flushing what
    // was drawn first; false, showing nothing, when the driver cannot.
    bool PresentWithoutSwap(int x, int y, int width, int height);
    // The current context's entry point of that name; null when the driver
    // does not export it.
    static void* GetProcAddress(const char* name);
    // 0 off, 1 wait for the vertical blank; false when the driver refuses.
    bool SetSwapInterval(int interval);
    // The device's memory in bytes when the driver tells it (Mesa's renderer
    // query on X11); -1 otherwise.
    int64_t QueryVideoMemory() const;

private:
    CGLContext(void* window, void* context) : m_window(window), m_context(context) {}

    using CopySubBufferFunction = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);

    void* m_window; // the SDL window
    void* m_context; // the SDL GL context
    bool m_copySubBufferLooked = false;
    CopySubBufferFunction m_copySubBuffer = nullptr; // null: not offered
};

} // namespace Engine::Platform
