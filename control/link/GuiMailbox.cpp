// SPDX-License-Identifier: MIT
#include "GuiMailbox.h"

#include <QSocketNotifier>

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tavlin
{

std::shared_ptr<GuiMailbox> GuiMailbox::Create()
{
    return std::shared_ptr<GuiMailbox>(new GuiMailbox());
}

GuiMailbox::GuiMailbox() : m_eventFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_eventFd >= 0) {
        m_notifier = new QSocketNotifier(m_eventFd, QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { OnWake(); });
    }
}

GuiMailbox::~GuiMailbox()
{
    // Close() ran on the GUI thread already when the owner let go in order; an abandoned
    // worker may drop the last reference, and then no Qt object is left to delete.
    delete m_notifier;
    if (m_eventFd >= 0)
        ::close(m_eventFd);
}

bool GuiMailbox::Post(std::function<void()> call)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_queue.push_back(std::move(call));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_eventFd, &one, sizeof one);
    return true;
}

GuiMailbox::SendResult GuiMailbox::Send(std::function<void()> call,
                                        std::chrono::milliseconds timeout,
                                        const std::function<bool()> &stopped)
{
    auto done = std::make_shared<bool>(false); // guarded by m_mutex
    auto self = shared_from_this();
    const bool posted = Post([self, done, call = std::move(call)] {
        call();
        {
            std::lock_guard lock(self->m_mutex);
            *done = true;
        }
        self->m_cv.notify_all();
    });
    if (!posted)
        return SendResult::Closed;
    std::unique_lock lock(m_mutex);
    const bool ended =
        m_cv.wait_for(lock, timeout, [&] { return *done || m_closed || (stopped && stopped()); });
    if (*done)
        return SendResult::Done;
    if (m_closed)
        return SendResult::Closed;
    return ended ? SendResult::Stopped : SendResult::TimedOut;
}

void GuiMailbox::Interrupt()
{
    {
        std::lock_guard lock(m_mutex);
    }
    m_cv.notify_all();
}

void GuiMailbox::OnWake()
{
    // A call may let the last owner go (a host deleting its control inside an event): we
    // still clear the flag below.
    const auto keep = shared_from_this();
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(m_eventFd, &count, sizeof count);
    m_inNotifier = true;
    Drain();
    m_inNotifier = false;
}

void GuiMailbox::Drain()
{
    const auto keep = shared_from_this(); // a call may let the owner go
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(m_mutex);
            if (m_closed || m_queue.empty())
                return;
            call = std::move(m_queue.front());
            m_queue.pop_front();
        }
        call();
    }
}

void GuiMailbox::Close()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        dropped.swap(m_queue);
    }
    m_cv.notify_all();
    if (m_notifier != nullptr) {
        // A call run from the notifier's own signal may close us: the notifier must outlive
        // that signal.
        m_notifier->setEnabled(false);
        if (m_inNotifier)
            m_notifier->deleteLater();
        else
            delete m_notifier;
        m_notifier = nullptr;
    }
    // `dropped` dies here, outside the lock: its captures may release shared state.
}

bool GuiMailbox::IsClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

} // namespace tavlin
