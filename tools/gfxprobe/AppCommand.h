// gfxprobe app: a standard application through the engine's real start-up
// (the driver table, Settings.xml, the renderer and its parts) whose frames
// draw the reference scene in an 800 x 600 window. Prints
//   gfxprobe: drawing with '<driver>'   after the first presented frame
//   fps <N>                              after five seconds of frames
// and runs until the window is closed or the process is terminated.
#pragma once

// argv[0] is "app". Returns the process status: 0 after a normal end, 1
// when the start failed or there is no display, 2 for a usage error.
int RunAppCommand(int argc, char** argv);
