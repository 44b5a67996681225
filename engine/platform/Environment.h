// Environment variables and the questions the engine asks of them: whether a
// display exists, and the engine's switches, which tests, CI and developers
// set to change what it does. The environment is read only through this
// header (scripts/map_test.py checks it), and a switch only by its name here.
#pragma once

#include <string>

namespace Engine::Platform {

// The value of an environment variable; empty when it is unset.
std::string GetEnvironment(const char* name);
// True when the variable is set, even to an empty value.
bool IsEnvironmentSet(const char* name);
// True when a switch is on: set to anything but nothing or "0".
bool IsSwitchOn(const char* name);

// The engine's switches, each read through the functions above: "On" is
// IsSwitchOn, "Set" IsEnvironmentSet, "=..." a value GetEnvironment reads.
namespace Switch {
// Set (to anything, even nothing): a message box's text goes to stderr and the
// log only, no box is shown (tests, CI: a real box waits for ever under Xvfb).
inline constexpr char kNoMessageBox[] = "ENGINE_NO_MESSAGEBOX";
// Set (to anything, even nothing): pages are not opened through the shell.
inline constexpr char kNoShellOpen[] = "ENGINE_NO_SHELL_OPEN";
// =POINT: the process stops itself at that point (see StopIfAsked).
inline constexpr char kStopAfter[] = "ENGINE_STOP_AFTER";
// On: OpenGL presents by swapping whole frames, never by copying a part of the
// back buffer (an X server that shows such copies badly, the swapping path's
// tests).
inline constexpr char kGLPresentBySwap[] = "ENGINE_GL_PRESENT_BY_SWAP";
// On: a software OpenGL rasteriser is driven as a graphics card in every
// respect (engine/graphics/ogl/GLDriverPath.h lists what that changes).
inline constexpr char kGLAsHardware[] = "ENGINE_GL_AS_HARDWARE";
// =FILE: the game plays the autotest script in FILE (docs/DEVELOPING.md).
inline constexpr char kAutotest[] = "ENGINE_AUTOTEST";
// On: the real pointer and keyboard reach the game during an autotest too.
inline constexpr char kAutotestWindowInput[] = "ENGINE_AUTOTEST_WINDOW_INPUT";
// Set only in the environment of a message box's own process (MessageBox.cpp):
// with the argument "--engine-message-box" it makes the program that box.
inline constexpr char kMessageBoxProcess[] = "ENGINE_MESSAGE_BOX_PROCESS";
// =N (builds with test hooks only): every loading step takes at least N ms,
// so that a test can reach the game while it loads.
inline constexpr char kTestLoadingStepMs[] = "ENGINE_TEST_LOADING_STEP_MS";
// =MASK (builds with test hooks only): the subsystems of the mask ("0x10")
// fail to start, so that the start-up failure paths run for real.
inline constexpr char kTestFailSubsystems[] = "ENGINE_TEST_FAIL_SUBSYSTEMS";
// =FILE (builds with test hooks only): once FILE exists, the game's window
// makes one X request that fails, an X error the game cannot go on after
// (DisplayLoss.h, MakeTestXErrorWhenAsked).
inline constexpr char kTestXError[] = "ENGINE_TEST_X_ERROR";
// On: the benchmarks start and join one thread before their cases run, so
// that strings count their shared buffers as in the game (bench/ThreadedOption.h).
inline constexpr char kBenchThreaded[] = "ENGINE_BENCH_THREADED";
} // namespace Switch

// True when an X11 or Wayland display is named (DISPLAY or WAYLAND_DISPLAY
// set and not empty); says nothing about whether it can be reached.
bool IsDisplayAvailable();

// With ENGINE_STOP_AFTER=WHAT in the environment, the process stops itself
// (SIGSTOP) when it reaches the named point, so that a test sees what the
// display shows there before anything else happens; it goes on when sent
// SIGCONT. The point: "resize" (a mode change gave the window its new
// size, before the renderer drew or presented anything at that size).
void StopIfAsked(const char* what);

} // namespace Engine::Platform
