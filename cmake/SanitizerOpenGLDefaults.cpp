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
#include <sanitizer/lsan_interface.h>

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

// Without those roots, the dynamic loader's records of a library it opens
// (its link map, its dependency lists, the global scope a library opened
// with RTLD_GLOBAL grows) and the message of one that failed to load read as
// leaks too: they are kept in the loader's own memory and in thread-local
// storage, which the check does not read. Suppressions naming the loader's
// functions match only where the loader's debugging symbols are installed
// and the symbolizer answers: a symbolizer that failed on a busy machine
// left frames such as "ld-linux-x86-64.so.2+0xb3eb" that no function name
// matches, and the check failed runs that leaked nothing. A module name
// ("ld-linux") would match any stack the loader is on, the program's own
// allocations in its libraries' static constructors among them. So what a
// dlopen allocates on its thread is left out of the check: inside it run
// only the loader and the constructors of the library it opens, and these
// programs open no library of their own (the driver, the window system's
// and SDL's helpers are what they open), so no leak of the program's can
// hide there. The sanitizer's own dlopen, which records the library and
// calls the C library's, is the next definition after this one.
extern "C" void* dlsym(void*, const char*);
extern "C" void* dlopen(const char*, int);

extern "C" void* dlopen(const char* file, int mode)
{
    using Open = void* (*)(const char*, int);
    void* const next = reinterpret_cast<void*>(-1L); // RTLD_NEXT
    static const Open open = reinterpret_cast<Open>(dlsym(next, "dlopen"));
    __lsan::ScopedDisabler loaderOnly;
    return open(file, mode);
}
