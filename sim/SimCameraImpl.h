// SPDX-License-Identifier: MIT
#pragma once

#include "PictureCache.h"
#include "SimCamera.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace vxsim
{

// What stands behind SimCamera: the camera's settings and counters under one lock, which the
// public interface and the connection threads (RequestDispatcher, PushStream) reach, and the
// life cycle: the listening socket, its acceptor thread and a thread per connection.
class SimCamera::Impl
{
public:
    explicit Impl(CameraConfig config) { m_shared.config = std::move(config); }
    ~Impl() { stop(); }
    Impl(const Impl &) = delete;
    Impl &operator=(const Impl &) = delete;

    bool start(uint16_t port);
    void stop();

    // Everything below is reached by the public interface and the connection threads.
    template <typename F> void mutate(F &&change)
    {
        std::lock_guard lock(m_mutex);
        change(m_shared.config);
        m_changed.notify_all();
    }
    template <typename F> auto read(F &&reader) const
    {
        std::lock_guard lock(m_mutex);
        return reader(m_shared.config);
    }
    void bumpSettings(CameraState &state) { state.counterA = (state.counterA + 1) % 1000000; }
    static void countMotion(CameraConfig &config)
    {
        CameraState &state = config.state;
        if (state.motionDetection) {
            state.motionCounter = (state.motionCounter + 1) % 1000000;
            config.lastMotion = std::chrono::steady_clock::now();
        }
    }
    // The state as a status block reports it, with the periodic motion counted when due.
    CameraState snapshot();

    bool waitFor(int timeoutMs, const std::function<bool()> &condition) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), condition);
    }

    // A request as the camera answered it, counted by its path.
    void record(RequestRecord entry);
    void countPicture();
    void countAudioBlock();

    PictureCache &pictures() { return m_pictureCache; }
    // When the camera started; the stream's picture sequence counts from it.
    std::chrono::steady_clock::time_point startTime() const { return m_startTime; }

    // The camera's settings and what it reports, guarded together so a status block is always
    // a consistent snapshot.
    struct Shared {
        CameraConfig config;
        std::chrono::steady_clock::time_point lastPeriodicMotion = std::chrono::steady_clock::now();
    };

    mutable std::mutex m_mutex; // all below up to m_connections
    mutable std::condition_variable m_changed;
    Shared m_shared;
    std::map<std::string, int, std::less<>> m_requestCounts;
    int m_totalRequests = 0;
    std::deque<RequestRecord> m_records;
    uint64_t m_pictures = 0;
    uint64_t m_audioBlocks = 0;
    int m_connections = 0;
    std::atomic<uint16_t> m_port{0};
    std::atomic<bool> m_running{false};

private:
    struct Connection {
        std::thread thread;
        int fd = -1;
        bool done = false;
    };

    void acceptLoop();
    void serve(Connection *connection);
    void closeConnection(Connection *connection);
    void reapFinished();

    std::mutex m_lifeMutex; // start/stop
    std::mutex m_connMutex; // m_connectionList and each connection's fd
    std::list<Connection> m_connectionList;
    std::thread m_acceptor;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    std::chrono::steady_clock::time_point m_startTime;

    PictureCache m_pictureCache;
};

} // namespace vxsim
