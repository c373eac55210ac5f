// SPDX-License-Identifier: MIT
#include "AviMover.h"

#include "MediaFile.h"
#include "MediaLog.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace tavlin
{

// The mover and its worker share this through shared_ptr, so a detached worker keeps it alive
// after the AviMover is gone. Every field is guarded by mutex.
struct AviMover::State {
    struct Job {
        std::string from;
        std::string to;
        std::shared_ptr<WriteFaults> faults;
    };

    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Job> jobs;
    std::vector<Failure> failures;
    // Stays true while a copy runs outside the lock, so WaitIdle does not report idle between
    // taking a job and finishing it.
    bool busy = false;
    bool closing = false;
    bool running = false; // a worker thread exists
    std::thread thread;

    // The worker: runs until closing with nothing left to do.
    static void Run(const std::shared_ptr<State> &self)
    {
        pthread_setname_np(pthread_self(), "tavlin-avi-move");
        std::unique_lock lock(self->mutex);
        for (;;) {
            self->cv.wait(lock, [&] { return self->closing || !self->jobs.empty(); });
            // This point is reached only with closing set; jobs still queued are copied before the
            // worker ends.
            if (self->jobs.empty())
                break;
            Job job = std::move(self->jobs.front());
            self->jobs.pop_front();
            self->busy = true;
            // The copy runs unlocked, so Move, TakeFailures and WaitIdle are not held up by it.
            lock.unlock();
            const int err = CopyFileInto(job.from, job.to, job.faults);
            if (err == 0)
                ::unlink(job.from.c_str());
            else
                qCWarning(lcMedia) << "AVI file" << job.to.c_str() << "not copied, kept at"
                                   << job.from.c_str() << ":" << std::strerror(err);
            lock.lock();
            if (err != 0)
                self->failures.push_back({job.to, job.from, err});
            self->busy = false;
            self->cv.notify_all();
        }
        // Cleared under the lock before the thread function returns, so Move sees an ended worker
        // and joins it before starting another.
        self->running = false;
        self->cv.notify_all();
    }
};

AviMover::AviMover() : m_state(std::make_shared<State>()) {}

AviMover::~AviMover()
{
    std::unique_lock lock(m_state->mutex);
    m_state->closing = true;
    m_state->cv.notify_all();
    // If the queue has not drained within kWait, the worker is detached rather than joined; it
    // holds its own reference to State.
    const bool ended = m_state->cv.wait_for(lock, kWait, [this] { return !m_state->running; });
    std::thread thread = std::move(m_state->thread);
    lock.unlock();
    // Not joinable means no worker was ever started.
    if (!thread.joinable())
        return;
    if (ended) {
        thread.join();
    } else {
        qCWarning(lcMedia) << "AVI copy still running; it finishes on its own";
        thread.detach();
    }
}

void AviMover::Move(std::string from, std::string to, std::shared_ptr<WriteFaults> faults)
{
    std::lock_guard lock(m_state->mutex);
    m_state->jobs.push_back({std::move(from), std::move(to), std::move(faults)});
    if (!m_state->running) {
        // A worker that ended on its own is joined before the next one starts.
        if (m_state->thread.joinable())
            m_state->thread.join();
        m_state->running = true;
        m_state->closing = false;
        // The thread captures its own copy of the shared_ptr.
        m_state->thread = std::thread([state = m_state] { State::Run(state); });
    }
    m_state->cv.notify_all();
}

std::vector<AviMover::Failure> AviMover::TakeFailures()
{
    std::lock_guard lock(m_state->mutex);
    // Hands over the collected failures and leaves the list empty, so each failure is reported
    // once.
    return std::exchange(m_state->failures, {});
}

bool AviMover::WaitIdle(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_state->mutex);
    return m_state->cv.wait_for(lock, wait,
                                [this] { return m_state->jobs.empty() && !m_state->busy; });
}

} // namespace tavlin
