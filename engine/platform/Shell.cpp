/*
 * Decides whether a link may be opened and hands it to xdg-open. ShellOpen first tries the text as
 * a web address; if IsOpenableUrl refuses it, ResolveLocalPageUrl decodes it as a local page,
 * resolves links and rebuilds the URL from the real path. An empty string is the sign of refusal
 * along that path, and ShellOpen turns it into false with a reason. Once the child is started, a
 * detached thread waits for it, so the caller goes on at once.
 */
#include "engine/platform/Shell.h"

#include "engine/platform/Ascii.h"
#include "engine/platform/Environment.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <utility>

extern char** environ;

namespace Engine::Platform {

namespace {

// Only the text is lowered, so the prefix must be given in lower case. A text shorter than the
// prefix does not match.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size())
            return false;
        if (ToLowerAscii(text[i]) != prefix[i])
            return false;
    }
    return true;
}

// Reaps the child so it does not linger as a zombie; xdg-open may stay until
// the browser window closes, so this cannot block the caller.
void ReapInBackground(pid_t pid)
{
    // Detached because destroying a std::thread that is still joinable ends the program. The wait
    // is repeated when a signal interrupts it, or the child would stay unreaped.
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
        // strchr also finds the terminating NUL of its string, so a NUL inside the URL has to be
        // ruled out first.
        if (!alphanumeric && (ch == '\0' || !std::strchr(kPunctuation, ch)))
            return false;
    }
    return true;
}

namespace {

int HexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Decodes %XX escapes; false for a broken escape or an encoded NUL.
bool PercentDecode(const std::string& text, std::string& decoded)
{
    decoded.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both digits must lie within the text, or the escape counts as broken. "%2e" gives 2 and
        // 14, so 2 * 16 + 14 = 46, a dot.
        const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0))
            return false;
        decoded += char(high * 16 + low);
        i += 2;
    }
    return true;
}

// Empty when the path cannot be resolved, for example because it does not exist.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    // The length is compared first, since the unsigned subtraction would wrap for a text shorter
    // than the suffix.
    return text.size() >= length && StartsWithNoCase(text.substr(text.size() - length), suffix);
}

} // namespace

std::string ResolveLocalPageUrl(const std::string& url, const std::string& folder)
{
    std::string path;
    if (folder.empty() || !StartsWithNoCase(url, "file:///") || !PercentDecode(url.substr(7), path))
        return std::string();
    const std::string real = RealPath(path), root = RealPath(folder);
    struct stat info;
    // Both sides are real paths, so ".." and links are gone before the comparison. The added slash
    // keeps a sibling out: with root "/game", "/game-old/a.html" does not match "/game/".
    if (real.empty() || root.empty() || real.compare(0, root.size() + 1, root + "/") != 0 ||
        stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !(EndsWithNoCase(real, ".html") || EndsWithNoCase(real, ".htm")))
        return std::string();
    // Only unreserved characters and '/' stay as they are: the browser gets
    // one well-formed URL whatever the folder is called.
    std::string encoded = "file://";
    // Unsigned, so that bytes from 128 up give table indexes of 0 to 15. A space, 32, becomes
    // "%20".
    for (unsigned char ch : real) {
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
            std::strchr("-._~/", ch) != nullptr;
        if (plain) {
            encoded += char(ch);
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            encoded += '%';
            encoded += kHex[ch >> 4];
            encoded += kHex[ch & 15];
        }
    }
    return encoded;
}

bool ShellOpen(const std::string& webOrLocalUrl, const std::string& localFolder, std::string* why)
{
    auto refuse = [why](std::string reason) {
        if (why)
            *why = std::move(reason);
        return false;
    };
    if (IsEnvironmentSet(Switch::kNoShellOpen))
        return refuse("opening pages is switched off (ENGINE_NO_SHELL_OPEN)");
    const std::string url =
        IsOpenableUrl(webOrLocalUrl) ? webOrLocalUrl : ResolveLocalPageUrl(webOrLocalUrl, localFolder);
    if (url.empty())
        return refuse("not a web address nor a page inside the game's folder");
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return refuse(std::strerror(errno));
    // The browser must not read the game's input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string program = "xdg-open";
    // posix_spawnp takes pointers to writable characters, so argv points into these local strings,
    // which outlive the call.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int result = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so the message is made from the result.
    if (result != 0)
        return refuse(std::string("xdg-open cannot be started (") + std::strerror(result) + ")");
    ReapInBackground(pid);
    return true;
}

} // namespace Engine::Platform
