// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QSocketNotifier;

namespace tavlin
{

// Worker-to-GUI queued calls.
//
// Any thread posts a call; the GUI thread (the thread that created the mailbox, which must run
// a Qt event loop) runs the calls in posting order. The wake-up is an eventfd watched by a
// QSocketNotifier; workers touch only a std::mutex, a std::deque and write(2), which keeps the
// worker side free of Qt (Debian's Qt is not built for ThreadSanitizer, and a queued
// invokeMethod shows races there).
//
// Send() posts a call and waits until the GUI thread has run it, the caller's stop condition
// holds, the deadline passes, or the mailbox is closed: a worker never waits on the GUI thread
// in a way teardown cannot release.
//
// Ownership: shared. Create and Close on the GUI thread; workers may keep a reference after
// Close (their posts are then dropped), so an abandoned worker never touches freed memory.
class GuiMailbox : public std::enable_shared_from_this<GuiMailbox>
{
public:
    enum class SendResult { Done, Stopped, TimedOut, Closed };

    // GUI thread.
    static std::shared_ptr<GuiMailbox> Create();
    ~GuiMailbox();
    GuiMailbox(const GuiMailbox &) = delete;
    GuiMailbox &operator=(const GuiMailbox &) = delete;

    // Any thread. False when the mailbox is closed (the call is dropped).
    bool Post(std::function<void()> call);

    // Any thread except the GUI thread. `stopped` is evaluated under the mailbox lock; whoever
    // makes it true calls Interrupt() afterwards.
    SendResult Send(std::function<void()> call, std::chrono::milliseconds timeout,
                    const std::function<bool()> &stopped);

    // Any thread: wakes every Send so it re-checks its stop condition.
    void Interrupt();

    // GUI thread: runs every queued call, in order, one at a time (a call may itself pump the
    // event loop; the order still holds). Also run by the eventfd notifier.
    void Drain();

    // GUI thread: drops the queued calls, releases every Send and refuses later posts.
    void Close();

    bool IsClosed() const;

private:
    GuiMailbox();
    void OnWake();

    int m_eventFd = -1;
    QSocketNotifier *m_notifier = nullptr; // GUI thread only; deleted by Close
    bool m_inNotifier = false;             // GUI thread only
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_queue;
    bool m_closed = false;
};

} // namespace tavlin
