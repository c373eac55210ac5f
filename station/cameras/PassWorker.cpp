// SPDX-License-Identifier: MIT
#include "PassWorker.h"

#include <QSocketNotifier>

#include <condition_variable>
#include <mutex>
#include <system_error>

#include <sys/eventfd.h>
#include <unistd.h>

namespace
{

// The pass threads alive in the process. Never destroyed: an abandoned pass may end after the
// program's statics are gone.
struct PassThreads {
    std::mutex mutex;
    std::condition_variable ended;
    int alive = 0;

    static PassThreads &instance()
    {
        static auto *threads = new PassThreads;
        return *threads;
    }
    void enter()
    {
        const std::lock_guard lock(mutex);
        ++alive;
    }
    void leave()
    {
        {
            const std::lock_guard lock(mutex);
            --alive;
        }
        ended.notify_all();
    }
};

} // namespace

// What the window thread and a pass share; the last of the two to let go closes the eventfd.
struct PassWorker::Shared {
    explicit Shared(int fd) : eventFd(fd) {}
    ~Shared()
    {
        if (eventFd >= 0)
            ::close(eventFd);
    }
    Shared(const Shared &) = delete;
    Shared &operator=(const Shared &) = delete;

    void wake() const
    {
        const quint64 one = 1;
        // A full counter still wakes the reader, so a failed write loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(eventFd, &one, sizeof(one));
    }

    const int eventFd;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false; // the pass has returned
    bool abandoned = false;
    ResultCall result;
};

PassWorker::PassWorker(std::chrono::milliseconds closeWait, QObject *parent)
    : QObject(parent), m_closeWait(closeWait)
{
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return;
    m_shared = std::make_shared<Shared>(fd);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PassWorker::onWake);
}

PassWorker::~PassWorker()
{
    if (m_thread.joinable()) {
        std::unique_lock lock(m_shared->mutex);
        if (m_shared->done.wait_for(lock, m_closeWait, [this] { return m_shared->finished; })) {
            lock.unlock();
            m_thread.join();
        } else {
            m_shared->abandoned = true;
            lock.unlock();
            m_thread.detach();
        }
    }
    // The notifier goes before the eventfd can be closed under it.
    delete m_notifier;
}

bool PassWorker::start(Work work)
{
    if (m_thread.joinable())
        return false;
    if (!m_shared) {
        // No wake-up to be had: the pass runs here rather than not at all.
        if (const ResultCall result = work())
            result();
        emit finished();
        return true;
    }
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->finished = false;
        m_shared->result = {};
    }
    PassThreads::instance().enter();
    try {
        m_thread = std::thread([shared = m_shared, work = std::move(work)]() mutable {
            ResultCall result = work();
            work = {}; // its captures go on this thread, like an abandoned result
            {
                const std::lock_guard lock(shared->mutex);
                if (!shared->abandoned)
                    shared->result = std::move(result);
                shared->finished = true;
            }
            shared->done.notify_all();
            shared->wake();
            result = {};
            shared.reset();
            PassThreads::instance().leave();
        });
    } catch (const std::system_error &) {
        PassThreads::instance().leave();
        return false;
    }
    return true;
}

void PassWorker::onWake()
{
    quint64 count = 0;
    [[maybe_unused]] const ssize_t got = ::read(m_shared->eventFd, &count, sizeof(count));
    ResultCall result;
    {
        const std::lock_guard lock(m_shared->mutex);
        if (!m_shared->finished || !m_thread.joinable())
            return;
        result = std::move(m_shared->result);
        m_shared->result = {};
    }
    m_thread.join();
    if (result)
        result();
    emit finished();
}

bool PassWorker::waitForAllPasses(std::chrono::milliseconds timeout)
{
    PassThreads &threads = PassThreads::instance();
    std::unique_lock lock(threads.mutex);
    return threads.ended.wait_for(lock, timeout, [&threads] { return threads.alive == 0; });
}
