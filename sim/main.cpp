// SPDX-License-Identifier: MIT
// varnex-sim: serves simulated cameras on loopback ports until SIGINT or SIGTERM.
#include "FaultScheduleRunner.h"
#include "SimServer.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sstream>
#include <string>
#include <thread>

namespace
{

// The text goes to stderr; every caller then exits with status 2.
void usage()
{
    std::fprintf(stderr, "usage: varnex-sim [--cameras N] [--base-port P] [--rate FPS] "
                         "[--resolution IDX]\n"
                         "                  [--admin NAME:PASS] [--user NAME:PASS]... "
                         "[--version TEXT] [--motion-period MS]\n"
                         "                  [--motion] [--audio] [--grey] [--no-auth] [--no-text]\n"
                         "                  [--no-status] [--bars] [--mjpeg] [--digest]\n"
                         "                  [--pictures DIR] [--fault-schedule FILE]\n"
                         "--pictures: every camera cycles through DIR's *.jpg files in name order\n"
                         "instead of rendering its own pictures.\n"
                         "--no-text: pictures without the printed clock and camera caption.\n"
                         "--no-status: push streams of pictures only, no status blocks.\n"
                         "--fault-schedule: faults to play from the start, one a line:\n"
                         "  AT_MS CAMERA stall|drop|away|restart DURATION_MS\n"
                         "each printed as it begins and ends; at the end every camera's count of\n"
                         "pictures sent is printed.\n"
                         "--bars: colour bars and a bouncing box instead of the street scene.\n"
                         "--mjpeg: plain MJPEG-over-HTTP cameras serving /video.mjpg (Basic\n"
                         "sign-in; with --digest, Digest MD5).\n");
}

bool parseAccount(const char *text, vxsim::SimUser &account)
{
    // The name must not be empty. Only the first colon splits, so "a:b:c" gives name "a" and
    // password "b:c", and "a:" gives an empty password.
    const char *colon = std::strchr(text, ':');
    if (!colon || colon == text)
        return false;
    account.name.assign(text, colon);
    account.password = colon + 1;
    return true;
}

bool parseNumber(const char *text, long min, long max, long &value)
{
    char *end = nullptr;
    // The whole text must be a number within range: "12x", "" and values past long's range (which
    // strtol clamps) all fail the checks.
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= min && value <= max;
}

bool readFile(const char *path, std::string &text)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream all;
    // The content is read through the buffer, so the stream's state shows whether the open worked:
    // a missing file makes the function return false.
    all << file.rdbuf();
    text = all.str();
    return file.good() || file.eof();
}

// Plays the schedule on its own thread from the moment it is made, until it is played or
// stop() ends it.
class ScheduleThread
{
public:
    // m_thread is declared last, so it starts only after the runner, mutex, condition variable and
    // flag exist; declaring it earlier would let run() use unbuilt members.
    ScheduleThread(vxsim::SimServer &server, vxsim::FaultSchedule schedule)
        : m_runner(server, std::move(schedule)), m_thread([this] { run(); })
    {
    }
    ~ScheduleThread() { stop(); }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            // The flag is set under the lock, so run() cannot miss it between checking the
            // predicate and going to sleep.
            m_stopping = true;
        }
        m_wake.notify_all();
        // joinable() makes a second stop(), such as the destructor's after an explicit call, a
        // no-op.
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run()
    {
        // Due times are offsets from this moment, the thread's start.
        const auto start = std::chrono::steady_clock::now();
        std::unique_lock lock(m_mutex);
        // The lock is held while the runner advances and is released only inside the wait; the
        // loop ends once nextDueMs has nothing more.
        while (const std::optional<int64_t> due = m_runner.nextDueMs()) {
            // wait_until returns the predicate's value: true means stop() was called, false means
            // the due time came.
            if (m_wake.wait_until(lock, start + std::chrono::milliseconds(*due),
                                  [this] { return m_stopping; }))
                return;
            // The actual elapsed time is passed, which may already be past the due time when the
            // wake-up came late.
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            for (const std::string &line : m_runner.advanceTo(elapsed.count()))
                std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        }
    }

    vxsim::FaultScheduleRunner m_runner;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace

int main(int argc, char **argv)
{
    long cameras = 1, basePort = 0;
    vxsim::CameraConfig config;
    const char *schedulePath = nullptr;
    // Cameras show the street scene unless --bars turns it off.
    config.scene = true; // a first run should look like cameras
    // Flags come first and take no value; every other option consumes the next argument.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        long number = 0;
        bool ok = true;
        if (option == "--grey") {
            config.grey = true;
            continue;
        }
        if (option == "--no-auth") {
            config.requireAuth = false;
            continue;
        }
        if (option == "--audio") {
            config.state.serverAudio = 1;
            continue;
        }
        if (option == "--no-status") {
            config.faults.statusEvery = 0;
            continue;
        }
        if (option == "--mjpeg") {
            config.mjpeg.on = true;
            continue;
        }
        if (option == "--digest") {
            config.mjpeg.digest = true;
            continue;
        }
        if (option == "--bars") {
            config.scene = false;
            continue;
        }
        if (option == "--no-text") {
            config.burnedInText = false;
            continue;
        }
        if (option == "--motion") {
            config.state.motionDetection = true;
            continue;
        }
        // This is reached by a value option in last place and by an unknown word with nothing
        // after it; both print the usage.
        if (!value) {
            usage();
            return 2;
        }
        // Skips the value just consumed.
        ++i;
        if (option == "--cameras") {
            ok = parseNumber(value, 1, 64, cameras);
        } else if (option == "--base-port") {
            ok = parseNumber(value, 0, 65535, basePort);
        } else if (option == "--rate") {
            ok = parseNumber(value, 1, 100, number);
            config.frameRate = static_cast<int>(number);
        } else if (option == "--resolution") {
            ok = parseNumber(value, 0, 7, number);
            config.state.resolution = static_cast<int>(number);
        } else if (option == "--motion-period") {
            ok = parseNumber(value, 0, 86400000, number);
            config.motionPeriodMs = static_cast<int>(number);
        } else if (option == "--admin") {
            ok = parseAccount(value, config.admin);
        } else if (option == "--user") {
            // An empty account is appended and filled in place; if parsing fails, the program
            // exits.
            ok = parseAccount(value, config.users.emplace_back());
        } else if (option == "--version") {
            config.version = value;
        } else if (option == "--fault-schedule") {
            schedulePath = value;
        } else if (option == "--pictures") {
            std::string error;
            // A folder that fails to load exits with the loader's own message instead of the
            // generic bad-value text.
            config.pictureFolder = vxsim::PictureFolder::load(value, &error);
            if (!config.pictureFolder) {
                std::fprintf(stderr, "varnex-sim: %s\n", error.c_str());
                return 2;
            }
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "varnex-sim: bad value for %s\n", option.c_str());
            usage();
            return 2;
        }
    }

    std::optional<vxsim::FaultSchedule> schedule;
    if (schedulePath != nullptr) {
        // error starts as the read failure, which is what is printed when the file cannot be read.
        std::string text, error = "cannot read " + std::string(schedulePath);
        if (readFile(schedulePath, text))
            schedule = vxsim::FaultSchedule::parse(text, static_cast<size_t>(cameras), &error);
        if (!schedule) {
            std::fprintf(stderr, "varnex-sim: %s\n", error.c_str());
            return 2;
        }
    }

    // Signals are taken by sigwait() below; every camera thread inherits the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The mask is blocked before any camera or schedule thread exists, so they all inherit it and
    // only sigwait takes these signals.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    vxsim::SimServer server;
    for (long i = 0; i < cameras; ++i) {
        // Every camera shares the parsed settings and differs only in its numbered name.
        config.name = "Camera " + std::to_string(i + 1);
        server.addCamera(config);
    }
    // The range check above (0..65535) makes the cast exact. Listening failures exit with 1, apart
    // from the 2 of bad arguments.
    if (!server.start(static_cast<uint16_t>(basePort))) {
        std::fprintf(stderr, "varnex-sim: cannot listen on the requested ports\n");
        return 1;
    }
    // The URLs carry no password: they are shown to a person.
    for (size_t i = 0; i < server.size(); ++i)
        std::printf("camera %zu: %s/\n", i + 1, server.camera(i).baseUrl().c_str());
    std::fflush(stdout);

    std::optional<ScheduleThread> faults;
    // The schedule starts only after every camera listens, so its first faults meet running
    // cameras; without a schedule, no thread is made.
    if (schedule)
        faults.emplace(server, std::move(*schedule));
    int received = 0;
    sigwait(&signals, &received);
    // Faults stop before the cameras, and the counts are read after server.stop(), so the printed
    // totals are final.
    if (faults)
        faults->stop();
    server.stop();
    // The counts are printed only when a schedule was played, as the usage text says.
    if (faults) {
        for (size_t i = 0; i < server.size(); ++i)
            std::printf("pictures sent by camera %zu: %llu\n", i + 1,
                        static_cast<unsigned long long>(server.camera(i).picturesSent()));
    }
    return 0;
}
