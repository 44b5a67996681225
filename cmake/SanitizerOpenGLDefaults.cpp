// Linked, besides SanitizerDefaults.cpp, into the sanitizer builds of the
// executables that open an OpenGL context.
//
// Mesa unloads its driver (swrast_dri.so and the libraries it pulls in) when
// the X display closes, before the leak check at exit. Blocks the driver kept
// in its own globals are then unreachable, and their allocation stacks point
// into code no longer mapped ("<unknown module>", which no suppression can
// match). Here no library is unloaded before exit: the driver's stacks keep
// its name, which is suppressed, and allocation stacks keep the sanitizer's
// cheap frame-pointer unwinding (unwinding every allocation through the
// unwind tables instead doubled these programs' CPU time). Nothing here
// relies on a library leaving: a library opened again is the one still loaded.
extern "C" int dlclose(void*);

extern "C" int dlclose(void*)
{
    return 0;
}

// The leak check's walk over thread-local roots reads the blocks of dynamic
// thread-local storage registered with the C library, and Mesa's driver
// leaves one registered after freeing it: the tracer dies ("LeakSanitizer
// has encountered a fatal error", seen with the driver kept loaded too),
// failing a run that leaked nothing. These executables leave thread-local
// storage out of the roots; the engine's own thread-local caches release
// their blocks when their threads end. Without those roots the dynamic
// loader's records of the libraries kept loaded, and the message of a
// library that failed to load, read as leaks: SanitizerDefaults.cpp names
// the loader's functions that make them.
extern "C" const char* __lsan_default_options();

extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}
