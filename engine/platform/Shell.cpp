#include "engine/platform/Shell.h"

#include "engine/platform/Environment.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace Engine::Platform {

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size())
            return false;
        char ch = text[i];
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
        if (ch != prefix[i])
            return false;
    }
    return true;
}

// Reaps the child so it does not linger as a zombie; xdg-open may stay until
// the browser window closes, so this cannot block the caller.
void ReapInBackground(pid_t pid)
{
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    }).detach();
}

} // namespace

bool IsOpenableUrl(const std::string& url)
{
    size_t hostStart;
    if (StartsWithNoCase(url, "https://"))
        hostStart = 8;
    else if (StartsWithNoCase(url, "http://"))
        hostStart = 7;
    else
        return false;
    if (hostStart >= url.size() || url[hostStart] == '/')
        return false; // no host
    // Only the characters a URL may hold (RFC 3986, with '%' escapes): no
    // quotes, backquotes, braces, pipes, spaces or controls reach xdg-open.
    static const char kPunctuation[] = "-._~:/?#[]@!$&'()*+,;=%";
    for (char ch : url) {
        bool alphanumeric = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (!alphanumeric && (ch == '\0' || !std::strchr(kPunctuation, ch)))
            return false;
    }
    return true;
}

bool ShellOpen(const std::string& url)
{
    if (IsEnvironmentSet("ENGINE_NO_SHELL_OPEN") || !IsOpenableUrl(url))
        return false;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // The browser must not read the game's input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int result = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return false;
    ReapInBackground(pid);
    return true;
}

} // namespace Engine::Platform
