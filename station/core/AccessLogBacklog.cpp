// SPDX-License-Identifier: MIT
#include "AccessLogBacklog.h"

#include <algorithm>

// A limit below 1 becomes 1, so the newest line is always kept.
AccessLogBacklog::AccessLogBacklog(int maxLines) : m_maxLines(std::max(1, maxLines)) {}

void AccessLogBacklog::add(const QString &line)
{
    m_lines.push_back(line);
    // Adding to a full backlog of 2000 drops the oldest line and counts it.
    while (m_lines.size() > std::size_t(m_maxLines)) {
        m_lines.pop_front();
        ++m_dropped;
    }
}

void AccessLogBacklog::clear()
{
    m_lines.clear();
    m_dropped = 0;
}
