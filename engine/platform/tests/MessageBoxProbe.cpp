// A program that shows one message box and says how it went, for the box's
// tests that need a whole program started as a player may start the game:
// through the dynamic loader, without /proc, with SIGCHLD ignored, with a
// text longer than an argument may be, or signalled while its box starts.
//
//   messagebox_probe TITLE [--text-bytes N] [--ignore-sigchld] [--hide-proc]
//                    [--note-quit-signals] [--signal-at-start N]
//
// Prints "shown=0|1 way=WAY starts=N why=[...]" and ends with the quit
// signal it noted (0 for none); status 77 when /proc cannot be hidden on
// this machine. WAY is "box-process" for a box shown by the box's own
// process (this program started again), "this-process" for SDL's box
// called in this program's process, "none" when no box was shown; N counts
// the processes the program tried to start (posix_spawn).
#include "engine/platform/MessageBox.h"
#include "engine/platform/QuitSignals.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

using namespace Engine::Platform;

namespace {

std::atomic<int> g_signalAtStart{0};
std::atomic<int> g_starts{0};
// Set as main starts: the box's process, this program started again, shows
// its box before main would run, and never runs it.
std::atomic<bool> g_inMain{false};
std::atomic<bool> g_boxInThisProcess{false};

bool WriteFile(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0)
        close(fd);
    return written;
}

// /proc hidden under an empty folder, in a user and mount namespace of this
// process's own (nothing outside sees it).
bool HideProc(std::string& why)
{
    const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        why = std::string("unshare: ") + std::strerror(errno);
        return false;
    }
    if (!WriteFile("/proc/self/setgroups", "deny") || !WriteFile("/proc/self/uid_map", "0 " + uid + " 1") ||
        !WriteFile("/proc/self/gid_map", "0 " + gid + " 1")) {
        why = std::string("the namespace's ids: ") + std::strerror(errno);
        return false;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("hidden", "/proc", "tmpfs", 0, nullptr) != 0) {
        why = std::string("mount: ") + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

// The C library's, with the signal --signal-at-start asks for raised as it
// returns: it comes while the box's process starts, before the wait.
extern "C" int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                           const posix_spawnattr_t* attributes, char* const argv[], char* const envp[])
{
    using Spawn = int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                          char* const[], char* const[]);
    static const Spawn real = reinterpret_cast<Spawn>(dlsym(RTLD_NEXT, "posix_spawn"));
    ++g_starts;
    const int result = real(pid, path, actions, attributes, argv, envp);
    if (const int signal = g_signalAtStart.exchange(0))
        raise(signal);
    return result;
}

// SDL's, noting whether this program's own process shows the box.
struct SDL_Window;
extern "C" int SDL_ShowSimpleMessageBox(uint32_t flags, const char* title, const char* message, SDL_Window* window);
extern "C" int SDL_ShowSimpleMessageBox(uint32_t flags, const char* title, const char* message, SDL_Window* window)
{
    using Show = int (*)(uint32_t, const char*, const char*, SDL_Window*);
    static const Show real = reinterpret_cast<Show>(dlsym(RTLD_NEXT, "SDL_ShowSimpleMessageBox"));
    if (g_inMain)
        g_boxInThisProcess = true;
    return real(flags, title, message, window);
}

int main(int argc, char** argv)
{
    g_inMain = true;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TITLE [options]\n", argv[0]);
        return 2;
    }
    std::string text = "text";
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--text-bytes" && i + 1 < argc) {
            // Lines of a thousand characters, as many as make the length.
            const size_t bytes = std::strtoul(argv[++i], nullptr, 10);
            text.clear();
            while (text.size() < bytes)
                text += std::string(999, char('a' + text.size() / 1000 % 26)) + '\n';
        } else if (option == "--ignore-sigchld") {
            std::signal(SIGCHLD, SIG_IGN);
        } else if (option == "--hide-proc") {
            std::string why;
            if (!HideProc(why)) {
                std::printf("cannot hide /proc: %s\n", why.c_str());
                return 77;
            }
        } else if (option == "--note-quit-signals") {
            InstallQuitSignals();
        } else if (option == "--signal-at-start" && i + 1 < argc) {
            g_signalAtStart = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "unknown option '%s'\n", argv[i]);
            return 2;
        }
    }
    std::string why;
    const bool shown = ShowMessageBox(argv[1], text, EMessageBoxKind::Information, &why);
    const char* way = g_boxInThisProcess ? "this-process" : shown ? "box-process" : "none";
    std::printf("shown=%d way=%s starts=%d why=[%s]\n", int(shown), way, g_starts.load(), why.c_str());
    std::fflush(stdout);
    // Without /proc the leak check at the end could not read the memory map.
    _exit(GetQuitSignal());
}
