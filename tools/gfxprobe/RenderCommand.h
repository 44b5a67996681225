// gfxprobe render: draws the reference scene or the sprites scene through
// the renderer interface, checks the picture and saves it as PNG.
#pragma once

// argv[0] is "render". Returns the process status: 0 when every check
// passes, 1 when one fails or there is no display, 2 for a usage error or no
// renderer.
int RunRenderCommand(int argc, char** argv);

// True when a display is named; otherwise says so on stderr. Without one SDL
// opens an invisible off-screen window that never gets the focus.
bool RequireDisplay();
