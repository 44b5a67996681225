#include "engine/platform/Window.h"

#include "engine/platform/DisplayLoss.h"
#include "engine/platform/VideoSubsystem.h"
#include "engine/platform/WindowManager.h"
#include "engine/platform/WindowWaitWake.h"

#include <SDL.h>
#include <SDL_syswm.h>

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

class CSdlWindow : public IWindow, private CAwayFromFullScreen::IAwayWindow
{
public:
    // A full-screen window is made one that can be resized (CreateSystemWindow, PlaceOverDisplay).
    CSdlWindow(SDL_Window* window, const SWindowPlacement& placement)
        : m_window(window), m_manager(window), m_placement(placement), m_away(*this, placement.fullscreen),
          m_mappedResizable(placement.fullscreen)
    {
        // Another window named active by the manager may be the player
        // leaving after a loss nobody had the keyboard for.
        m_manager.WatchActiveWindow();
        SDL_AddEventWatch(&CSdlWindow::WatchEvent, this);
    }
    ~CSdlWindow() override
    {
        SDL_DelEventWatch(&CSdlWindow::WatchEvent, this);
        SDL_CaptureMouse(SDL_FALSE);
        m_manager.Close();
        StopWakingWindowWaits(m_window);
        DestroyWatchedWindow(m_window);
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
        if (IsWindowLost(m_window))
            return;
        m_placement = placement;
        m_away.Place(placement.fullscreen);
    }

    void Poll(std::vector<SEvent>& out, bool wait, int timeoutMs) override
    {
        m_away.EventsHandled();
        MakeTestXErrorWhenAsked(m_window);
        m_pump.Poll(out, wait, timeoutMs);
        // What the window system did, in the order it did it.
        std::vector<ENotice> notices;
        notices.swap(m_notices);
        bool maybeLeft = false;
        for (const ENotice notice : notices) {
            if (notice == ENotice::Iconified)
                m_away.Iconified();
            else if (notice == ENotice::ManagerCaughtUp)
                m_away.ManagerCaughtUp();
            else
                maybeLeft = true;
        }
        // A loss nobody had the keyboard for, and now the player may have
        // gone to another program or workspace: the application hears the
        // loss again, and the window steps aside if the player did.
        if (maybeLeft && m_away.JudgeHeldLossAgain()) {
            SEvent loss;
            loss.type = EEventType::Deactivate;
            out.push_back(loss);
        }
    }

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
    // SDL sets the flag as it reads the system's events, before it hands
    // out the first of them.
    bool HasFocus() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0; }

    CAwayFromFullScreen::EStepAside StepAsideFromFullScreen() override { return m_away.StepAside(); }

    bool ComeBackToFullScreen() override { return m_away.ComeBack(); }

    bool IsAwayFromFullScreen() const override { return m_away.IsAway(); }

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

    bool HasWindowManager() const { return m_manager.IsRunning(); }

    bool PresentPixels(const uint32_t* pixels, int width, int height, int pitch, const SPresentRect* rects, int count,
                       const SPresentRect* target, bool wholeWindow) override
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
        if (!surface || width <= 0 || height <= 0)
            return false;
        const SPresentRect place = target ? *target : SPresentRect{0, width, 0, height};
        if (place.right <= place.left || place.bottom <= place.top)
            return false;
        // A window that lost what it showed, a new surface or a new place of
        // the picture: the whole window is drawn again, black around the
        // picture.
        const bool fresh = wholeWindow || surface != m_surface || surface->w != m_surfaceWidth ||
            surface->h != m_surfaceHeight || place.left != m_place.left || place.right != m_place.right ||
            place.top != m_place.top || place.bottom != m_place.bottom;
        m_rects.clear();
        if (fresh) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            m_surface = surface;
            m_surfaceWidth = surface->w;
            m_surfaceHeight = surface->h;
            m_place = place;
            m_rects.push_back({0, 0, surface->w, surface->h});
        }
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return false;
        const SPresentRect whole{0, width, 0, height};
        for (int i = 0; i < (fresh ? 1 : count); ++i)
            CopyRect(pixels, width, height, pitch, fresh ? whole : rects[i], place, surface, !fresh);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        return m_rects.empty() || SDL_UpdateWindowSurfaceRects(m_window, m_rects.data(), int(m_rects.size())) == 0;
    }

    bool ReadSurface(std::vector<uint32_t>& pixels, int& width, int& height) const override
    {
        if (!m_surface)
            return false;
        width = m_surfaceWidth;
        height = m_surfaceHeight;
        pixels.resize(size_t(width) * size_t(height));
        if (SDL_MUSTLOCK(m_surface) && SDL_LockSurface(m_surface) != 0)
            return false;
        const int converted = SDL_ConvertPixels(width, height, m_surface->format->format, m_surface->pixels,
                                                m_surface->pitch, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
        if (SDL_MUSTLOCK(m_surface))
            SDL_UnlockSurface(m_surface);
        return converted == 0;
    }

private:
    enum class ENotice
    {
        Iconified,
        ManagerCaughtUp,
        MaybeLeft, // the window hidden, or another window named active
    };

    // Every iconify of this window, also one undone before the events are
    // handed out (SDL's flag no longer shows it then), the window manager's
    // answer that it caught up with the window's requests, its changes of
    // the window's states, and what may be the player leaving. On the
    // thread that pumps SDL's events.
    static int SDLCALL WatchEvent(void* self, SDL_Event* event)
    {
        static_cast<CSdlWindow*>(self)->Watch(*event);
        return 0;
    }
    void Watch(const SDL_Event& event)
    {
        if (event.type == SDL_WINDOWEVENT && event.window.windowID == SDL_GetWindowID(m_window)) {
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED)
                m_notices.push_back(ENotice::Iconified);
            else if (event.window.event == SDL_WINDOWEVENT_HIDDEN)
                m_notices.push_back(ENotice::MaybeLeft);
        }
        if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
            return;
        const void* x = &event.syswm.msg->msg.x11.event;
        if (m_manager.IsCatchUp(x))
            m_notices.push_back(ENotice::ManagerCaughtUp);
        else if (m_manager.IsActiveWindowChange(x))
            m_notices.push_back(ENotice::MaybeLeft);
        else if (m_manager.IsStateChange(x))
            m_stateKnown = false;
    }

    // What the record of the time away asks (CAwayFromFullScreen).
    bool IsIconic() const override { return IsMinimized(); }
    bool HasKeyboardFocus() const override { return HasFocus(); }
    CAwayFromFullScreen::EKeyboard KeyboardNow() const override
    {
        return IsWindowLost(m_window) ? CAwayFromFullScreen::EKeyboard::Elsewhere : m_manager.KeyboardNow();
    }
    bool IsOverDisplay() const override { return IsWindowLost(m_window) || m_manager.IsOverDisplayNow(); }
    // Asked of the X server only after the manager changed the window's
    // states: a frame's question must not wait on it.
    bool IsOutOfManagersFullScreen() const override
    {
        if (IsWindowLost(m_window))
            return false;
        if (!m_stateKnown) {
            m_outOfManagersFullScreen = m_manager.IsOutOfFullScreenStateNow();
            m_stateKnown = true;
        }
        return m_outOfManagersFullScreen;
    }
    void AskMinimise() override
    {
        // Left at full screen: SDL's own minimise takes the window out of
        // it first, and a manager that ignores the minimise (a tiling one)
        // then has the window out of full screen, tiled, on the game's
        // workspace when the player comes back to it.
        if (!IsWindowLost(m_window) && !m_manager.AskToIconify())
            SDL_MinimizeWindow(m_window);
    }
    bool AskManagerToCatchUp() override { return !IsWindowLost(m_window) && m_manager.AskToCatchUp(); }
    void Restore() override
    {
        if (!IsWindowLost(m_window))
            SDL_RestoreWindow(m_window);
    }
    void PlaceAtFullScreen(bool putBack) override
    {
        if (!IsWindowLost(m_window))
            PlaceOverDisplay((SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0, putBack);
    }
    void PlaceInWindow() override
    {
        if (!IsWindowLost(m_window))
            PlaceInWindow((SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0);
    }

    // Full screen is a request to the window manager, and an X server
    // without one ignores it while SDL goes on as if it had been granted:
    // the window kept its place and size while the frames and the pointer
    // were mapped for the desktop's. A bare window over the whole desktop
    // first is full screen with or without a manager; the request then lets
    // a manager raise it above its panels.
    //
    // A window that left full screen behind SDL's back (it went to an icon
    // and came back before its events were read, or the manager took it out
    // of full screen) is still at full screen for SDL, which would ask for
    // nothing: it is taken out and put back.
    //
    // SDL makes a window that cannot be resized one of a fixed size as it
    // leaves full screen, and a tiling manager floats such a window above
    // the others: a full-screen window can be resized, so that, taken out of
    // full screen by the manager for another program on the game's
    // workspace, it is tiled beside that program instead of hiding it.
    // (SDL changes this only out of full screen.)
    void PlaceOverDisplay(bool fullscreen, bool putBack)
    {
        if (!m_mappedResizable && m_manager.IsRunning()) {
            Remap(true);
            return;
        }
        if (fullscreen && putBack) {
            SDL_SetWindowFullscreen(m_window, 0);
            CoverDisplay(true);
        } else if (!fullscreen) {
            CoverDisplay(true);
        }
        SDL_SetWindowResizable(m_window, SDL_TRUE);
        SDL_SetWindowAlwaysOnTop(m_window, m_placement.topmost ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        m_mappedResizable = true;
    }

    // A window the player sees in a window is of a fixed size: a tiling
    // manager floats it at that size, where it would stretch one that can be
    // resized to a tile.
    void PlaceInWindow(bool fullscreen)
    {
        if (fullscreen)
            SDL_SetWindowFullscreen(m_window, 0);
        if (m_mappedResizable && m_manager.IsRunning()) {
            Remap(false);
            return;
        }
        ApplyWindowedPlacement();
        SDL_ShowWindow(m_window);
    }

    void ApplyWindowedPlacement()
    {
        SDL_SetWindowResizable(m_window, SDL_FALSE);
        SDL_SetWindowBordered(m_window, m_placement.decorated ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowAlwaysOnTop(m_window, m_placement.topmost ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowSize(m_window, m_placement.width, m_placement.height);
        SDL_SetWindowPosition(m_window, m_placement.x, m_placement.y);
    }

    // A window manager decides how to manage a window (a tiling one: tiled,
    // or floating when its size is fixed) as the window is mapped, and
    // keeps to it: a window whose kind changes between one that can be
    // resized (at full screen) and one of a fixed size (in a window) is
    // withdrawn and mapped again as the new kind, at full screen in the
    // manager's full-screen state from the first moment.
    void Remap(bool fullScreen)
    {
        SDL_HideWindow(m_window);
        if (fullScreen) {
            SDL_SetWindowResizable(m_window, SDL_TRUE);
            SDL_SetWindowAlwaysOnTop(m_window, m_placement.topmost ? SDL_TRUE : SDL_FALSE);
            CoverDisplay(false);
            SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            m_manager.SetFullScreenStateForNextMap();
        } else {
            ApplyWindowedPlacement();
        }
        m_mappedResizable = fullScreen;
        SDL_ShowWindow(m_window);
        SDL_RaiseWindow(m_window);
    }

    // Copies one rectangle of the frame buffer to where it lands in the
    // picture's place, scaled to the nearest pixel: a window pixel shows the
    // frame pixel its left or top edge falls in, so neighbouring rectangles
    // meet without gaps or overlaps. Notes the window rectangle to update.
    void CopyRect(const uint32_t* pixels, int width, int height, int pitch, const SPresentRect& rect,
                  const SPresentRect& place, SDL_Surface* surface, bool note)
    {
        const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
        const int right = std::min(rect.right, width), bottom = std::min(rect.bottom, height);
        if (left >= right || top >= bottom)
            return;
        const int64_t placeWidth = place.right - place.left, placeHeight = place.bottom - place.top;
        // The first window column whose frame column is at least x.
        auto column = [&](int x) { return place.left + int((x * placeWidth + width - 1) / width); };
        auto row = [&](int y) { return place.top + int((y * placeHeight + height - 1) / height); };
        const int dl = std::max(column(left), 0), dr = std::min(column(right), surface->w);
        const int dt = std::max(row(top), 0), db = std::min(row(bottom), surface->h);
        if (dl >= dr || dt >= db)
            return;
        const Uint32 format = surface->format->format;
        const bool direct = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
        const bool scaled = placeWidth != width || placeHeight != height;
        m_row.resize(size_t(dr - dl));
        for (int y = dt; y < db; ++y) {
            const int sy = scaled ? int((y - place.top) * int64_t(height) / placeHeight) : y - place.top;
            const auto* src =
                reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + ptrdiff_t(sy) * pitch);
            const uint32_t* line = src + (dl - place.left);
            if (scaled) {
                for (int x = dl; x < dr; ++x)
                    m_row[size_t(x - dl)] = src[(x - place.left) * int64_t(width) / placeWidth];
                line = m_row.data();
            }
            auto* dst = static_cast<uint8_t*>(surface->pixels) + ptrdiff_t(y) * surface->pitch +
                ptrdiff_t(dl) * surface->format->BytesPerPixel;
            if (direct)
                std::memcpy(dst, line, size_t(dr - dl) * 4);
            else
                SDL_ConvertPixels(dr - dl, 1, SDL_PIXELFORMAT_ARGB8888, line, (dr - dl) * 4, format, dst,
                                  surface->pitch);
        }
        if (note)
            m_rects.push_back({dl, dt, dr - dl, db - dt});
    }

    // A bare window over the whole display it is on, shown when asked.
    void CoverDisplay(bool show)
    {
        SDL_Rect bounds;
        const int display = SDL_GetWindowDisplayIndex(m_window);
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0)
            return;
        SDL_SetWindowBordered(m_window, SDL_FALSE);
        SDL_SetWindowSize(m_window, bounds.w, bounds.h);
        SDL_SetWindowPosition(m_window, bounds.x, bounds.y);
        if (show)
            SDL_ShowWindow(m_window);
    }

    SDL_Window* m_window;
    CWindowManager m_manager;
    CEventPump m_pump;
    SWindowPlacement m_placement; // the last, which a return to full screen takes again
    CAwayFromFullScreen m_away;
    std::vector<ENotice> m_notices; // seen since the last Poll handed the events out
    // Whether the manager keeps the window out of its full-screen state, as
    // it last said (known: read since its last change of the states).
    mutable bool m_stateKnown = false;
    mutable bool m_outOfManagersFullScreen = false;
    // Mapped (managed) last as a window that can be resized: at full screen.
    bool m_mappedResizable;
    std::array<SDL_Cursor*, kCursorCount> m_cursors{};
    SDL_Cursor* m_imageCursor = nullptr;
    std::vector<SDL_Rect> m_rects; // of the last present
    std::vector<uint32_t> m_row; // one scaled row
    // The surface and the picture's place at the last present.
    SDL_Surface* m_surface = nullptr;
    int m_surfaceWidth = 0, m_surfaceHeight = 0;
    SPresentRect m_place;
};

} // namespace

std::unique_ptr<IWindow> CreateSystemWindow(const char* title, const SWindowPlacement& placement, uint32_t flags)
{
    if (!StartVideoSubsystem())
        return nullptr;
    // Made hidden and shown below, as SDL would show it last: a quit signal
    // ends the wait for its map from the first (WindowWaitWake.h).
    Uint32 sdlFlags = SDL_WINDOW_HIDDEN;
    if (placement.fullscreen)
        sdlFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE; // see SetPlacement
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
    WatchWindow(window);
    WakeWindowWaitsOnQuit(window);
    auto made = std::make_unique<CSdlWindow>(window, placement);
    if (!(flags & Window_Hidden))
        SDL_ShowWindow(window);
    // A Windows window is active once shown; without a window manager an X
    // window gets the keyboard only when asked.
    // Under one, the keyboard is the manager's to give: a window that takes
    // it itself takes it at the current time, and the manager's own later
    // changes, stamped with the time of the last event it saw, are older:
    // the X server refuses them, and the first switch to another program
    // would leave the keyboard with the game, which never hears it went.
    if (!(flags & Window_Hidden)) {
        SDL_RaiseWindow(window);
        if (!made->HasWindowManager())
            SDL_SetWindowInputFocus(window);
    }
    return made;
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
