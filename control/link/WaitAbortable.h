// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tavlin
{

// Lets the flags that WaitAbortable watches wake it at once. Whoever sets a watched flag calls
// Notify() afterwards; a waiter that misses the notification still sees the flag at its next
// slice.
class WakeSignal
{
public:
    void Notify();

private:
    friend bool WaitAbortable(int32_t, const std::atomic<int32_t> &, const std::atomic<int32_t> &,
                              int32_t, WakeSignal *);
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

// Waits `totalMs` in slices of `sliceMs`; before every slice, returns true at once when flag A
// or flag B equals 1. After total / slice slices, waits the remaining total % slice without
// checking and returns false. With `wake`, a Notify() ends the current slice early so a set
// flag is seen without waiting the rest of the slice; the time budget of the slices is kept.
bool WaitAbortable(int32_t totalMs, const std::atomic<int32_t> &flagA,
                   const std::atomic<int32_t> &flagB, int32_t sliceMs, WakeSignal *wake = nullptr);

} // namespace tavlin
