// A quit signal while the game waits inside SDL for the X server.
//
// SDL shows a window (SDL_ShowWindow, SDL_RestoreWindow of an icon, the
// window's creation) by asking for its map and then waiting inside Xlib,
// with no time limit, for the X server's word that it is mapped. Under a
// window manager the map is the manager's to make: one that maps the window
// late (a busy machine) holds the game there as long, and one that never
// maps it for ever. Xlib's wait goes on through a signal, and the quit
// signal's note is looked at only by the event pump (QuitSignals.h): a
// SIGTERM went unheeded. A quit signal the pump has not taken in time
// (kQuitWakeAfterMs) has the X server tell each registered window that is
// not mapped, from a connection of its own, that it was: the wait ends, and
// the game goes on to its next poll, which takes the quit. A window that is
// mapped, or a quit taken in time, sees nothing of it.
#pragma once

namespace Engine::Platform {

// From now on a quit signal left untaken ends the waits for this SDL window
// (an SDL_Window*) to be mapped. Main thread; nothing on other video
// drivers.
void WakeWindowWaitsOnQuit(void* sdlWindow);

// Before the window is destroyed: no more wakes for it.
void StopWakingWindowWaits(void* sdlWindow);

} // namespace Engine::Platform
