/*
 * Works out where the process runs from and where its user's files belong. A request for a user
 * folder takes the base from an XDG variable or the home folder, adds one level for the company
 * and one for the application, and creates the result on disk. Such a path ends in '/', so a file
 * name can be appended directly. An empty string means failure, except for the executable's name,
 * which has a fallback; only the checking variant also hands back the reason.
 */
#include "engine/platform/Paths.h"

#include "engine/platform/Environment.h"
#include "engine/platform/FileSystem.h"

#include <cerrno>
#include <climits>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Engine::Platform {

namespace {

std::string ReadLink(const char* path)
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        ssize_t length = readlink(path, buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        // readlink cuts a long target silently and adds no terminator, so a completely filled
        // buffer may hold a cut path. With 4096 bytes, a length of 4095 is accepted and 4096 is
        // retried with 8192.
        if (size_t(length) < buffer.size())
            return std::string(buffer.data(), size_t(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string GetHomeFolder()
{
    std::string home = GetEnvironment("HOME");
    if (!home.empty())
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    // A user without an entry gives 0 with a null result, hence both tests. pw_dir points into
    // buffer, so it must be copied into the returned string before buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return std::string();
}

// The XDG base folder: the variable when it holds an absolute path (relative
// ones are invalid and ignored), else the given folder under home.
std::string GetBaseFolder(const char* variable, const char* homeRelative)
{
    std::string base = GetEnvironment(variable);
    if (!base.empty() && base[0] == '/')
        return base;
    std::string home = GetHomeFolder();
    return home.empty() ? std::string() : home + "/" + homeRelative;
}

// One folder level from a caller-given name, or empty when the name is unusable.
std::string MakeFolderLevel(std::string name)
{
    // "." or ".." would name the base folder or its parent instead of a new level.
    if (name.empty() || name == "." || name == "..")
        return std::string();
    for (char& ch : name) {
        if (ch == '/')
            ch = '_';
    }
    return name;
}

// The folder's path, or empty with the reason in problem (when given).
std::string MakeUserFolder(const char* variable, const char* homeRelative, const std::string& company,
                           const std::string& application, std::string* problem = nullptr)
{
    std::string base = GetBaseFolder(variable, homeRelative);
    std::string companyLevel = MakeFolderLevel(company);
    std::string applicationLevel = MakeFolderLevel(application);
    if (base.empty() || companyLevel.empty() || applicationLevel.empty()) {
        // The base is tested first, so an unknown home is reported even when the names are
        // unusable too.
        if (problem)
            *problem = base.empty()
                ? std::string("no home folder is known (HOME is not set) for the data folder")
                : "the data folder's names are not usable: '" + company + "', '" + application + "'";
        return std::string();
    }
    if (base.back() != '/')
        base += '/';
    std::string folder = base + companyLevel + "/" + applicationLevel + "/";
    if (CreateDirectories(folder, 0700))
        return folder;
    if (problem)
        *problem = "cannot create the data folder '" + folder + "': " + DescribeError(errno);
    return std::string();
}

} // namespace

std::string GetExecutableName()
{
    std::string path = ReadLink("/proc/self/exe");
    const std::string deleted = " (deleted)"; // the binary was replaced while running
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    // An unreadable link leaves path empty: rfind gives npos, npos + 1 wraps to 0, and the empty
    // name ends in the fallback.
    std::string name = path.substr(path.rfind('/') + 1);
    size_t dot = name.rfind('.');
    // Only the last extension goes: "game.x86.bin" becomes "game.x86". A dot at position 0 is
    // kept, or ".game" would become empty.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name.empty() ? std::string("Application") : name;
}

std::string GetCurrentFolder()
{
    std::vector<char> buffer(PATH_MAX);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

bool SetCurrentFolder(const std::string& path)
{
    // The current folder belongs to the whole process, so relative paths change meaning on every
    // thread.
    return !path.empty() && chdir(path.c_str()) == 0;
}

std::string GetUserDataFolder(const std::string& company, const std::string& application)
{
    return MakeUserFolder("XDG_DATA_HOME", ".local/share", company, application);
}

SUserFolder CheckUserDataFolder(const std::string& company, const std::string& application)
{
    SUserFolder result;
    result.path = MakeUserFolder("XDG_DATA_HOME", ".local/share", company, application, &result.problem);
    // An existing folder may still refuse new files, which takes both write and search permission.
    // Here path stays set beside problem, so a filled path alone does not mean success.
    if (!result.path.empty() && access(result.path.c_str(), W_OK | X_OK) != 0)
        result.problem = "cannot write in the data folder '" + result.path + "': " + DescribeError(errno);
    return result;
}

std::string GetUserConfigFolder(const std::string& company, const std::string& application)
{
    return MakeUserFolder("XDG_CONFIG_HOME", ".config", company, application);
}

} // namespace Engine::Platform
