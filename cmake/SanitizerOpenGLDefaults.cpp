// Linked, besides SanitizerDefaults.cpp, into the sanitizer builds of the
// executables that open an OpenGL context.
//
// Mesa unloads its driver (swrast_dri.so and the libraries it pulls in) when
// the X display closes, before the leak check at exit. Blocks the driver kept
// in its own globals are then unreachable, and with the default frame-pointer
// unwinding their allocation stacks end inside the unloaded, frame-pointer-free
// driver: "<unknown module>", which no suppression can match. Whether that
// happens depends on the Mesa build, so these executables unwind allocation
// stacks through the unwind tables instead; the stacks then reach the GLX or
// SDL library that called into the driver, which stays loaded and is
// suppressed. Engine allocations are still checked, with fuller stacks.
//
// That unwinder (libgcc's) allocates while it holds the lock of the frame
// tables registered at run time, so a malloc that unwinds again deadlocks.
// Only llvmpipe's code generator registers such tables (for code that never
// throws), so here registration is a no-op: the unwinder never needs the lock.
#include <cstddef>

extern "C" const char* __asan_default_options();
extern "C" void __register_frame(void*);
extern "C" void __deregister_frame(void*);

extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" void __register_frame(void*) {}

extern "C" void __deregister_frame(void*) {}

// The same unloaded driver leaves its block of dynamic thread-local storage
// registered with the C library; the leak check's walk over thread-local
// roots reads that freed block and its tracer dies ("LeakSanitizer has
// encountered a fatal error"), failing a run that leaked nothing. These
// executables leave thread-local storage out of the roots; the engine's own
// thread-local caches release their blocks when their threads end.
extern "C" const char* __lsan_default_options();

extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}
