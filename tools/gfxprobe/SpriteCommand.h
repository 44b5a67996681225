// gfxprobe sprite: draws one frame of a sprite of a .spr file loaded through
// the renderer's sprite-file manager, checks pixels and saves the picture.
#pragma once

// argv[0] is "sprite". Returns 0 when every check passes, 1 when one fails,
// the file cannot be loaded or there is no display, 2 for a usage error.
int RunSpriteCommand(int argc, char** argv);
