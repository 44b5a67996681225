// gfxprobe text: a text laid out in a box with a font of a locale file and
// its .spr, drawn on black through the renderer, measured and saved.
#pragma once

// argv[0] is "text". Returns 0 on success, 1 when the font cannot be made,
// the picture cannot be read or there is no display, 2 for a usage error.
int RunTextCommand(int argc, char** argv);
