// paktool: builds, lists and unpacks the engine's "FPAK" data packs.
//
//   paktool [-v] create PACK [--scramble] [--substitute] FILES...
//   paktool [-v] list PACK [PATTERN]
//   paktool [-v] cat PACK NAME
//   paktool [-v] extract PACK DIR
//
// Files are stored under the names given on the command line (relative,
// '\' turned into '/'). Reading goes through the engine's own mount and open,
// so the tool checks the reader too. -v sends the engine log to stderr.
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/core/PakFile.h"
#include "engine/core/PakFormat.h"
#include "engine/core/PakWriter.h"
#include "engine/core/Path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Engine::CFile;
using Engine::CFileManager;
using Engine::CString;

namespace {

int Usage()
{
    std::fputs("usage: paktool [-v] create PACK [--scramble] [--substitute] FILES...\n"
               "       paktool [-v] list PACK [PATTERN]\n"
               "       paktool [-v] cat PACK NAME\n"
               "       paktool [-v] extract PACK DIR\n",
               stderr);
    return 2;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "paktool: %s\n", message.c_str());
    return 1;
}

// The stored form of a name given on the command line, or "" when it may
// not be stored (absolute, "..", too long).
std::string StoredName(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    while (name.compare(0, 2, "./") == 0)
        name.erase(0, 2);
    if (name.empty() || !Engine::IsContainedPath(name.c_str()) || name.size() >= size_t(Engine::PakFormat::kNameSize))
        return std::string();
    return name;
}

bool ReadWholeFile(const std::string& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int Create(const std::string& pack, const std::vector<std::string>& args)
{
    uint32_t flags = 0;
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        if (arg == "--scramble")
            flags |= Engine::PakFormat::kFlagScrambledIndex;
        else if (arg == "--substitute")
            flags |= Engine::PakFormat::kFlagSubstitutedBytes;
        else if (arg.compare(0, 2, "--") == 0)
            return Fail("unknown option '" + arg + "'");
        else
            files.push_back(arg);
    }
    Engine::CPakWriter writer(flags);
    std::set<std::string> keys;
    for (const std::string& file : files) {
        const std::string name = StoredName(file);
        if (name.empty())
            return Fail("cannot store '" + file + "': names must be relative, without '..', under 65 characters");
        // The reader finds the first of names equal but for case: a second
        // one could never be read.
        if (!keys.insert(Engine::CPakFile::MakeKey(name.c_str(), name.size())).second)
            return Fail("duplicate name '" + name + "'");
        std::vector<char> bytes;
        if (!ReadWholeFile(file, bytes))
            return Fail("cannot read '" + file + "'");
        if (!writer.AddFile(name.c_str(), bytes.data(), bytes.size()))
            return Fail("pack would pass 2 GiB at '" + file + "'");
    }
    if (!writer.Save(pack.c_str()))
        return Fail("cannot write '" + pack + "'");
    return 0;
}

bool MountPack(const std::string& pack)
{
    CFileManager& manager = CFileManager::GetInstance();
    manager.SetLooseFilesAllowed(false);
    return manager.Mount(pack.c_str());
}

// Copies the whole file to the stream; false on a short write.
bool CopyOut(CFile& file, FILE* out)
{
    char buffer[65536];
    for (;;) {
        const int32_t done = file.Read(buffer, sizeof(buffer));
        if (done <= 0)
            return file.Tell() == file.GetSize();
        if (std::fwrite(buffer, 1, size_t(done), out) != size_t(done))
            return false;
    }
}

int List(const std::string& pattern)
{
    std::vector<CString> names;
    CFileManager::GetInstance().FindFiles(pattern.c_str(), names);
    for (const CString& name : names)
        std::printf("%s\n", name.c_str());
    return 0;
}

int Cat(const std::string& name)
{
    CFile file;
    if (!file.Open(name.c_str()))
        return Fail("no file '" + name + "' in the pack");
    if (!CopyOut(file, stdout) || std::fflush(stdout) != 0)
        return Fail("cannot write '" + name + "' to the output");
    return 0;
}

int ExtractOne(const std::string& stored, const fs::path& dir)
{
    std::string name = stored;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || !Engine::IsContainedPath(name.c_str()))
        return Fail("refusing entry '" + stored + "': it would land outside the folder");
    CFile file;
    if (!file.Open(stored.c_str()))
        return Fail("cannot open entry '" + stored + "'");
    const fs::path target = dir / name;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    FILE* out = std::fopen(target.c_str(), "wb");
    if (!out)
        return Fail("cannot create '" + target.string() + "'");
    const bool copied = CopyOut(file, out);
    if (std::fclose(out) != 0 || !copied)
        return Fail("cannot write '" + target.string() + "'");
    return 0;
}

int Extract(const fs::path& dir)
{
    std::vector<CString> names;
    CFileManager::GetInstance().FindFiles("*", names);
    std::set<std::string> done;
    int result = 0;
    for (const CString& name : names) {
        // Later entries of an equal name are never served: skip them.
        if (!done.insert(Engine::CPakFile::MakeKey(name.c_str(), size_t(name.GetLength()))).second) {
            std::fprintf(stderr, "paktool: skipping '%s': an earlier entry has the same name\n", name.c_str());
            continue;
        }
        result |= ExtractOne(name.c_str(), dir);
    }
    return result;
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return Usage();
    const std::string& command = args[0];
    const std::string& pack = args[1];
    const std::vector<std::string> rest(args.begin() + 2, args.end());
    if (command == "create")
        return rest.empty() ? Usage() : Create(pack, rest);
    if (command != "list" && command != "cat" && command != "extract")
        return Usage();
    if ((command == "list" && rest.size() > 1) || (command != "list" && rest.size() != 1))
        return Usage();
    if (!MountPack(pack))
        return Fail("cannot mount '" + pack + "' (run with -v for the reason)");
    if (command == "list")
        return List(rest.empty() ? std::string("*") : rest[0]);
    if (command == "cat")
        return Cat(rest[0]);
    return Extract(rest[0]);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "-v") {
        Engine::CLog::GetInstance().SetPath("/dev/stderr");
        Engine::CLog::GetInstance().Open(true);
        args.erase(args.begin());
    }
    try {
        return Run(args);
    } catch (const Engine::CException& e) {
        return Fail(e.what());
    }
}
