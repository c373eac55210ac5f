// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// A program the tests run, started with posix_spawn: ThreadSanitizer does not allow fork() in a
// process with threads, which QProcess uses. Its standard output is read through a pipe.
class SpawnedProcess
{
public:
    SpawnedProcess() = default;
    ~SpawnedProcess() { kill(); }
    SpawnedProcess(const SpawnedProcess &) = delete;
    SpawnedProcess &operator=(const SpawnedProcess &) = delete;

    bool start(const QString &program, const QStringList &args)
    {
        kill();
        std::vector<std::string> strings{program.toStdString()};
        for (const QString &a : args)
            strings.push_back(a.toStdString());
        std::vector<char *> argv;
        for (std::string &s : strings)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const bool ok = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_out = fds[0];
        m_status = -1;
        if (!ok)
            m_pid = -1;
        return ok;
    }
    // Output up to the next line feed (without it); empty when none comes within `timeoutMs`.
    std::string line(int timeoutMs)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        size_t end;
        while ((end = m_buffer.find('\n')) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            if (readSome(100) < 0)
                break;
        }
        if (end == std::string::npos)
            return {};
        std::string out = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return out;
    }
    // Waits for the end, collecting the output. False when it did not end in time.
    bool finish(int timeoutMs)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            readSome(100);
            int status = 0;
            if (m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                while (readSome(0) > 0) {
                }
                m_status = status;
                m_pid = -1;
                return true;
            }
        }
        return false;
    }
    std::string output() const { return m_buffer; }
    bool exitedWith(int code) const { return WIFEXITED(m_status) && WEXITSTATUS(m_status) == code; }
    bool killedBySignal() const { return m_status != -1 && WIFSIGNALED(m_status); }
    pid_t pid() const { return m_pid; }
    void kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_out >= 0) {
            ::close(m_out);
            m_out = -1;
        }
        m_buffer.clear();
    }

private:
    // Reads what comes within `waitMs`: 1 when something came, 0 when nothing, -1 at the end of
    // the output.
    int readSome(int waitMs)
    {
        if (m_out < 0)
            return -1;
        pollfd fd{m_out, POLLIN, 0};
        if (::poll(&fd, 1, waitMs) <= 0)
            return 0;
        char chunk[4096];
        const ssize_t got = ::read(m_out, chunk, sizeof chunk);
        if (got <= 0)
            return -1;
        m_buffer.append(chunk, static_cast<size_t>(got));
        return 1;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_status = -1;
    std::string m_buffer;
};

// Runs a program to its end (at most `timeoutMs`); its output, or nothing when it failed.
inline QString runForOutput(const QString &program, const QStringList &args, int timeoutMs = 30000)
{
    SpawnedProcess process;
    if (!process.start(program, args) || !process.finish(timeoutMs) || !process.exitedWith(0))
        return {};
    return QString::fromStdString(process.output());
}
