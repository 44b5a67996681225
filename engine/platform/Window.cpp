#include "engine/platform/Window.h"

#include "engine/platform/VideoSubsystem.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace Engine::Platform {

namespace {

SDL_SystemCursor ToSdlCursor(ESystemCursor cursor)
{
    switch (cursor) {
    case ESystemCursor::IBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case ESystemCursor::Wait:
        return SDL_SYSTEM_CURSOR_WAIT;
    case ESystemCursor::Cross:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case ESystemCursor::SizeNWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case ESystemCursor::SizeNESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case ESystemCursor::SizeWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case ESystemCursor::SizeNS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case ESystemCursor::SizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case ESystemCursor::No:
        return SDL_SYSTEM_CURSOR_NO;
    case ESystemCursor::Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    case ESystemCursor::AppStarting:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    default: // SDL has no up-arrow or help pointer
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

constexpr size_t kCursorCount = size_t(ESystemCursor::Help) + 1;

class CSdlWindow : public IWindow
{
public:
    explicit CSdlWindow(SDL_Window* window) : m_window(window) {}
    ~CSdlWindow() override
    {
        SDL_CaptureMouse(SDL_FALSE);
        SDL_DestroyWindow(m_window);
        for (SDL_Cursor* cursor : m_cursors)
            if (cursor)
                SDL_FreeCursor(cursor);
        if (m_imageCursor)
            SDL_FreeCursor(m_imageCursor);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    CSdlWindow(const CSdlWindow&) = delete;
    CSdlWindow& operator=(const CSdlWindow&) = delete;

    void SetTitle(const char* title) override { SDL_SetWindowTitle(m_window, title ? title : ""); }

    void SetPlacement(const SWindowPlacement& placement) override
    {
        SDL_SetWindowFullscreen(m_window, placement.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (placement.fullscreen)
            return;
        SDL_SetWindowBordered(m_window, placement.decorated ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowAlwaysOnTop(m_window, placement.topmost ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowSize(m_window, placement.width, placement.height);
        SDL_SetWindowPosition(m_window, placement.x, placement.y);
        SDL_ShowWindow(m_window);
    }

    void Poll(std::vector<SEvent>& out, bool wait, int timeoutMs) override { m_pump.Poll(out, wait, timeoutMs); }

    bool GetCursorPosition(int& x, int& y) const override
    {
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(m_window, &wx, &wy);
        x = gx - wx;
        y = gy - wy;
        return true;
    }

    void GetClientSize(int& width, int& height) const override { SDL_GetWindowSize(m_window, &width, &height); }

    void SetCursor(bool show, ESystemCursor cursor) override
    {
        const size_t index = size_t(cursor) < kCursorCount ? size_t(cursor) : 0;
        if (!m_cursors[index])
            m_cursors[index] = SDL_CreateSystemCursor(ToSdlCursor(ESystemCursor(index)));
        if (m_cursors[index])
            SDL_SetCursor(m_cursors[index]);
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }

    bool IsMinimized() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0; }

    bool SetImageCursor(const uint32_t* pixels, int width, int height, int hotX, int hotY) override
    {
        if (!pixels || width <= 0 || height <= 0)
            return false;
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                                width * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Cursor* cursor = image ? SDL_CreateColorCursor(image, hotX, hotY) : nullptr;
        if (image)
            SDL_FreeSurface(image);
        if (!cursor)
            return false;
        const bool current = m_imageCursor && SDL_GetCursor() == m_imageCursor;
        if (current)
            SDL_SetCursor(cursor);
        if (m_imageCursor)
            SDL_FreeCursor(m_imageCursor);
        m_imageCursor = cursor;
        return true;
    }

    void ShowImageCursor(bool show) override
    {
        if (show && m_imageCursor)
            SDL_SetCursor(m_imageCursor);
        SDL_ShowCursor(show && m_imageCursor ? SDL_ENABLE : SDL_DISABLE);
    }

    void SetCapture(bool capture) override { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

    bool HasCapture() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MOUSE_CAPTURE) != 0; }

    void WarpPointer(int x, int y) override { SDL_WarpMouseInWindow(m_window, x, y); }

    void* GetNativeHandle() const override { return m_window; }

    bool PresentPixels(const uint32_t* pixels, int width, int height, int pitch, const SPresentRect* rects,
                       int count) override
    {
        // Left to itself, SDL's first window surface on X11 opens a hidden
        // window with an OpenGL context to decide whether to go through a
        // GL texture: seconds with a software GL, a GL driver loaded into a
        // renderer chosen because GL is unwanted, and memory it leaks when
        // the driver unloads. The plain X surface is what this path wants.
        // (A hint from the environment still has the last word.)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // SDL hands out a new surface after the window changed size.
        SDL_Surface* surface = pixels ? SDL_GetWindowSurface(m_window) : nullptr;
        if (!surface)
            return false;
        const int w = std::min(width, surface->w), h = std::min(height, surface->h);
        const Uint32 format = surface->format->format;
        const bool direct = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return false;
        m_rects.clear();
        for (int i = 0; i < count; ++i) {
            const int left = std::max(rects[i].left, 0), top = std::max(rects[i].top, 0);
            const int right = std::min(rects[i].right, w), bottom = std::min(rects[i].bottom, h);
            if (left >= right || top >= bottom)
                continue;
            const auto* src = reinterpret_cast<const uint8_t*>(pixels) + ptrdiff_t(top) * pitch + left * 4;
            auto* dst = static_cast<uint8_t*>(surface->pixels) + ptrdiff_t(top) * surface->pitch +
                ptrdiff_t(left) * surface->format->BytesPerPixel;
            if (direct) {
                for (int y = top; y < bottom; ++y, src += pitch, dst += surface->pitch)
                    std::memcpy(dst, src, size_t(right - left) * 4);
            } else {
                SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_ARGB8888, src, pitch, format, dst,
                                  surface->pitch);
            }
            m_rects.push_back({left, top, right - left, bottom - top});
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        return m_rects.empty() || SDL_UpdateWindowSurfaceRects(m_window, m_rects.data(), int(m_rects.size())) == 0;
    }

private:
    SDL_Window* m_window;
    CEventPump m_pump;
    std::array<SDL_Cursor*, kCursorCount> m_cursors{};
    SDL_Cursor* m_imageCursor = nullptr;
    std::vector<SDL_Rect> m_rects; // of the last present
};

} // namespace

std::unique_ptr<IWindow> CreateSystemWindow(const char* title, const SWindowPlacement& placement, uint32_t flags)
{
    if (!StartVideoSubsystem())
        return nullptr;
    Uint32 sdlFlags = (flags & Window_Hidden) ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (placement.fullscreen)
        sdlFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    else if (!placement.decorated)
        sdlFlags |= SDL_WINDOW_BORDERLESS;
    if (placement.topmost)
        sdlFlags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (flags & Window_OpenGL)
        sdlFlags |= SDL_WINDOW_OPENGL;
    SDL_Window* window =
        SDL_CreateWindow(title ? title : "", placement.x, placement.y, placement.width, placement.height, sdlFlags);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // A Windows window is active once shown; without a window manager an X
    // window gets the keyboard only when asked.
    if (!(flags & Window_Hidden)) {
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
    }
    return std::make_unique<CSdlWindow>(window);
}

const char* GetLastWindowError()
{
    return SDL_GetError();
}

bool GetDesktopCursorPosition(int& x, int& y)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    SDL_GetGlobalMouseState(&x, &y);
    return true;
}

} // namespace Engine::Platform
