// Mounts the input as a data pack, then opens and reads every entry through
// the file manager, by its stored name and by a case-changed one.
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// One scratch file per fuzzing process (parallel jobs share the folder).
const std::string& PackPath()
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("fuzz_pack_" + std::to_string(std::random_device{}()) + ".pak"))
            .string();
    return path;
}

void ReadEverything(const Engine::CString& name)
{
    Engine::CFile file;
    try {
        if (!file.Open(name))
            return;
    } catch (const Engine::CException&) {
        return; // a pack that shrank since its mount
    }
    const int32_t size = file.GetSize();
    char buffer[1024];
    int32_t total = 0;
    for (int32_t done; (done = file.Read(buffer, sizeof(buffer))) > 0;)
        total += done;
    if (total != size)
        __builtin_trap();
    if (size > 0) {
        file.Seek(size / 2, Engine::CAbstractFile::kFromStart);
        if (file.Read(buffer, 1) != 1 || file.Tell() != size / 2 + 1)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* out = std::fopen(PackPath().c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    Engine::CFileManager& manager = Engine::CFileManager::GetInstance();
    manager.UnmountAll();
    manager.SetLooseFilesAllowed(false);
    if (manager.Mount(PackPath().c_str())) {
        std::vector<Engine::CString> names;
        manager.FindFiles("*", names);
        for (const Engine::CString& name : names) {
            ReadEverything(name);
            Engine::CString upper = name;
            upper.MakeUpper();
            ReadEverything(upper);
        }
    }
    manager.UnmountAll();
    std::remove(PackPath().c_str());
    return 0;
}
