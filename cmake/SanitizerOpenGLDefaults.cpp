// Linked, besides SanitizerDefaults.cpp, into the sanitizer builds of the
// executables that open an OpenGL context.
//
// Mesa unloads its driver (swrast_dri.so and the libraries it pulls in) when
// the X display closes, before the leak check at exit. Blocks the driver kept
// in its own globals are then unreachable, their allocation stacks point
// into code no longer mapped ("<unknown module>", which no suppression can
// match), and the driver's block of thread-local storage stays registered
// with the C library after it is freed, which kills the leak check's tracer.
// Here no library is unloaded before exit: the driver's stacks keep its name,
// which is suppressed, and allocation stacks keep the sanitizer's cheap
// frame-pointer unwinding (unwinding every allocation through the unwind
// tables instead doubled these programs' CPU time). Nothing here relies on a
// library leaving: a library opened again is the one still loaded.
extern "C" int dlclose(void*);

extern "C" int dlclose(void*)
{
    return 0;
}
