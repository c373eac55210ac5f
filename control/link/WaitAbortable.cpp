// SPDX-License-Identifier: MIT
#include "WaitAbortable.h"

#include <chrono>
#include <thread>

namespace tavlin
{

void WakeSignal::Notify()
{
    // Taking the lock orders this against a waiter that is between checking the flags and
    // starting to wait, so the wake-up cannot be lost.
    {
        std::lock_guard lock(m_mutex);
    }
    m_cv.notify_all();
}

bool WaitAbortable(int32_t totalMs, const std::atomic<int32_t> &flagA,
                   const std::atomic<int32_t> &flagB, int32_t sliceMs, WakeSignal *wake)
{
    using Clock = std::chrono::steady_clock;
    if (totalMs <= 0)
        return false;
    if (sliceMs <= 0)
        sliceMs = totalMs;
    const int32_t slices = totalMs / sliceMs;
    const auto flagged = [&] { return flagA.load() == 1 || flagB.load() == 1; };
    const auto deadline = Clock::now() + std::chrono::milliseconds(totalMs);
    for (int32_t i = 0; i < slices; ++i) {
        if (flagged())
            return true;
        const auto sliceEnd = std::min(deadline, Clock::now() + std::chrono::milliseconds(sliceMs));
        if (wake == nullptr) {
            std::this_thread::sleep_until(sliceEnd);
            continue;
        }
        std::unique_lock lock(wake->m_mutex);
        if (wake->m_cv.wait_until(lock, sliceEnd, flagged))
            return true;
    }
    std::this_thread::sleep_until(deadline);
    return false;
}

} // namespace tavlin
