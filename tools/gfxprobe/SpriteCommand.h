// gfxprobe sprite: draws one frame of a sprite of a .spr file loaded through
// the renderer's sprite-file manager, checks pixels and saves the picture.
#pragma once

// argv[0] is "sprite". Returns 0 when every check passes, 1 when one fails
// or the file cannot be loaded, 2 for a usage error, 77 without a display.
int RunSpriteCommand(int argc, char** argv);
