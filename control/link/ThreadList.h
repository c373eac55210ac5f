// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavlin
{

// The worker threads of one control (stream worker, command threads).
//
// Threads are never killed. A thread that has not ended when its wait runs out is detached
// and forgotten ("abandoned"); its body must therefore own (share) everything it touches, so
// that it can finish safely after the control is gone. Thread-safe; the list lock is never
// held while waiting, so a thread may Start another while the list is being stopped.
class ThreadList
{
public:
    using ThreadId = uint64_t;
    static constexpr std::chrono::milliseconds kWait{3000};
    // Creates the thread that runs a body; may throw as std::thread's constructor does.
    using Spawner = std::function<std::thread(std::function<void()>)>;

    ThreadList() = default;
    // Tests pass a spawner that fails like a system out of threads.
    explicit ThreadList(Spawner spawner) : m_spawner(std::move(spawner)) {}
    ThreadList(const ThreadList &) = delete;
    ThreadList &operator=(const ThreadList &) = delete;
    ~ThreadList(); // StopAll(kWait)

    // Starts `body` on a new thread. Returns its id, or 0 when the list is closed or the system
    // cannot create another thread (nothing is started then).
    ThreadId Start(std::function<void()> body);

    // Waits for the thread to end, at most `wait`. True when it ended (or is not listed).
    bool WaitFor(ThreadId id, std::chrono::milliseconds wait) const;

    // Waits at most `wait` for the thread, then joins it or abandons it, and drops its record.
    // True when it ended in time.
    bool Reap(ThreadId id, std::chrono::milliseconds wait = kWait);

    // Reaps every listed thread against one common deadline. `nudge` is called about every
    // 50 ms while threads are still running (to abort requests that started after the stop
    // was asked for). Returns the number of threads abandoned.
    size_t StopAll(std::chrono::milliseconds wait = kWait, const std::function<void()> &nudge = {});

    // Refuses every later Start (teardown).
    void Close();

    size_t Size() const;

    // Threads abandoned so far by this list.
    size_t AbandonedCount() const;

private:
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool ended = false;
    };
    struct Record {
        ThreadId id = 0;
        std::thread thread;
        std::shared_ptr<Done> done;
    };

    static bool WaitUntil(Done &done, std::chrono::steady_clock::time_point deadline);
    bool Finish(Record &record, std::chrono::steady_clock::time_point deadline,
                const std::function<void()> &nudge);

    Spawner m_spawner;
    mutable std::mutex m_mutex;
    std::vector<Record> m_records;
    ThreadId m_nextId = 1;
    bool m_closed = false;
    size_t m_abandoned = 0;
};

} // namespace tavlin
