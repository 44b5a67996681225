#include "engine/platform/Library.h"

#include <dlfcn.h>

#include <string>

namespace Engine::Platform {

namespace {

// A copy: dlerror's own buffer is freed by the next dl call.
thread_local std::string t_lastError;

void RememberError()
{
    const char* error = dlerror();
    t_lastError = error ? error : "";
}

} // namespace

LibraryHandle LoadLibrary(const char* name)
{
    if (!name || !*name) {
        t_lastError = "no library name";
        return nullptr; // dlopen(nullptr) would hand back the main program
    }
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        RememberError();
    return library;
}

void* GetSymbol(LibraryHandle library, const char* name)
{
    if (!library || !name)
        return nullptr;
    dlerror();
    void* symbol = dlsym(library, name);
    if (!symbol)
        RememberError();
    return symbol;
}

void FreeLibrary(LibraryHandle library)
{
    if (library)
        dlclose(library);
}

const char* GetLibraryError()
{
    return t_lastError.c_str();
}

} // namespace Engine::Platform
