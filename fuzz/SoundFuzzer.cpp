// A sound file through a decoder list as a sample uses it: detection, open,
// reading it all, a seek into the middle and a looping read. Any input must
// decode or fail cleanly. One target per format (same code, own seeds).
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/sound/SampleDecoderList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The decoders open files by name under the file manager's base folder: a
// scratch folder of the run, removed at exit.
struct SScratch
{
    SScratch()
    {
        char pattern[] = "/tmp/fuzz_sound_XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path = pattern;
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.SetLooseFilesAllowed(true);
        files.SetBaseFolder(path.c_str());
    }
    ~SScratch()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& Folder()
{
    static SScratch scratch;
    return scratch.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    if (Folder().empty())
        return 0;
    FILE* file = std::fopen((Folder() + "/input.snd").c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    Engine::Sound::CSampleDecoderList list;
    try {
        list.AddDecoder("input.snd");
    } catch (const Engine::CException&) {
        return 0; // no known signature
    }
    try {
        if (!list.PrepareDecoders())
            return 0;
    } catch (const Engine::CException&) {
        return 0; // a short WAV header
    }
    (void)list.GetDecodersLength();
    (void)list.GetDecodersRate();
    std::vector<uint8_t> buffer(size_t(17640) * 4);
    // Bounded: a damaged header may claim a very long sound.
    for (int i = 0; i < 64; ++i) {
        int32_t bytes = int32_t(buffer.size());
        if (!list.ReadDecoders(buffer.data(), bytes, false) || bytes == 0)
            break;
        (void)list.GetDecodersPosition();
    }
    list.SeekDecoders(list.GetDecodersLength() / 2);
    for (int i = 0; i < 4; ++i) {
        int32_t bytes = int32_t(buffer.size());
        list.ReadDecoders(buffer.data(), bytes, true);
    }
    return 0;
}
