// Linked into every executable of a sanitizer build. Leaks inside system
// libraries the engine does not own (SDL's D-Bus, X11 and input-method
// helpers, the Mesa GL stack) are process-lifetime allocations that
// LeakSanitizer cannot see through; only whole system libraries are listed,
// never engine code.
//
// ENGINE_LSAN_VORBISFILE (the Ogg fuzz target alone): libvorbisfile 1.3.7
// loses the 8-byte serial-number list it allocates for a later link of a
// chained file when that link's headers do not read (its open refuses the
// file and frees everything else). Its frames carry no names, so only the
// library can be named.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libX11-xcb.so\n"
           "leak:libxcb.so\n"
           "leak:libXi.so\n"
           "leak:libXcursor.so\n"
           "leak:libSDL2-2.0.so\n"
           "leak:libGLX\n"
           "leak:libGL.so\n"
           "leak:libEGL\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libfontconfig.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libibus-1.0.so\n"
#ifdef ENGINE_LSAN_VORBISFILE
           "leak:libvorbisfile.so\n"
#endif
        ;
}
