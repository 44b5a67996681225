// What the game asks of the desktop's window manager for its window (an
// SDL_Window*), and what it reads of the manager's doings, where SDL has no
// word for it. X11 only: elsewhere each says it could not (false), and the
// caller takes SDL's own way.
#pragma once

namespace Engine::Platform {

// A window manager runs on the window's display (it says so on the root
// window, as the desktop's managers do).
bool HasWindowManager(void* sdlWindow);

// Asks the window manager to iconify the window as it stands, at full
// screen or not. (SDL's minimise first takes a full-screen window out of
// full screen: a manager that ignores the minimise, as a tiling one does,
// then shows it out of full screen, tiled, when its workspace comes back.)
bool AskToIconify(void* sdlWindow);

// Asks the window manager for the window's frame extents. A manager handles
// a client's requests in the order they come, so its answer
// (IsManagerCatchUp) says it has handled every request the window made
// before; one that never answers (openbox, for a window it manages) leaves
// that unknown.
bool AskManagerToCatchUp(void* sdlWindow);
// True for the X event (an XEvent*) of that answer on the window.
bool IsManagerCatchUp(void* sdlWindow, const void* xEvent);

// The window over the whole of the display it is on, asked of the X server
// now (SDL's own idea lags and keeps a window it put at full screen there
// whatever the manager did), and in the manager's full-screen state when a
// manager runs. True off X11.
bool IsOverDisplayNow(void* sdlWindow);

// A window manager runs, and the window is not in its full-screen state.
// False off X11.
bool IsOutOfManagersFullScreen(void* sdlWindow);

// The window, withdrawn, is mapped next in the manager's full-screen state:
// the manager manages it at full screen at once (SDL would map it as a
// window first, and ask for full screen only once it is shown).
bool SetFullScreenStateForNextMap(void* sdlWindow);

} // namespace Engine::Platform
