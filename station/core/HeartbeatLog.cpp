// SPDX-License-Identifier: MIT
#include "HeartbeatLog.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace
{

// The calling thread's time ready to run but not running: the second figure of its scheduler
// statistics, in nanoseconds; -1 where the kernel keeps none.
qint64 threadCpuWaitMs()
{
    // The per-thread schedstat holds three numbers: time run, time waited and timeslices. For
    // example, "5000000000 250000000 12" gives 250, the nanoseconds waited divided down to
    // milliseconds.
    const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[128];
    // One byte is kept free for the terminating zero.
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return -1;
    text[got] = '\0';
    unsigned long long running = 0, waiting = 0;
    if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
        return -1;
    return qint64(waiting / 1000000);
}

} // namespace

std::unique_ptr<HeartbeatLog> HeartbeatLog::fromEnvironment()
{
    const QString path = qEnvironmentVariable(kVariable);
    if (path.isEmpty())
        return nullptr;
    auto log = std::make_unique<HeartbeatLog>(path);
    // A file that cannot be opened gives no log at all, just as an unset variable does.
    if (!log->isOpen())
        return nullptr;
    return log;
}

HeartbeatLog::Clocks HeartbeatLog::systemClocks()
{
    // Shared, so every copy of the steady clock reads the one timer started here.
    auto steady = std::make_shared<QElapsedTimer>();
    steady->start();
    return {[steady] { return steady->elapsed(); },
            [] { return QDateTime::currentMSecsSinceEpoch(); }, threadCpuWaitMs};
}

HeartbeatLog::HeartbeatLog(const QString &path, Clocks clocks)
    : m_clocks(std::move(clocks)), m_file(path)
{
    // On failure the timer is left unset, and start then does nothing.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    // A precise timer: a coarse one may fire 5 % late by design, which would read as a stall.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &HeartbeatLog::beat);
}

void HeartbeatLog::start()
{
    if (!isOpen())
        return;
    // Sets the zero points for lateness, the summary period and the wait figure, so the first beat
    // measures from start.
    m_lastMs = m_periodStartMs = m_clocks.steadyMs();
    m_lastCpuWaitMs = cpuWaitMs();
    m_latestInPeriodMs = 0;
    write("start");
    m_timer.start();
}

void HeartbeatLog::beat()
{
    const qint64 now = m_clocks.steadyMs();
    // The lateness beyond one interval, clamped at zero: a beat kIntervalMs + 40 ms after the last
    // one gives 40.
    const qint64 late = std::max<qint64>(0, now - m_lastMs - kIntervalMs);
    m_lastMs = now;
    const qint64 cpuWait = cpuWaitMs();
    // The time waited since the last beat, or -1 when either reading is missing; write then leaves
    // that figure out.
    const qint64 waited = cpuWait >= 0 && m_lastCpuWaitMs >= 0 ? cpuWait - m_lastCpuWaitMs : -1;
    m_lastCpuWaitMs = cpuWait;
    m_latestInPeriodMs = std::max(m_latestInPeriodMs, late);
    if (late >= kReportLateMs)
        write("late", late, waited);
    // Once per summary period a "beat" line carries the worst lateness seen in it, and then the
    // period restarts.
    if (now - m_periodStartMs >= kSummaryMs) {
        write("beat", m_latestInPeriodMs);
        m_periodStartMs = now;
        m_latestInPeriodMs = 0;
    }
}

qint64 HeartbeatLog::cpuWaitMs() const
{
    return m_clocks.cpuWaitMs ? m_clocks.cpuWaitMs() : -1;
}

void HeartbeatLog::write(const char *what, qint64 value, qint64 detail)
{
    QByteArray line = QByteArray(what) + ' ' + QByteArray::number(m_clocks.wallMs());
    // Negative figures are left out, so a "start" line holds only the wall time.
    if (value >= 0)
        line += ' ' + QByteArray::number(value);
    if (detail >= 0)
        line += ' ' + QByteArray::number(detail);
    line += '\n';
    m_file.write(line);
    // A station killed mid-run still leaves every line written before.
    m_file.flush();
}
