// Runs a fuzz target over every file of the folders (or files) on its command
// line, so that ordinary builds check the seed inputs without libFuzzer.
// Status 2 with the usage when nothing is named, 1 (and one line) for a path
// that cannot be read, 0 once every input has run.
#include <cstdint>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static bool RunFile(const char* program, const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read '%s': %s\n", program, path.c_str(), std::strerror(errno));
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "%s: cannot read '%s': %s\n", program, path.c_str(), std::strerror(errno));
        return false;
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

int main(int argc, char** argv)
{
    const char* program = argc > 0 ? argv[0] : "fuzz";
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", program);
        return 2;
    }
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(arg, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg, error))
                if (entry.is_regular_file()) {
                    if (!RunFile(program, entry.path()))
                        return 1;
                    ++count;
                }
            if (error) {
                std::fprintf(stderr, "%s: cannot read '%s': %s\n", program, argv[i], error.message().c_str());
                return 1;
            }
        } else if (std::filesystem::exists(arg, error)) {
            if (!RunFile(program, arg))
                return 1;
            ++count;
        } else {
            std::fprintf(stderr, "%s: cannot read '%s': %s\n", program, argv[i],
                         error ? error.message().c_str() : "No such file or directory");
            return 1;
        }
    }
    std::printf("replayed %d input(s)\n", count);
    return 0;
}
