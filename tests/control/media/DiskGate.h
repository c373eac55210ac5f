// SPDX-License-Identifier: MIT
#pragma once

#include "WriteFaults.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// A recording disk that hangs: every write waits at the gate until the test opens it. The
// faults it makes share the gate, so a writer still waiting when the test ends finds it whole.
class DiskGate
{
public:
    // Write faults whose writes wait here; nothing fails.
    static std::shared_ptr<tavlin::WriteFaults> Faults(const std::shared_ptr<DiskGate> &gate)
    {
        auto faults = std::make_shared<tavlin::WriteFaults>();
        faults->onWrite = [gate] { gate->Pass(); };
        return faults;
    }

    void Pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        --m_waiting;
    }
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // True once a write waits at the gate.
    bool WaitForWriter(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, wait, [this] { return m_waiting > 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_waiting = 0;
};
