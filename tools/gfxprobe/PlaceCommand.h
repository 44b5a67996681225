// gfxprobe place: draws one layer of a scene document loaded through the
// renderer's place-file manager, checks pixels and saves the picture.
#pragma once

// argv[0] is "place". Returns 0 when every check passes, 1 when one fails,
// the file cannot be loaded or there is no display, 2 for a usage error.
int RunPlaceCommand(int argc, char** argv);
