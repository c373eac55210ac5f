// SPDX-License-Identifier: MIT
#include "WriterThread.h"

#include "MediaLog.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace tavlin
{

struct WriterThread::Shared {
    struct Item {
        Job job;
        size_t bytes;
    };

    std::mutex mutex;
    std::condition_variable wake; // work queued, or the owner is leaving
    std::condition_variable idle; // a job has run
    std::deque<Item> queue;
    size_t queuedBytes = 0;
    size_t queueBytes = 0;
    std::chrono::milliseconds gatherWait{0};
    bool running = false; // a job is running
    bool leaving = false; // no more work comes: end once the queue is empty
    bool threadless = false;
    bool parked = false; // waiting for work with no gather under way
    bool hurry = false;  // the gather under way ends now
    uint64_t dropped = 0;

    // Called with the lock held, after work was queued.
    void Wake(bool urgent)
    {
        if (urgent || queuedBytes >= kHurryBytes || gatherWait.count() <= 0)
            hurry = true;
        if (parked || hurry)
            wake.notify_one();
    }

    void Run()
    {
        std::unique_lock lock(mutex);
        bool gathering = false;
        for (;;) {
            if (gathering) {
                // Work comes steadily: what comes within the gather is run in one go.
                wake.wait_for(lock, gatherWait, [this] { return hurry || leaving; });
                gathering = !queue.empty();
            } else {
                parked = true;
                wake.wait(lock, [this] { return !queue.empty() || leaving; });
                parked = false;
                gathering = gatherWait.count() > 0;
            }
            hurry = false;
            while (!queue.empty()) {
                Item item = std::move(queue.front());
                queue.pop_front();
                running = true;
                lock.unlock();
                item.job();
                item.job = nullptr; // what it held goes here, not under the lock
                lock.lock();
                running = false;
                queuedBytes -= item.bytes;
                idle.notify_all();
            }
            if (leaving)
                return;
        }
    }
};

WriterThread::WriterThread(size_t queueBytes, std::chrono::milliseconds closeWait,
                           std::chrono::milliseconds gatherWait)
    : m_shared(std::make_shared<Shared>()), m_closeWait(closeWait)
{
    m_shared->queueBytes = queueBytes;
    m_shared->gatherWait = gatherWait;
    try {
        // The thread co-owns the queue: it may outlive this object.
        std::thread([shared = m_shared] { shared->Run(); }).detach();
    } catch (const std::system_error &e) {
        qCWarning(lcMedia) << "no writer thread, writing on the caller's:" << e.what();
        m_shared->threadless = true;
    }
}

void WriterThread::CloseBy(std::chrono::steady_clock::time_point deadline)
{
    if (deadline != std::chrono::steady_clock::time_point{})
        m_closeBy = deadline;
}

WriterThread::~WriterThread()
{
    using namespace std::chrono;
    const milliseconds wait =
        m_closeBy == steady_clock::time_point{}
            ? m_closeWait
            : std::max(milliseconds(0),
                       duration_cast<milliseconds>(m_closeBy - steady_clock::now()));
    if (!WaitIdle(wait))
        qCWarning(lcMedia) << "the disk has not taken the recordings in time; they are written"
                           << "when it does";
    std::lock_guard lock(m_shared->mutex);
    m_shared->leaving = true;
    m_shared->wake.notify_all();
}

bool WriterThread::TryPost(Job job, size_t bytes)
{
    {
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->threadless) {
            if (m_shared->queuedBytes + bytes > m_shared->queueBytes && !m_shared->queue.empty()) {
                ++m_shared->dropped;
                return false;
            }
            m_shared->queue.push_back({std::move(job), bytes});
            m_shared->queuedBytes += bytes;
            m_shared->Wake(false);
            return true;
        }
    }
    job();
    return true;
}

void WriterThread::Post(Job job)
{
    {
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->threadless) {
            m_shared->queue.push_back({std::move(job), 0});
            m_shared->Wake(true);
            return;
        }
    }
    job();
}

bool WriterThread::WaitIdle(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_shared->mutex);
    if (!m_shared->queue.empty()) {
        m_shared->hurry = true; // no gather holds up whoever waits
        m_shared->wake.notify_one();
    }
    return m_shared->idle.wait_for(
        lock, wait, [this] { return m_shared->queue.empty() && !m_shared->running; });
}

uint64_t WriterThread::Dropped() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->dropped;
}

} // namespace tavlin
