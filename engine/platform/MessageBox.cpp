#include "engine/platform/MessageBox.h"

#include "engine/platform/Environment.h"
#include "engine/platform/QuitSignals.h"

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Engine::Platform {

namespace {

// A box is shown by a process of its own: this program started again with
// this argument and Switch::kMessageBoxProcess in its environment, which
// this library's initialisation turns into the box and nothing else
// (ShowBoxIfAsked, at the end); the argument alone starts the program as
// usual. SDL's box holds the thread that shows it until it is closed, deaf
// to signals, and shows its X box from a process SDL forks, which would
// outlive the program; a process of our own is ended, with whatever it
// started, when the wait must end. Where this program cannot be started
// again, the box is SDL's in this process (ShowInThisProcess).
constexpr char kBoxArgument[] = "--engine-message-box";
constexpr int kAnswerFd = 3; // the box's process writes its answer here
constexpr int kRequestFd = 4; // and reads the box it shows here
constexpr int kFirstFreeFd = 10; // above both, so that neither is moved onto the other
constexpr char kRequestHeader[] = "engine-message-box 1\n";
constexpr char kStarted = '+'; // the box's process says it is one before anything else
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

bool WriteAll(int fd, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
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
    WriteAll(kAnswerFd, (shown ? "1" : "0") + why);
}

// The request the waiting process wrote: the header, then the kind, the
// title and the text, each ended by a zero byte. Empty when it is none.
std::vector<std::string> ReadRequest()
{
    struct stat info = {};
    if (fstat(kRequestFd, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = read(kRequestFd, buffer, sizeof(buffer))) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        bytes.append(buffer, size_t(n));
    }
    const size_t header = sizeof(kRequestHeader) - 1;
    if (bytes.compare(0, header, kRequestHeader) != 0)
        return {};
    std::vector<std::string> fields;
    for (size_t at = header, end; at < bytes.size() && (end = bytes.find('\0', at)) != std::string::npos; at = end + 1)
        fields.push_back(bytes.substr(at, end - at));
    return fields.size() == 3 ? fields : std::vector<std::string>();
}

[[noreturn]] void RunBox(const std::vector<std::string>& request)
{
    // A helper SDL starts must not keep the answer open after this process.
    fcntl(kAnswerFd, F_SETFD, FD_CLOEXEC);
    WriteAll(kAnswerFd, std::string(1, kStarted));
    std::string why;
    if (!OpenDisplay(why))
        Answer(false, why);
    else if (SDL_ShowSimpleMessageBox(GetBoxFlags(request[0].c_str()), request[1].c_str(), request[2].c_str(),
                                      nullptr) != 0)
        Answer(false, SDL_GetError());
    else
        Answer(true, std::string());
    _exit(0); // nothing of the program runs in this process
}

// The C library hands its arguments to a library's initialisation, which
// runs before the program's own.
void ShowBoxIfAsked(int argc, char** argv, char** /*environment*/)
{
    if (argc != 2 || std::strcmp(argv[1], kBoxArgument) != 0 || !IsEnvironmentSet(Switch::kMessageBoxProcess))
        return;
    unsetenv(Switch::kMessageBoxProcess); // not for what the box starts
    const std::vector<std::string> request = ReadRequest();
    close(kRequestFd);
    if (request.empty())
        _exit(1); // started as a box without one: nothing else of the program runs either
    RunBox(request);
}

__attribute__((section(".init_array"), used)) void (*g_showBoxIfAsked)(int, char**, char**) = &ShowBoxIfAsked;

// --- the waiting process ----------------------------------------------------------------

constexpr char kThisProgram[] = "/proc/self/exe";

// Whether kThisProgram starts this program again: there is no /proc in a
// sandbox or a container without it, and it is the dynamic loader for a
// program started through the loader ("ld-linux-x86-64.so.2 ./game").
bool CanStartThisProgram(std::string& why)
{
    struct stat self = {}, loader = {};
    if (stat(kThisProgram, &self) != 0) {
        why = std::string(kThisProgram) + ": " + std::strerror(errno);
        return false;
    }
    const std::string loaderPath = GetDynamicLoaderPath();
    if (!loaderPath.empty() && stat(loaderPath.c_str(), &loader) == 0 && loader.st_dev == self.st_dev &&
        loader.st_ino == self.st_ino) {
        why = "started through the dynamic loader";
        return false;
    }
    return true;
}

std::string CannotHandOn(int error)
{
    return std::string("the box cannot be handed on (") + std::strerror(error) + ")";
}

// Why no box is shown once a quit signal came.
std::string EndingBy(int signal)
{
    return std::string("the program is ending (") + GetSignalName(signal) + ")";
}

// The box to show, in a file of its own (no length limit, unlike an
// argument), read from its start by the box's process; -1 on failure.
int WriteRequest(const std::string& title, const std::string& text, EMessageBoxKind kind, std::string& why)
{
    const int fd = memfd_create("engine-message-box", MFD_CLOEXEC);
    if (fd < 0) {
        why = CannotHandOn(errno);
        return -1;
    }
    std::string request = kRequestHeader;
    for (const std::string& field : {std::string(GetKindName(kind)), title, text})
        request.append(field).push_back('\0');
    if (!WriteAll(fd, request) || lseek(fd, 0, SEEK_SET) != 0) {
        why = CannotHandOn(errno);
        close(fd);
        return -1;
    }
    return fd;
}

// The box's process: its own process group (what it starts goes with it),
// the quit signals at their defaults, no input, the answer on kAnswerFd and
// the request on kRequestFd.
pid_t StartBox(int request, int answer, std::string& why)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0 || posix_spawnattr_init(&attributes) != 0) {
        why = std::strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, answer, kAnswerFd);
    posix_spawn_file_actions_adddup2(&actions, request, kRequestFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, kRequestFd + 1);
    sigset_t none, quit;
    sigemptyset(&none);
    sigemptyset(&quit);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&quit, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &quit);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    std::string marker = std::string(Switch::kMessageBoxProcess) + "=1";
    environment.push_back(marker.data());
    environment.push_back(nullptr);
    std::string program = kThisProgram, argument = kBoxArgument;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    const int result = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environment.data());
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

enum class EOutcome
{
    Shown,
    NotShown, // `why` says why
    NotStarted, // no box's process ran: the box may be shown in this process
};

// True once the box's process has ended. A program started with SIGCHLD
// ignored has its children taken away as they end: waitpid then finds none
// (ECHILD), and the status is not known.
bool HasEnded(pid_t pid, int& status)
{
    const pid_t result = waitpid(pid, &status, WNOHANG);
    if (result < 0 && errno == ECHILD)
        status = -1;
    return result == pid || (result < 0 && errno == ECHILD);
}

// Waits for the box's process, or for a quit signal the watch notes, which
// ends the box with everything it started.
EOutcome WaitForBox(const CQuitSignalWatch& watch, pid_t pid, int fd, std::string& why)
{
    std::string answer;
    bool open = true, ended = false;
    int status = 0;
    while (!ended && watch.GetSignal() == 0) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(open ? &ready : nullptr, open ? 1 : 0, kPollMs) > 0)
            open = ReadAnswer(fd, answer);
        ended = HasEnded(pid, status);
    }
    if (!ended) {
        kill(-pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        why = std::string("ended by ") + GetSignalName(watch.GetSignal());
        return EOutcome::NotShown;
    }
    for (pollfd ready{fd, POLLIN, 0}; open && poll(&ready, 1, 0) > 0;)
        open = ReadAnswer(fd, answer);
    if (answer.empty() || answer[0] != kStarted) {
        why = "the program started again is no box";
        return EOutcome::NotStarted;
    }
    answer.erase(0, 1);
    if (answer.empty()) {
        why = status == -1 ? std::string("the box's process ended without an answer")
            : WIFSIGNALED(status)
            ? "the box's process was ended by " + std::string(GetSignalName(WTERMSIG(status)))
            : "the box's process ended without an answer (" + std::to_string(WEXITSTATUS(status)) + ")";
        return EOutcome::NotShown;
    }
    why = answer.substr(1);
    return answer[0] == '1' ? EOutcome::Shown : EOutcome::NotShown;
}

// A descriptor moved above the ones the box's process is given.
int MoveUp(int fd)
{
    if (fd < 0)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeFd);
    close(fd);
    return moved;
}

EOutcome ShowInOwnProcess(const std::string& title, const std::string& text, EMessageBoxKind kind, std::string& why)
{
    if (!CanStartThisProgram(why))
        return EOutcome::NotStarted;
    // Watched from before the start on: a quit signal that comes while the
    // box's process starts ends the wait as one that comes later does.
    const CQuitSignalWatch watch;
    if (const int signal = GetQuitSignal() ? GetQuitSignal() : watch.GetSignal()) {
        why = EndingBy(signal);
        return EOutcome::NotShown;
    }
    const int request = MoveUp(WriteRequest(title, text, kind, why));
    if (request < 0)
        return EOutcome::NotStarted;
    int answer[2];
    if (pipe2(answer, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        close(request);
        return EOutcome::NotStarted;
    }
    answer[0] = MoveUp(answer[0]);
    answer[1] = MoveUp(answer[1]);
    const pid_t pid = answer[0] < 0 || answer[1] < 0 ? -1 : StartBox(request, answer[1], why);
    close(request);
    close(answer[1]);
    const EOutcome outcome = pid > 0 ? WaitForBox(watch, pid, answer[0], why) : EOutcome::NotStarted;
    close(answer[0]);
    return outcome;
}

// SDL's box in this process, as where no box's process can run. A quit
// signal does not end it: SDL holds this thread until the box is closed.
// SDL waits for the process it shows its X box from: a program started
// with SIGCHLD ignored would find that process gone, so SIGCHLD is at its
// default for as long.
bool ShowInThisProcess(const std::string& title, const std::string& text, EMessageBoxKind kind, std::string& why)
{
    struct sigaction previous = {};
    sigaction(SIGCHLD, nullptr, &previous);
    const bool ignored = IsIgnored(previous);
    if (ignored)
        SetSignalToDefault(SIGCHLD);
    const bool shown =
        SDL_ShowSimpleMessageBox(GetBoxFlags(GetKindName(kind)), title.c_str(), text.c_str(), nullptr) == 0;
    if (!shown)
        why += std::string(why.empty() ? "" : "; in this process: ") + SDL_GetError();
    if (ignored)
        sigaction(SIGCHLD, &previous, nullptr);
    return shown;
}

} // namespace

std::string GetDynamicLoaderPath()
{
    std::string path;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            for (int i = 0; i < info->dlpi_phnum; ++i)
                if (info->dlpi_phdr[i].p_type == PT_INTERP)
                    *static_cast<std::string*>(data) =
                        reinterpret_cast<const char*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            return 1; // the first object is the program
        },
        &path);
    return path;
}

bool ShowMessageBox(const std::string& title, const std::string& text, EMessageBoxKind kind, std::string* why)
{
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    std::string reason;
    bool shown = false;
    if (!IsDisplayAvailable())
        reason = "no display";
    else if (IsEnvironmentSet(Switch::kNoMessageBox))
        reason = "message boxes are switched off (ENGINE_NO_MESSAGEBOX)";
    else if (const int signal = GetQuitSignal())
        reason = EndingBy(signal);
    else if (const EOutcome outcome = ShowInOwnProcess(title, text, kind, reason); outcome != EOutcome::NotStarted)
        shown = outcome == EOutcome::Shown;
    else if (const int ending = GetQuitSignal())
        reason = EndingBy(ending);
    else
        shown = ShowInThisProcess(title, text, kind, reason);
    if (!shown && why)
        *why = reason;
    return shown;
}

} // namespace Engine::Platform
