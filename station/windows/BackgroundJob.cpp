// SPDX-License-Identifier: MIT
#include "BackgroundJob.h"

#include <QSocketNotifier>

#include <deque>
#include <mutex>

#include <sys/eventfd.h>
#include <unistd.h>

struct BackgroundJob::Shared : BackgroundJob::Context {
    explicit Shared(int fd) : eventFd(fd) {}

    bool cancelled() const override { return stop.load(); }

    void post(std::function<void()> call) override
    {
        {
            const std::lock_guard lock(mutex);
            if (stop.load()) {
                return;
            }
            queue.push_back(std::move(call));
        }
        wake();
    }

    void wake() const
    {
        const quint64 one = 1;
        // A full counter still wakes the reader, so a failed write loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(eventFd, &one, sizeof(one));
    }

    const int eventFd;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
};

BackgroundJob::BackgroundJob(QObject *parent) : QObject(parent) {}

BackgroundJob::~BackgroundJob()
{
    cancel();
}

void BackgroundJob::start(Work work)
{
    cancel();
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) {
        // Without a wake-up the work runs here; the window thread waits once.
        Shared inline_(-1);
        work(inline_);
        for (auto &call : inline_.queue) {
            call();
        }
        emit finished();
        return;
    }
    m_shared = std::make_shared<Shared>(fd);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &BackgroundJob::drain);
    std::shared_ptr<Shared> shared = m_shared;
    m_thread = std::thread([shared, work = std::move(work)] {
        work(*shared);
        shared->done.store(true);
        shared->wake();
    });
}

void BackgroundJob::cancel()
{
    if (!m_shared) {
        return;
    }
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stop.store(true);
        m_shared->queue.clear();
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    retireNotifier();
    ::close(m_shared->eventFd);
    m_shared.reset();
}

void BackgroundJob::retireNotifier()
{
    // The notifier may be the sender of the signal being handled: let the event loop delete it.
    if (m_notifier != nullptr) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
}

bool BackgroundJob::isRunning() const
{
    return m_shared != nullptr;
}

void BackgroundJob::drain()
{
    if (!m_shared) {
        return;
    }
    quint64 count = 0;
    [[maybe_unused]] const ssize_t got = ::read(m_shared->eventFd, &count, sizeof(count));
    // Read the done flag before taking the queue: every post made before it was set is in it.
    const bool done = m_shared->done.load();
    std::deque<std::function<void()>> calls;
    {
        const std::lock_guard lock(m_shared->mutex);
        calls.swap(m_shared->queue);
    }
    const std::shared_ptr<Shared> running = m_shared;
    for (auto &call : calls) {
        call();
        // A call may have cancelled or restarted the job.
        if (m_shared != running) {
            return;
        }
    }
    if (done) {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        delete m_notifier;
        m_notifier = nullptr;
        ::close(m_shared->eventFd);
        m_shared.reset();
        emit finished();
    }
}
