// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <mutex>

namespace tavlin
{

class HttpTransfer;

// The busy and abort flags of one client under one lock, plus the transfer an abort must wake.
// Both flags change only under the lock, so an Abort racing with the end of a request is either
// seen by that request or dropped, never left behind for the next one. They are read without
// the lock between the steps of a request.
class HttpAbortGate
{
public:
    // Sets busy; false (nothing changed) when already busy.
    bool Enter();
    // Clears busy and detaches the transfer; clears abort too unless `keepAbort`.
    void Leave(bool keepAbort = false);
    // Sets abort (only while busy when `onlyWhileBusy`) and wakes the attached transfer.
    void Abort(bool onlyWhileBusy);
    // The transfer that Abort wakes; attach after creating it, detach before destroying it.
    void Attach(HttpTransfer *transfer);
    void Detach();

    bool IsBusy() const { return m_busy.load(std::memory_order_acquire); }
    bool IsAborted() const { return m_aborted.load(std::memory_order_acquire); }
    const std::atomic<bool> &AbortFlag() const { return m_aborted; }

private:
    std::mutex m_lock;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_aborted{false};
    HttpTransfer *m_attached = nullptr; // guarded by m_lock
};

} // namespace tavlin
