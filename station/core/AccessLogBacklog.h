// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <deque>

// Access-log lines that could not be written yet, oldest first. The backlog is bounded: past
// its limit the oldest lines go and are counted, so a long outage costs a fixed amount of memory
// and the log can still say how many lines it lost.
class AccessLogBacklog
{
public:
    static constexpr int kDefaultMaxLines = 2000;

    AccessLogBacklog() : AccessLogBacklog(kDefaultMaxLines) {}
    explicit AccessLogBacklog(int maxLines);

    void add(const QString &line);
    bool isEmpty() const { return m_lines.empty() && m_dropped == 0; }
    const std::deque<QString> &lines() const { return m_lines; }
    // Lines dropped since the backlog was last written.
    qint64 droppedCount() const { return m_dropped; }
    // Everything has been written.
    void clear();

private:
    int m_maxLines;
    std::deque<QString> m_lines;
    qint64 m_dropped = 0;
};
