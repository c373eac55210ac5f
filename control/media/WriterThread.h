// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace tavlin
{

// A thread that runs file work in the order it was handed in, so that a slow or hung disk
// holds up this thread only. The queue is bounded in bytes: work that may be dropped (a
// picture) is refused while the queue already holds `queueBytes`; work that must not be (the
// close of a file) always joins it.
//
// Jobs must own what they touch: when the owner goes while the disk still hangs, the thread is
// left to finish the queued work by itself and then ends, touching nothing of the owner.
//
// Work that comes steadily (a camera's pictures) is gathered: once the thread has run some, it
// sleeps out `gatherWait` and then runs all that came meanwhile, rather than waking for each
// piece. A thread that finds nothing at the end of a gather waits for the next piece and runs
// it at once. Work that must run, a queue holding `kHurryBytes`, WaitIdle and the owner's
// leaving cut a gather short.
//
// When the system cannot start a thread, the work runs on the calling thread, as it would
// without this class.
class WriterThread
{
public:
    using Job = std::function<void()>;

    static constexpr size_t kQueueBytes = size_t{48} << 20;
    static constexpr std::chrono::milliseconds kCloseWait{3000};
    static constexpr std::chrono::milliseconds kGatherWait{100};
    static constexpr size_t kHurryBytes = size_t{1} << 20;

    explicit WriterThread(size_t queueBytes = kQueueBytes,
                          std::chrono::milliseconds closeWait = kCloseWait,
                          std::chrono::milliseconds gatherWait = kGatherWait);
    // Waits up to the close wait for the queued work; work still queued then is finished by
    // the thread on its own.
    ~WriterThread();
    WriterThread(const WriterThread &) = delete;
    WriterThread &operator=(const WriterThread &) = delete;

    // Any thread. Queues work that may be dropped; false (dropped) while the queue is full.
    bool TryPost(Job job, size_t bytes);
    // Any thread. Queues work that must run.
    void Post(Job job);
    // Any thread but the writer's: true once everything queued so far has run.
    bool WaitIdle(std::chrono::milliseconds wait);
    // The wait at destruction ends by `deadline` at the latest (the owners of many writers
    // share one deadline rather than waiting for each in turn); the epoch leaves it as it is.
    void CloseBy(std::chrono::steady_clock::time_point deadline);

    // Work refused because the queue was full, since creation.
    uint64_t Dropped() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::chrono::milliseconds m_closeWait;
    std::chrono::steady_clock::time_point m_closeBy{};
};

} // namespace tavlin
