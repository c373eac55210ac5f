// SPDX-License-Identifier: MIT
#include "RawClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The child started by SimProgram inherits the test's environment through this process-wide table.
extern char **environ;

using namespace vxsim::test;

namespace
{

// varnex-sim as a child process with its standard output on a pipe.
class SimProgram
{
public:
    // Builds a null-ended argv whose pointers refer into `program` and `args`, which stay alive
    // until posix_spawn returns. When the pipe cannot be made, the constructor returns early: no
    // child is started and both members stay -1.
    explicit SimProgram(std::vector<std::string> args)
    {
        std::string program = VARNEX_SIM_EXE;
        std::vector<char *> argv{program.data()};
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, the pipe's write end replaces standard output and the read end is closed,
        // so the child does not keep a reader of its own pipe.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_out = fds[0];
    }
    ~SimProgram()
    {
        // finish() sets m_pid to -1 after reaping, so only a child that has not been reaped is
        // killed and waited for here.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_out);
    }

    // The next line of its output, without the line feed; empty after 10 s or at the end.
    std::string line()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        size_t end;
        // Reads in chunks until the buffer holds a whole line or the deadline passes. poll waits
        // at most 100 ms per round, so the deadline is looked at least that often.
        while ((end = m_buffer.find('\n')) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd fd{m_out, POLLIN, 0};
            char chunk[256];
            ssize_t got = 0;
            // If poll reports data but read returns 0 or fails, any partial line is dropped and an
            // empty string is returned. A poll timeout leaves got at 0, so nothing is appended.
            if (::poll(&fd, 1, 100) > 0 && (got = ::read(m_out, chunk, sizeof chunk)) <= 0)
                return {};
            m_buffer.append(chunk, static_cast<size_t>(got));
        }
        if (end == std::string::npos)
            return {};
        std::string result = m_buffer.substr(0, end);
        // Removes the line with its line feed and keeps any further buffered lines for the next
        // call.
        m_buffer.erase(0, end + 1);
        return result;
    }

    // Exit status after `signal` (0: none sent), or -1 when it did not end within 10 s.
    int finish(int signal)
    {
        if (signal != 0)
            ::kill(m_pid, signal);
        // Waits without blocking every 10 ms, 1000 times, which gives the 10 s bound.
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                // A death by signal is reported as 128 plus the signal number, so SIGKILL gives
                // 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(10000);
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

// Reads the number after the last colon and returns 0 when there is none. std::stoi stops at the
// first non-digit and throws when no digit follows the colon.
uint16_t portOf(const std::string &line)
{
    const size_t colon = line.rfind(':');
    return colon == std::string::npos ? 0
                                      : static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));
}

} // namespace

TEST(SimProgram, serves_cameras_until_terminated)
{
    SimProgram program({"--cameras", "2", "--admin", "boss:hidden", "--rate", "5"});
    const std::string first = program.line();
    const std::string second = program.line();
    // The first two output lines announce the cameras in order, each with an address on 127.0.0.1.
    ASSERT_EQ(first.rfind("camera 1: http://127.0.0.1:", 0), 0u) << first;
    ASSERT_EQ(second.rfind("camera 2: http://127.0.0.1:", 0), 0u) << second;
    // The administrator password given on the command line must not be echoed in the announcement.
    EXPECT_EQ(first.find("hidden"), std::string::npos);
    // The line's last character is cut before the port after the final colon is read. The account
    // from --admin works on both cameras.
    EXPECT_EQ(
        fetch(portOf(first.substr(0, first.size() - 1)), "/GetMyself.cgi", "boss", "hidden").body,
        "Administrator");
    EXPECT_EQ(fetch(portOf(second.substr(0, second.size() - 1)), "/GetMyself.cgi", "boss", "hidden")
                  .status,
              200);
    // SIGTERM must end in an ordinary exit with status 0, not a signal death, which finish would
    // report as 128 + 15 = 143.
    EXPECT_EQ(program.finish(SIGTERM), 0);
}

TEST(SimProgram, refuses_a_resolution_outside_the_table)
{
    SimProgram program({"--resolution", "8"});
    // finish(0) sends no signal and only waits for the program to end by itself with status 2.
    EXPECT_EQ(program.finish(0), 2);
}

TEST(SimProgram, refuses_a_picture_folder_without_pictures)
{
    SimProgram program({"--pictures", "/nonexistent-varnex-pictures"});
    EXPECT_EQ(program.finish(0), 2);
}

TEST(SimProgram, plays_a_fault_schedule_and_reports_the_pictures_sent)
{
    const std::string path = ::testing::TempDir() + "/varnex-sim-faults.txt";
    {
        std::ofstream file(path);
        // The line starting with # is skipped. The row "0 1 away 300" takes camera 1 away at 0 ms
        // for 300 ms, which the two fault lines below report as begin at 0 and end at 300.
        file << "# camera 1 leaves for 300 ms\n0 1 away 300\n";
    }
    SimProgram program({"--rate", "20", "--fault-schedule", path});
    const std::string camera = program.line();
    ASSERT_EQ(camera.rfind("camera 1: ", 0), 0u) << camera;
    EXPECT_EQ(program.line(), "fault 0 camera 1 away begin");
    EXPECT_EQ(program.line(), "fault 300 camera 1 away end");
    const uint16_t port = portOf(camera.substr(0, camera.size() - 1));
    // After the fault has ended, the camera must stream a JPEG part again within 5 s.
    RawClient stream(port);
    ASSERT_TRUE(stream.get("/GetData.cgi?Status=1", "admin", "admin"));
    ASSERT_NE(stream.readUntil("image/jpeg", 5000).find("image/jpeg"), std::string::npos);
    EXPECT_EQ(program.finish(SIGTERM), 0);
    // This line is read after the program has ended. The read end stays open until destruction, so
    // output written while stopping is still waiting in the pipe.
    const std::string sent = program.line();
    EXPECT_EQ(sent.rfind("pictures sent by camera 1: ", 0), 0u) << sent;
    // The count is the last space-separated word of the line and must be at least one.
    EXPECT_GE(std::stoi(sent.substr(sent.rfind(' ') + 1)), 1);
    std::remove(path.c_str());
}

TEST(SimProgram, refuses_a_fault_schedule_it_cannot_read)
{
    SimProgram missing({"--fault-schedule", "/nonexistent-varnex-faults.txt"});
    EXPECT_EQ(missing.finish(0), 2);
}
