// The main window as the renderer sees it: placement, title, events, the
// pointer's shape and capture. The system implementation is one SDL window;
// tests give the renderer a fake with the same interface.
#pragma once

#include "engine/platform/AwayFromFullScreen.h"
#include "engine/platform/EventPump.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::Platform {

enum class ESystemCursor
{
    Arrow,
    IBeam,
    Wait,
    Cross,
    UpArrow,
    SizeNWSE,
    SizeNESW,
    SizeWE,
    SizeNS,
    SizeAll,
    No,
    Hand,
    AppStarting,
    Help,
};

struct SWindowPlacement
{
    int x = 0, y = 0; // the client area's top-left on the desktop
    int width = 0, height = 0; // the client area's size
    bool fullscreen = false; // covers the whole desktop
    bool decorated = true; // title bar and border; false: a bare popup
    bool topmost = false; // kept above other windows, also while another has the focus
};

enum EWindowFlags : uint32_t
{
    Window_OpenGL = 0x1, // the window will carry an OpenGL context
    Window_Hidden = 0x2, // never shown: a probe of what the system can make
};

// A rectangle of the window in pixels, right and bottom exclusive.
struct SPresentRect
{
    int left = 0, right = 0, top = 0, bottom = 0;
};

class IWindow
{
public:
    virtual ~IWindow() = default;

    // The text is UTF-8.
    virtual void SetTitle(const char* title) = 0;
    // A full-screen placement puts the window at full screen over the
    // display, also after it left full screen on its way to an icon. A
    // window that changes between full screen and a window is managed anew
    // by the window manager as the new kind (a tiling one floats a window
    // of a fixed size, and tiles one at full screen when it leaves it).
    virtual void SetPlacement(const SWindowPlacement& placement) = 0;
    // Appends the waiting events; when wait is set and none is waiting,
    // blocks up to timeoutMs for one. A full-screen window that went to an
    // icon and came back in events read after its return was handled is
    // first placed at full screen again (see ComeBackToFullScreen).
    virtual void Poll(std::vector<SEvent>& out, bool wait, int timeoutMs) = 0;
    // The pointer in client pixels, possibly outside the client area; false
    // when it cannot be read.
    virtual bool GetCursorPosition(int& x, int& y) const = 0;
    virtual void GetClientSize(int& width, int& height) const = 0;
    // The pointer's visibility and shape over this window.
    virtual void SetCursor(bool show, ESystemCursor cursor) = 0;
    // While captured, pointer events keep coming when it leaves the window.
    virtual void SetCapture(bool capture) = 0;
    virtual bool HasCapture() const = 0;
    // Moves the pointer to a client point (the caller keeps it inside the
    // client area).
    virtual void WarpPointer(int /*x*/, int /*y*/) {}
    // Iconified by the user or the system; fakes never are.
    virtual bool IsMinimized() const { return false; }
    // Whether the window has the keyboard focus as the system last said,
    // which may be ahead of the events not handled yet: a focus loss
    // handled late may have been undone already. Fakes never have it.
    virtual bool HasFocus() const { return false; }
    // The window placed at full screen gets out of the way of the program
    // the player switched to: the window manager is asked to minimise it,
    // left at full screen (without a manager nothing happens; a tiling
    // manager ignores it, and takes the window out of full screen itself for
    // another program on its workspace). Nothing asked when the focus is
    // back already (a minimise would land after the return) or the window
    // is iconified already. The window is away from then on, until
    // ComeBackToFullScreen.
    virtual CAwayFromFullScreen::EStepAside StepAsideFromFullScreen()
    {
        return CAwayFromFullScreen::EStepAside::NotAtFullScreen;
    }
    // The application is active again: the window placed at full screen is
    // shown again from the icon and at full screen over the display,
    // whatever happened to it meanwhile (the manager carried the minimise
    // out, took the window out of full screen, tiled or resized it; another
    // program iconified it and brought it back before the events were
    // read). True when it was placed again. A minimise of its own still
    // outstanding is undone as it lands (the window shown again and back at
    // full screen), unless the manager showed meanwhile that it ignored it.
    virtual bool ComeBackToFullScreen() { return false; }
    // Away from full screen (see CAwayFromFullScreen::IsAway): the sizes the
    // window passes through are not the full screen's.
    virtual bool IsAwayFromFullScreen() const { return false; }
    // An image of our own as the pointer over this window (width x height
    // pixels, 0xAARRGGBB, rows top to bottom, hot spot in them), kept until
    // the next image; shown or hidden by ShowImageCursor. SetCursor puts a
    // system shape back. False when the system refuses the image.
    virtual bool SetImageCursor(const uint32_t* /*pixels*/, int /*width*/, int /*height*/, int /*hotX*/, int /*hotY*/)
    {
        return false;
    }
    virtual void ShowImageCursor(bool /*show*/) {}
    // The system's window object (an SDL_Window) for the back ends' platform
    // calls; null for fakes.
    virtual void* GetNativeHandle() const = 0;
    // Copies the rectangles of a frame buffer in memory (width x height
    // pixels, bytes blue, green, red, alpha, pitch in bytes) into the
    // window's own surface, fetched anew after a size change, and shows
    // them. The frame buffer fills the target rectangle of the window,
    // scaled to the nearest pixel when the sizes differ (null: at the
    // top-left, pixel for pixel); the rest of the window is black. When
    // asked (wholeWindow: the window system lost what the window showed),
    // after a size change or with a new target, the whole window is shown,
    // the black around the frame too. Parts outside the frame buffer or the
    // window are left out. False when the window has no surface (fakes have
    // none).
    virtual bool PresentPixels(const uint32_t* /*pixels*/, int /*width*/, int /*height*/, int /*pitch*/,
                               const SPresentRect* /*rects*/, int /*count*/, const SPresentRect* /*target*/,
                               bool /*wholeWindow*/)
    {
        return false;
    }
    // The window's own surface as the last PresentPixels left it: width x
    // height pixels, 0xAARRGGBB, rows top to bottom. False before the first
    // present and for windows without a surface.
    virtual bool ReadSurface(std::vector<uint32_t>& /*pixels*/, int& /*width*/, int& /*height*/) const { return false; }
};

// Null when the window cannot be created (the reason is logged by the caller
// from GetLastWindowError).
std::unique_ptr<IWindow> CreateSystemWindow(const char* title, const SWindowPlacement& placement, uint32_t flags);
const char* GetLastWindowError();

// The pointer on the desktop (SDL's global mouse state); false when the
// video system is not running.
bool GetDesktopCursorPosition(int& x, int& y);

} // namespace Engine::Platform
