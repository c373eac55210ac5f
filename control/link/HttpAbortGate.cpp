// SPDX-License-Identifier: MIT
#include "HttpAbortGate.h"

#include "HttpTransfer.h"

namespace tavlin
{

bool HttpAbortGate::Enter()
{
    std::lock_guard lock(m_lock);
    if (m_busy.load(std::memory_order_relaxed))
        return false;
    m_busy.store(true, std::memory_order_release);
    return true;
}

void HttpAbortGate::Leave(bool keepAbort)
{
    std::lock_guard lock(m_lock);
    m_busy.store(false, std::memory_order_release);
    if (!keepAbort)
        m_aborted.store(false, std::memory_order_release);
}

void HttpAbortGate::Abort(bool onlyWhileBusy)
{
    std::lock_guard lock(m_lock);
    if (onlyWhileBusy && !m_busy.load(std::memory_order_relaxed))
        return;
    m_aborted.store(true, std::memory_order_release);
    // Under the lock: the owner detaches before it destroys the transfer, so it is alive here.
    if (m_attached)
        m_attached->Wakeup();
}

void HttpAbortGate::Attach(HttpTransfer *transfer)
{
    std::lock_guard lock(m_lock);
    m_attached = transfer;
}

void HttpAbortGate::Detach()
{
    std::lock_guard lock(m_lock);
    m_attached = nullptr;
}

} // namespace tavlin
