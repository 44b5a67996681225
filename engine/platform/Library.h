// Optional libraries loaded at run time by name (crash reporter, texture
// compressor): when one is missing its feature is skipped, so a miss is a
// normal result here, not an error. The caller logs it.
#pragma once

namespace Engine::Platform {

// Opaque handle of a loaded library; null when none.
using LibraryHandle = void*;

// dlopen with immediate binding and local symbols; a name without '/' is
// searched the usual way (LD_LIBRARY_PATH, the cache, system folders).
// Null when the library is missing or cannot be loaded.
LibraryHandle LoadLibrary(const char* name);
// The address of a symbol, or null.
void* GetSymbol(LibraryHandle library, const char* name);
// Drops one load; null is ignored.
void FreeLibrary(LibraryHandle library);
// Why the last LoadLibrary or GetSymbol on this thread failed (for the log);
// empty when there is no message.
const char* GetLibraryError();

} // namespace Engine::Platform
