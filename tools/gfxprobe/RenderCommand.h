// gfxprobe render: draws the reference scene through the renderer interface,
// checks the picture and saves it as PNG.
#pragma once

// argv[0] is "render". Returns the process status: 0 when every check
// passes, 1 when one fails, 2 for a usage error or no renderer, 77 without
// a display.
int RunRenderCommand(int argc, char** argv);
