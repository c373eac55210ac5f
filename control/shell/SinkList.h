// SPDX-License-Identifier: MIT
#pragma once

#include "IVistrel.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tavlin
{

// The connection point of a control: sinks by cookie, fired in connection order. A sink may
// disconnect itself or others while an event is being fired; a sink that fails or throws is
// skipped. GUI thread only.
template <typename Sink> class SinkList
{
public:
    uint32_t Add(Sink *sink)
    {
        const uint32_t cookie = ++m_lastCookie;
        m_sinks.emplace_back(cookie, sink);
        return cookie;
    }

    bool Remove(uint32_t cookie)
    {
        for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
            if (it->first == cookie) {
                m_sinks.erase(it);
                return true;
            }
        }
        return false;
    }

    bool empty() const { return m_sinks.empty(); }

    // Calls f for every sink connected now and still connected when its turn comes. Returns
    // false when a sink destroyed this list (its host deleted the control inside the event):
    // the caller must then touch nothing of the control.
    template <typename F> bool ForEach(F &&f)
    {
        const std::weak_ptr<char> alive = m_alive;
        const auto snapshot = m_sinks;
        for (const auto &[cookie, sink] : snapshot) {
            if (Find(cookie) != sink)
                continue;
            try {
                f(*sink);
            } catch (...) { // a host's failure must not cross back into the control
            }
            if (alive.expired())
                return false;
        }
        return true;
    }

private:
    Sink *Find(uint32_t cookie) const
    {
        for (const auto &entry : m_sinks) {
            if (entry.first == cookie)
                return entry.second;
        }
        return nullptr;
    }

    std::vector<std::pair<uint32_t, Sink *>> m_sinks;
    uint32_t m_lastCookie = 0;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

} // namespace tavlin
