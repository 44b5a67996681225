// Reading files through the engine against the plain C library reading the
// same bytes, in this one binary so that the ratios are comparable:
//
//   BM_PackReadAll            / BM_PeerPreadAll      every file of a 2,000-file pack, whole
//   BM_PackReadAllSubstituted / BM_PackReadAll       the same pack with substituted bytes
//   BM_LooseReadAll           / BM_PeerStdioReadAll  the same files loose on disk
//   BM_LooseReadAllWrongCase  / BM_LooseReadAll      loose names in the wrong case
//   BM_PackFind               / BM_PeerFoldFind      10,000 names looked up in the index
//   BM_PackOpen               / BM_PackFind          opening by name without reading
//
// plus archive reads from memory and from a pack entry. The peers are written
// as carefully as the engine code: the pack kept open and read with pread at
// offsets taken from the index beforehand, stdio with one fread per file, and
// a lookup that folds case into a stack buffer.
#include "engine/core/Archive.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/PakFile.h"
#include "engine/core/PakFormat.h"
#include "engine/core/PakWriter.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;
using Engine::CFile;
using Engine::CFileManager;
using Engine::CString;

namespace {

constexpr int kFileCount = 2000;
constexpr int kFolderCount = 40;
constexpr int kMinSize = 128;
constexpr int kMaxSize = 32 * 1024;
constexpr int kArchiveValues = 1 << 16;

double Minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Repetitions, aggregates and the rest come from the command line.
void Statistics(benchmark::internal::Benchmark* bench)
{
    bench->ComputeStatistics("min", Minimum)->UseRealTime();
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return char(std::toupper(c)); });
    return text;
}

// 2,000 files of 128 B to 32 KiB in 40 folders, loose under data/, in a plain
// pack and in a pack with scrambled index and substituted bytes, plus one
// file of 64 Ki 32-bit values for the archive; built once.
struct SFixture
{
    fs::path root;
    std::vector<std::string> names;
    std::vector<std::string> upperNames;
    std::vector<std::string> lookups; // 8,000 hits in four spellings, 2,000 misses
    std::string plainPack;
    std::string substitutedPack;
    size_t totalBytes = 0;

    SFixture()
    {
        root = fs::temp_directory_path() / ("engine_files_bench_" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "data");
        Engine::CPakWriter plain;
        Engine::CPakWriter substituted(Engine::PakFormat::kFlagScrambledIndex |
                                       Engine::PakFormat::kFlagSubstitutedBytes);
        std::mt19937 random(12345);
        for (int i = 0; i < kFileCount; ++i) {
            const std::string name =
                "Folder" + std::to_string(i % kFolderCount) + "/file_" + std::to_string(i) + ".dat";
            const size_t size = size_t(kMinSize) + random() % size_t(kMaxSize - kMinSize + 1);
            std::string bytes(size, '\0');
            for (char& c : bytes)
                c = char(random());
            Add(plain, substituted, name, bytes);
            names.push_back(name);
            upperNames.push_back(Upper(name));
            totalBytes += size;
        }
        std::string values(size_t(kArchiveValues) * 4, '\0');
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = char(i * 13);
        Add(plain, substituted, "values.bin", values);
        for (const std::string& name : names) {
            std::string backslashes = name;
            std::replace(backslashes.begin(), backslashes.end(), '/', '\\');
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return char(std::tolower(c)); });
            lookups.insert(lookups.end(), {name, Upper(name), backslashes, lower});
        }
        for (int i = 0; i < kFileCount; ++i)
            lookups.push_back("Folder" + std::to_string(i % kFolderCount) + "/missing_" + std::to_string(i) + ".dat");
        std::shuffle(lookups.begin(), lookups.end(), random);
        plainPack = (root / "plain.pak").string();
        substitutedPack = (root / "substituted.pak").string();
        plain.Save(plainPack.c_str());
        substituted.Save(substitutedPack.c_str());
    }
    ~SFixture() { fs::remove_all(root); }

    void Add(Engine::CPakWriter& plain, Engine::CPakWriter& substituted, const std::string& name,
             const std::string& bytes)
    {
        plain.AddFile(name.c_str(), bytes.data(), bytes.size());
        substituted.AddFile(name.c_str(), bytes.data(), bytes.size());
        const fs::path path = root / "data" / name;
        fs::create_directories(path.parent_path());
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

void UsePack(const std::string& pack)
{
    CFileManager& manager = CFileManager::GetInstance();
    manager.UnmountAll();
    manager.SetLooseFilesAllowed(false);
    manager.Mount(pack.c_str());
}

void UseLooseFiles()
{
    CFileManager& manager = CFileManager::GetInstance();
    manager.UnmountAll();
    manager.SetLooseFilesAllowed(true);
    manager.SetBaseFolder((Fixture().root / "data").c_str());
}

// Opens every file by name and reads it whole into one buffer.
void ReadAll(benchmark::State& state, const std::vector<std::string>& names)
{
    std::vector<char> buffer(kMaxSize);
    for (auto _ : state) {
        int64_t total = 0;
        for (const std::string& name : names) {
            CFile file;
            if (!file.Open(name.c_str())) {
                state.SkipWithError("missing file");
                return;
            }
            total += file.Read(buffer.data(), file.GetSize());
        }
        benchmark::DoNotOptimize(total);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Fixture().totalBytes));
}

void BM_PackReadAll(benchmark::State& state)
{
    UsePack(Fixture().plainPack);
    ReadAll(state, Fixture().names);
}
BENCHMARK(BM_PackReadAll)->Unit(benchmark::kMillisecond)->Apply(Statistics);

// The floor: one descriptor for the whole run and one pread per file.
void BM_PeerPreadAll(benchmark::State& state)
{
    UsePack(Fixture().plainPack);
    const Engine::CPakFile& pak = CFileManager::GetInstance().GetPak(0);
    std::vector<std::pair<off_t, size_t>> entries;
    for (const std::string& name : Fixture().names) {
        const int index = pak.Find(name.c_str());
        entries.emplace_back(off_t(pak.GetEntryOffset(index)), size_t(pak.GetEntrySize(index)));
    }
    const int fd = ::open(Fixture().plainPack.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buffer(kMaxSize);
    for (auto _ : state) {
        int64_t total = 0;
        for (const auto& [offset, size] : entries)
            total += ::pread(fd, buffer.data(), size, offset);
        benchmark::DoNotOptimize(total);
        benchmark::ClobberMemory();
    }
    ::close(fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Fixture().totalBytes));
}
BENCHMARK(BM_PeerPreadAll)->Unit(benchmark::kMillisecond)->Apply(Statistics);

void BM_PackReadAllSubstituted(benchmark::State& state)
{
    UsePack(Fixture().substitutedPack);
    ReadAll(state, Fixture().names);
}
BENCHMARK(BM_PackReadAllSubstituted)->Unit(benchmark::kMillisecond)->Apply(Statistics);

void BM_LooseReadAll(benchmark::State& state)
{
    UseLooseFiles();
    ReadAll(state, Fixture().names);
}
BENCHMARK(BM_LooseReadAll)->Unit(benchmark::kMillisecond)->Apply(Statistics);

// Plain stdio: the full path built once, one fread for the whole file.
void BM_PeerStdioReadAll(benchmark::State& state)
{
    std::vector<std::string> paths;
    for (const std::string& name : Fixture().names)
        paths.push_back((Fixture().root / "data" / name).string());
    std::vector<char> buffer(kMaxSize);
    for (auto _ : state) {
        int64_t total = 0;
        for (const std::string& path : paths) {
            FILE* file = std::fopen(path.c_str(), "rb");
            if (!file) {
                state.SkipWithError("missing file");
                return;
            }
            total += int64_t(std::fread(buffer.data(), 1, buffer.size(), file));
            std::fclose(file);
        }
        benchmark::DoNotOptimize(total);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Fixture().totalBytes));
}
BENCHMARK(BM_PeerStdioReadAll)->Unit(benchmark::kMillisecond)->Apply(Statistics);

void BM_LooseReadAllWrongCase(benchmark::State& state)
{
    UseLooseFiles();
    ReadAll(state, Fixture().upperNames);
}
BENCHMARK(BM_LooseReadAllWrongCase)->Unit(benchmark::kMillisecond)->Apply(Statistics);

void BM_PackFind(benchmark::State& state)
{
    UsePack(Fixture().plainPack);
    const Engine::CPakFile& pak = CFileManager::GetInstance().GetPak(0);
    const std::vector<std::string>& lookups = Fixture().lookups;
    for (auto _ : state) {
        int found = 0;
        for (const std::string& name : lookups)
            found += pak.Find(name.c_str()) >= 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lookups.size()));
}
BENCHMARK(BM_PackFind)->Unit(benchmark::kMicrosecond)->Apply(Statistics);

// The same folding (ASCII case, '\' as '/', at most 259 characters) into a
// stack buffer, and a hash map over views of the folded stored names.
void BM_PeerFoldFind(benchmark::State& state)
{
    std::vector<std::string> keys;
    for (const std::string& name : Fixture().names) {
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(), [](char c) { return char(std::tolower(c)); });
        keys.push_back(key);
    }
    std::unordered_map<std::string_view, int> index;
    for (size_t i = 0; i < keys.size(); ++i)
        index.emplace(keys[i], int(i));
    const std::vector<std::string>& lookups = Fixture().lookups;
    for (auto _ : state) {
        int found = 0;
        for (const std::string& name : lookups) {
            char folded[Engine::PakFormat::kMaxPath + 1];
            size_t length = 0;
            for (const char* p = name.c_str(); *p != '\0'; ++p) {
                if (length == sizeof(folded) - 1) {
                    length = 0;
                    break;
                }
                const char c = *p;
                folded[length++] = c == '\\' ? '/' : (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
            }
            found += index.find(std::string_view(folded, length)) != index.end();
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lookups.size()));
}
BENCHMARK(BM_PeerFoldFind)->Unit(benchmark::kMicrosecond)->Apply(Statistics);

// Opening by name through the file manager, nothing read.
void BM_PackOpen(benchmark::State& state)
{
    UsePack(Fixture().plainPack);
    const std::vector<std::string>& lookups = Fixture().lookups;
    for (auto _ : state) {
        int opened = 0;
        for (const std::string& name : lookups) {
            CFile file;
            opened += CFileManager::GetInstance().Open(name.c_str(), file);
        }
        benchmark::DoNotOptimize(opened);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lookups.size()));
}
BENCHMARK(BM_PackOpen)->Unit(benchmark::kMicrosecond)->Apply(Statistics);

void ReadValues(benchmark::State& state, Engine::CAbstractFile& file)
{
    for (auto _ : state) {
        file.Seek(0, Engine::CAbstractFile::kFromStart);
        Engine::CArchive archive(file, false);
        uint32_t sum = 0;
        for (int i = 0; i < kArchiveValues; ++i)
            sum += archive.ReadUInt32();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kArchiveValues);
}

void BM_ArchiveReadFromMemory(benchmark::State& state)
{
    UsePack(Fixture().plainPack);
    CFile source;
    source.OpenSafe("values.bin");
    Engine::CMemoryFile memory(&source, source.GetSize());
    ReadValues(state, memory);
}
BENCHMARK(BM_ArchiveReadFromMemory)->Unit(benchmark::kMicrosecond)->Apply(Statistics);

void BM_ArchiveReadFromPackFile(benchmark::State& state)
{
    UsePack(Fixture().plainPack);
    CFile file;
    file.OpenSafe("values.bin");
    ReadValues(state, file);
}
BENCHMARK(BM_ArchiveReadFromPackFile)->Unit(benchmark::kMicrosecond)->Apply(Statistics);

} // namespace
