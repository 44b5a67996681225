// An X server of a test's own (Xvfb, which picks a free display number and
// tells it), for a test that reads back what the server shows or leaves
// windows on it: the suite's server is shared with other tests' windows.
// Ended, with whatever is still connected to it, at the end of the scope
// (or by End).
#pragma once

#include "testsupport/DefaultSignals.h"

#include <csignal>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace EngineTest {

class CPrivateXServer
{
public:
    explicit CPrivateXServer(const char* screen = "640x480x24")
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            SetQuitSignalsToDefault(); // End's SIGTERM ends it
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // Never reset: a server that lost its last client starts afresh
            // and hangs up on whoever connects meanwhile (a box started
            // just after the one a test killed would find no display).
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", screen, "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The number, once the server listens. A server that fails ends and
        // closes the pipe at once; the bound only ends a hung start, and is
        // far beyond what a start takes on a machine whose cores other work
        // keeps busy (over a minute has been seen).
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (m_pid > 0 && poll(&ready, 1, 600000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty() && c == '\n')
            m_display = ":" + number;
    }
    ~CPrivateXServer() { End(); }
    CPrivateXServer(const CPrivateXServer&) = delete;
    CPrivateXServer& operator=(const CPrivateXServer&) = delete;

    // Ends the server now, as a desktop that logs out ends its own: every
    // client loses its connection. Returns once the server is gone.
    void End()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

    // Empty when the server did not start.
    const std::string& GetDisplay() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace EngineTest
