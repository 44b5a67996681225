#include "engine/platform/MessageBox.h"

#include "engine/platform/Environment.h"
#include "engine/platform/QuitSignals.h"

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Engine::Platform {

namespace {

// A box is shown by a process of its own: this program started again with
// these arguments, which this library's initialisation turns into the box
// and nothing else (ShowBoxIfAsked, at the end). SDL's box holds the thread
// that shows it until it is closed, deaf to signals, and shows its X box
// from a process SDL forks, which would outlive the program; a process of
// our own is ended, with whatever it started, when the wait must end.
constexpr char kBoxArgument[] = "--engine-message-box";
constexpr int kAnswerFd = 3; // the box's process writes its answer here
constexpr int kPollMs = 20;

const char* GetKindName(EMessageBoxKind kind)
{
    switch (kind) {
    case EMessageBoxKind::Warning:
        return "warning";
    case EMessageBoxKind::Information:
        return "information";
    case EMessageBoxKind::Error:
        break;
    }
    return "error";
}

Uint32 GetBoxFlags(const char* kind)
{
    if (std::strcmp(kind, "warning") == 0)
        return SDL_MESSAGEBOX_WARNING;
    if (std::strcmp(kind, "information") == 0)
        return SDL_MESSAGEBOX_INFORMATION;
    return SDL_MESSAGEBOX_ERROR;
}

// --- the box's own process ------------------------------------------------------------

// The display the box goes on, opened as SDL's box opens one: X, else
// Wayland. Where its own X box cannot show, SDL hands the box to a dialog
// helper (zenity) and takes the helper's ending as the box shown, even when
// the helper could not open the display either: so a box is asked for only
// on a display that opened.
bool OpenDisplay(std::string& why)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the waiting process ends this one
    const struct
    {
        const char* driver;
        const char* variable;
    } systems[] = {{"x11", "DISPLAY"}, {"wayland", "WAYLAND_DISPLAY"}};
    for (const auto& system : systems) {
        const std::string display = GetEnvironment(system.variable);
        if (display.empty())
            continue;
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, system.driver, SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
        why += std::string(why.empty() ? "" : "; ") + system.variable + "=" + display + ": " + SDL_GetError();
    }
    why = "the display cannot be opened (" + why + ")";
    return false;
}

// "1" for a box shown and closed, else "0" and why none could be shown.
void Answer(bool shown, const std::string& why)
{
    const std::string answer = (shown ? "1" : "0") + why;
    for (size_t done = 0; done < answer.size();) {
        const ssize_t n = write(kAnswerFd, answer.data() + done, answer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
}

[[noreturn]] void RunBox(const char* kind, const char* title, const char* text)
{
    // A helper SDL starts must not keep the answer open after this process.
    fcntl(kAnswerFd, F_SETFD, FD_CLOEXEC);
    std::string why;
    if (!OpenDisplay(why))
        Answer(false, why);
    else if (SDL_ShowSimpleMessageBox(GetBoxFlags(kind), title, text, nullptr) != 0)
        Answer(false, SDL_GetError());
    else
        Answer(true, std::string());
    _exit(0); // nothing of the program runs in this process
}

// The C library hands its arguments to a library's initialisation, which
// runs before the program's own.
void ShowBoxIfAsked(int argc, char** argv, char** /*environment*/)
{
    if (argc == 5 && std::strcmp(argv[1], kBoxArgument) == 0)
        RunBox(argv[2], argv[3], argv[4]);
}

__attribute__((section(".init_array"), used)) void (*g_showBoxIfAsked)(int, char**, char**) = &ShowBoxIfAsked;

// --- the waiting process ----------------------------------------------------------------

// The box's process: its own process group (what it starts goes with it),
// the quit signals at their defaults, no input, the answer on kAnswerFd.
pid_t StartBox(const char* title, const char* text, EMessageBoxKind kind, int answer, std::string& why)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0 || posix_spawnattr_init(&attributes) != 0) {
        why = std::strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, answer, kAnswerFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, kAnswerFd + 1);
    sigset_t none, quit;
    sigemptyset(&none);
    sigemptyset(&quit);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&quit, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &quit);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string program = "/proc/self/exe", argument = kBoxArgument, kindName = GetKindName(kind);
    std::string boxTitle = title, boxText = text;
    char* argv[] = {program.data(), argument.data(), kindName.data(), boxTitle.data(), boxText.data(), nullptr};
    pid_t pid = -1;
    const int result = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        why = std::string("the box's process cannot start (") + std::strerror(result) + ")";
        return -1;
    }
    return pid;
}

// Appends what can be read now; false at the end of the answer.
bool ReadAnswer(int fd, std::string& answer)
{
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n > 0)
        answer.append(buffer, size_t(n));
    return n > 0 || (n < 0 && errno == EINTR);
}

// Waits for the box's process, or for a quit signal, which ends the box
// with everything it started, and then does what it does to the program.
bool WaitForBox(pid_t pid, int fd, std::string& why)
{
    const CQuitSignalWatch watch;
    std::string answer;
    bool open = true, ended = false;
    int status = 0;
    while (!ended && watch.GetSignal() == 0) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(open ? &ready : nullptr, open ? 1 : 0, kPollMs) > 0)
            open = ReadAnswer(fd, answer);
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
        kill(-pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        why = std::string("ended by ") + GetSignalName(watch.GetSignal());
        return false;
    }
    for (pollfd ready{fd, POLLIN, 0}; open && poll(&ready, 1, 0) > 0;)
        open = ReadAnswer(fd, answer);
    if (answer.empty()) {
        why = WIFSIGNALED(status)
            ? "the box's process was ended by " + std::string(GetSignalName(WTERMSIG(status)))
            : "the box's process ended without an answer (" + std::to_string(WEXITSTATUS(status)) + ")";
        return false;
    }
    why = answer.substr(1);
    return answer[0] == '1';
}

bool ShowInOwnProcess(const std::string& title, const std::string& text, EMessageBoxKind kind, std::string& why)
{
    int answer[2];
    if (pipe2(answer, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        return false;
    }
    const pid_t pid = StartBox(title.c_str(), text.c_str(), kind, answer[1], why);
    close(answer[1]);
    const bool shown = pid > 0 && WaitForBox(pid, answer[0], why);
    close(answer[0]);
    return shown;
}

} // namespace

bool ShowMessageBox(const std::string& title, const std::string& text, EMessageBoxKind kind, std::string* why)
{
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    std::string reason;
    if (!IsDisplayAvailable())
        reason = "no display";
    else if (IsEnvironmentSet(Switch::kNoMessageBox))
        reason = "message boxes are switched off (ENGINE_NO_MESSAGEBOX)";
    else if (const int signal = GetQuitSignal())
        reason = std::string("the program is ending (") + GetSignalName(signal) + ")";
    else if (ShowInOwnProcess(title, text, kind, reason))
        return true;
    if (why)
        *why = reason;
    return false;
}

} // namespace Engine::Platform
