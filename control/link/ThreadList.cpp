// SPDX-License-Identifier: MIT
#include "ThreadList.h"

#include <algorithm>
#include <system_error>

namespace tavlin
{

using Clock = std::chrono::steady_clock;

ThreadList::~ThreadList()
{
    // Closing first makes any Start called by a still-running thread return 0, so no new thread
    // can slip into the list after StopAll has taken the records.
    Close();
    // No nudge is passed, so each thread gets only a plain wait against the shared deadline and is
    // detached if it has not ended by then.
    StopAll(kWait);
}

ThreadList::ThreadId ThreadList::Start(std::function<void()> body)
{
    std::lock_guard lock(m_mutex);
    // Ids start at 1 and only count upward, so 0 is never a real id and can mean "not started".
    if (m_closed)
        return 0;
    Record record;
    record.id = m_nextId++;
    record.done = std::make_shared<Done>();
    // The wrapper holds its own shared_ptr to Done, so the flag and condition variable stay valid
    // even after an abandoned thread's record and the list are gone.
    std::function<void()> run = [done = record.done, body = std::move(body)]() mutable {
        body();
        // Release what the body owns before saying we are done, so a reaper that frees the
        // control next never races with our captures.
        body = nullptr;
        {
            std::lock_guard doneLock(done->mutex);
            done->ended = true;
        }
        done->cv.notify_all();
    };
    // Out of threads (EAGAIN) is a failed start for the caller, which runs on the window
    // thread: nothing may be thrown through it.
    try {
        record.thread = m_spawner ? m_spawner(std::move(run)) : std::thread(std::move(run));
    } catch (const std::system_error &) {
        return 0;
    }
    // A spawner can also report failure by returning a thread that is not joinable; that counts as
    // a failed start, just like an exception.
    if (!record.thread.joinable())
        return 0;
    const ThreadId id = record.id;
    m_records.push_back(std::move(record));
    return id;
}

bool ThreadList::WaitUntil(Done &d, Clock::time_point deadline)
{
    std::unique_lock lock(d.mutex);
    // The predicate covers a notify that came before this wait began, and also spurious wake-ups.
    // The result is true only if the thread has ended.
    return d.cv.wait_until(lock, deadline, [&] { return d.ended; });
}

bool ThreadList::WaitFor(ThreadId id, std::chrono::milliseconds wait) const
{
    std::shared_ptr<Done> done;
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::find_if(m_records.begin(), m_records.end(),
                                     [id](const Record &r) { return r.id == id; });
        if (it == m_records.end())
            return true;
        // The shared_ptr is copied so the wait runs without the list lock, and Done stays alive
        // even if a Reap removes the record meanwhile.
        done = it->done;
    }
    return WaitUntil(*done, Clock::now() + wait);
}

bool ThreadList::Finish(Record &record, Clock::time_point deadline,
                        const std::function<void()> &nudge)
{
    bool ended = false;
    if (nudge) {
        // Waits in slices of at most 50 ms, nudging after each slice that ends unfinished before
        // the deadline; a 3000 ms wait gives about 60 nudges.
        while (!(ended =
                     WaitUntil(*record.done,
                               std::min(deadline, Clock::now() + std::chrono::milliseconds(50)))) &&
               Clock::now() < deadline)
            nudge();
    } else {
        ended = WaitUntil(*record.done, deadline);
    }
    if (ended) {
        // The body has already signalled its end, so this join waits only for the wrapper to
        // return.
        record.thread.join();
        return true;
    }
    // Detaching is needed because destroying a joinable std::thread would call std::terminate.
    record.thread.detach();
    std::lock_guard lock(m_mutex);
    ++m_abandoned;
    return false;
}

bool ThreadList::Reap(ThreadId id, std::chrono::milliseconds wait)
{
    Record record;
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::find_if(m_records.begin(), m_records.end(),
                                     [id](const Record &r) { return r.id == id; });
        if (it == m_records.end())
            return true;
        // The record is moved out under the lock, so a concurrent StopAll or Reap cannot also
        // finish it; each thread is joined or detached once.
        record = std::move(*it);
        m_records.erase(it);
    }
    return Finish(record, Clock::now() + wait, {});
}

size_t ThreadList::StopAll(std::chrono::milliseconds wait, const std::function<void()> &nudge)
{
    std::vector<Record> records;
    {
        std::lock_guard lock(m_mutex);
        // Threads started after this swap go into the emptied list, and this call does not stop
        // them.
        records.swap(m_records);
    }
    const auto deadline = Clock::now() + wait;
    size_t abandoned = 0;
    for (Record &record : records) {
        if (!Finish(record, deadline, nudge))
            ++abandoned;
    }
    return abandoned;
}

void ThreadList::Close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
}

size_t ThreadList::Size() const
{
    std::lock_guard lock(m_mutex);
    return m_records.size();
}

size_t ThreadList::AbandonedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_abandoned;
}

} // namespace tavlin
