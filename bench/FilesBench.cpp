// Open + read of 1,000 small files from a data pack against the same files
// loose on disk (exact names, and names in the wrong case that need the
// folder-by-folder lookup), and archive reads from memory and from a file.
#include "engine/core/Archive.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/PakWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Engine::CFile;
using Engine::CFileManager;
using Engine::CString;

namespace {

constexpr int kFileCount = 1000;
constexpr int kArchiveValues = 1 << 16;

double Minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void Repeat(benchmark::internal::Benchmark* bench)
{
    bench->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", Minimum);
}

// 1,000 files of 64 to 1,024 bytes in 20 folders, loose under data/ and in a
// pack, plus one file of 64 Ki 32-bit values for the archive; built once.
struct SFixture
{
    fs::path root;
    std::vector<std::string> names;
    std::vector<std::string> upperNames;
    std::string pack;

    SFixture()
    {
        root = fs::temp_directory_path() / ("engine_files_bench_" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "data");
        Engine::CPakWriter writer;
        for (int i = 0; i < kFileCount; ++i) {
            const std::string name = "dir" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".bin";
            std::string bytes(size_t(64 + (i * 37) % 961), char(i));
            Add(writer, name, bytes);
            names.push_back(name);
            std::string upper = name;
            std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return char(std::toupper(c)); });
            upperNames.push_back(upper);
        }
        std::string values(size_t(kArchiveValues) * 4, '\0');
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = char(i * 13);
        Add(writer, "values.bin", values);
        pack = (root / "bench.pak").string();
        writer.Save(pack.c_str());
    }
    ~SFixture() { fs::remove_all(root); }

    void Add(Engine::CPakWriter& writer, const std::string& name, const std::string& bytes)
    {
        writer.AddFile(name.c_str(), bytes.data(), bytes.size());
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

void UsePack()
{
    CFileManager& manager = CFileManager::GetInstance();
    manager.UnmountAll();
    manager.SetLooseFilesAllowed(false);
    manager.Mount(Fixture().pack.c_str());
}

void UseLooseFiles()
{
    CFileManager& manager = CFileManager::GetInstance();
    manager.UnmountAll();
    manager.SetLooseFilesAllowed(true);
    manager.SetBaseFolder((Fixture().root / "data").c_str());
}

void OpenAndReadAll(benchmark::State& state, const std::vector<std::string>& names)
{
    char buffer[1024];
    for (auto _ : state) {
        int64_t total = 0;
        for (const std::string& name : names) {
            CFile file;
            if (!file.Open(name.c_str())) {
                state.SkipWithError("missing file");
                return;
            }
            total += file.Read(buffer, sizeof(buffer));
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}

void BM_PackOpenRead(benchmark::State& state)
{
    UsePack();
    OpenAndReadAll(state, Fixture().names);
}
BENCHMARK(BM_PackOpenRead)->Unit(benchmark::kMillisecond)->Apply(Repeat);

void BM_LooseOpenRead(benchmark::State& state)
{
    UseLooseFiles();
    OpenAndReadAll(state, Fixture().names);
}
BENCHMARK(BM_LooseOpenRead)->Unit(benchmark::kMillisecond)->Apply(Repeat);

void BM_LooseOpenReadWrongCase(benchmark::State& state)
{
    UseLooseFiles();
    OpenAndReadAll(state, Fixture().upperNames);
}
BENCHMARK(BM_LooseOpenReadWrongCase)->Unit(benchmark::kMillisecond)->Apply(Repeat);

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
    UsePack();
    CFile source;
    source.OpenSafe("values.bin");
    Engine::CMemoryFile memory(&source, source.GetSize());
    ReadValues(state, memory);
}
BENCHMARK(BM_ArchiveReadFromMemory)->Unit(benchmark::kMicrosecond)->Apply(Repeat);

void BM_ArchiveReadFromPackFile(benchmark::State& state)
{
    UsePack();
    CFile file;
    file.OpenSafe("values.bin");
    ReadValues(state, file);
}
BENCHMARK(BM_ArchiveReadFromPackFile)->Unit(benchmark::kMicrosecond)->Apply(Repeat);

} // namespace
