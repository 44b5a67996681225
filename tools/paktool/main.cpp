// paktool: builds, lists and unpacks the engine's "FPAK" data packs.
//
//   paktool [-v] create PACK [--scramble] [--substitute] FILES...
//   paktool [-v] list PACK [PATTERN]   ('*' any run, '?' one character; case
//                                       and '/' or '\' do not matter, as for cat)
//   paktool [-v] cat PACK NAME
//   paktool [-v] extract PACK DIR
//
// Files are stored under the names given on the command line (relative,
// with '/' between folders). A name with a '\' is refused: the pack's
// readers take it for a folder separator, so the file would come back as
// another file in a folder. Reading goes through the engine's own mount and open,
// so the tool checks the reader too. -v sends the engine log to stderr. Names
// are printed with control characters escaped ("\x01").
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/core/PakFile.h"
#include "engine/core/PakFormat.h"
#include "engine/core/PakWriter.h"
#include "engine/core/Path.h"
#include "engine/platform/FileSystem.h"
#include "tools/common/ToolSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Engine::CFile;
using Engine::CFileManager;
using Engine::CString;

namespace {

using Tools::Fail;
using Tools::Usage;

const char kUsage[] = "usage: paktool [-v] create PACK [--scramble] [--substitute] FILES...\n"
                      "       paktool [-v] list PACK [PATTERN]\n"
                      "       paktool [-v] cat PACK NAME\n"
                      "       paktool [-v] extract PACK DIR\n";

// The stored form of a name given on the command line, or "" when it may
// not be stored (absolute, "..", too long).
std::string StoredName(std::string name)
{
    while (name.compare(0, 2, "./") == 0)
        name.erase(0, 2);
    if (name.empty() || !Engine::IsContainedPath(name.c_str()) || name.size() >= size_t(Engine::PakFormat::kNameSize))
        return std::string();
    return name;
}

// A name as it may be printed: control characters (a terminal would act on
// them) become "\xNN".
std::string Printable(const std::string& name)
{
    std::string out;
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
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
            return Usage();
        else
            files.push_back(arg);
    }
    Engine::CPakWriter writer(flags);
    std::set<std::string> keys;
    for (const std::string& file : files) {
        if (file.find('\\') != std::string::npos)
            return Fail("cannot store '" + Printable(file) +
                        "': a '\\' in a file name reads back as a folder separator");
        const std::string name = StoredName(file);
        if (name.empty())
            return Fail("cannot store '" + file + "': names must be relative, without '..', under 65 characters");
        // The reader finds the first of names equal but for case: a second
        // one could never be read.
        if (!keys.insert(Engine::CPakFile::MakeKey(name.c_str(), name.size())).second)
            return Fail("duplicate name '" + name + "'");
        std::vector<char> bytes;
        std::string reason;
        if (!Tools::ReadWholeFile(file, bytes, reason))
            return Fail(Tools::CannotRead(file, reason));
        if (!writer.AddFile(name.c_str(), bytes.data(), bytes.size()))
            return Fail("pack would pass 2 GiB at '" + file + "'");
    }
    errno = 0;
    if (!writer.Save(pack.c_str()))
        return Fail(Tools::CannotWrite(pack, Tools::DescribeWriteProblem(pack, errno)));
    return 0;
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

// The pattern as the names are compared: folded as the pack's lookup folds
// names (so that list finds what cat opens), and runs of '*' as one.
std::string PatternKey(const std::string& pattern)
{
    std::string key = Engine::CPakFile::MakeKey(pattern.c_str(), pattern.size());
    key.erase(std::unique(key.begin(), key.end(), [](char a, char b) { return a == '*' && b == '*'; }), key.end());
    return key;
}

int List(const std::string& pattern)
{
    std::vector<CString> names;
    CFileManager::GetInstance().FindFiles("*", names);
    const std::string key = PatternKey(pattern);
    for (const CString& name : names) {
        if (Engine::MatchWildcard(Engine::CPakFile::MakeKey(name.c_str(), size_t(name.GetLength())).c_str(),
                                  key.c_str()))
            std::printf("%s\n", Printable(name.c_str()).c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the list to the output");
}

int Cat(const std::string& name)
{
    CFile file;
    if (!file.Open(name.c_str()))
        return Fail("no file '" + Printable(name) + "' in the pack");
    if (!CopyOut(file, stdout) || std::fflush(stdout) != 0)
        return Fail("cannot write '" + Printable(name) + "' to the output");
    return 0;
}

int ExtractOne(const std::string& stored, const fs::path& dir)
{
    std::string name = stored;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || !Engine::IsContainedPath(name.c_str()))
        return Fail("refusing entry '" + Printable(stored) + "': it would land outside the folder");
    CFile file;
    if (!file.Open(stored.c_str()))
        return Fail("cannot open entry '" + Printable(stored) + "'");
    const fs::path target = dir / name;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    FILE* out = std::fopen(target.c_str(), "wb");
    if (!out)
        return Fail("cannot create '" + Printable(target.string()) +
                    "': " + Tools::DescribeWriteProblem(target.string(), errno));
    const bool copied = CopyOut(file, out);
    if (std::fclose(out) != 0 || !copied)
        return Fail("cannot write '" + Printable(target.string()) +
                    "': " + Tools::DescribeWriteProblem(target.string(), errno));
    return 0;
}

// Every entry into the folder; the first failure ends it with its line.
int Extract(const fs::path& dir)
{
    std::error_code error;
    if (fs::exists(dir, error) && !fs::is_directory(dir, error))
        return Fail("cannot extract into '" + Printable(dir.string()) + "': not a folder");
    std::vector<CString> names;
    CFileManager::GetInstance().FindFiles("*", names);
    std::set<std::string> done;
    for (const CString& name : names) {
        // Later entries of an equal name are never served: skip them.
        if (!done.insert(Engine::CPakFile::MakeKey(name.c_str(), size_t(name.GetLength()))).second) {
            std::fprintf(stderr, "paktool: skipping '%s': an earlier entry has the same name\n",
                         Printable(name.c_str()).c_str());
            continue;
        }
        if (const int status = ExtractOne(name.c_str(), dir))
            return status;
    }
    return 0;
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
    CFileManager::GetInstance().SetLooseFilesAllowed(false);
    std::string failure;
    if (!Tools::MountPack(pack, failure))
        return Fail(failure);
    if (command == "list")
        return List(rest.empty() ? std::string("*") : rest[0]);
    if (command == "cat")
        return Cat(rest[0]);
    return Extract(rest[0]);
}

} // namespace

int main(int argc, char** argv)
{
    Tools::SetTool("paktool", kUsage);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "-v") {
        Tools::SendLogToStderr();
        args.erase(args.begin());
    }
    return Tools::RunGuarded([&] { return Run(args); });
}
