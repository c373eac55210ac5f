// SPDX-License-Identifier: MIT
#include "HeartbeatLog.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>

std::unique_ptr<HeartbeatLog> HeartbeatLog::fromEnvironment()
{
    const QString path = qEnvironmentVariable(kVariable);
    if (path.isEmpty())
        return nullptr;
    auto log = std::make_unique<HeartbeatLog>(path);
    if (!log->isOpen())
        return nullptr;
    return log;
}

HeartbeatLog::Clocks HeartbeatLog::systemClocks()
{
    auto steady = std::make_shared<QElapsedTimer>();
    steady->start();
    return {[steady] { return steady->elapsed(); },
            [] { return QDateTime::currentMSecsSinceEpoch(); }};
}

HeartbeatLog::HeartbeatLog(const QString &path, Clocks clocks)
    : m_clocks(std::move(clocks)), m_file(path)
{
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
    m_lastMs = m_periodStartMs = m_clocks.steadyMs();
    m_latestInPeriodMs = 0;
    write("start");
    m_timer.start();
}

void HeartbeatLog::beat()
{
    const qint64 now = m_clocks.steadyMs();
    const qint64 late = std::max<qint64>(0, now - m_lastMs - kIntervalMs);
    m_lastMs = now;
    m_latestInPeriodMs = std::max(m_latestInPeriodMs, late);
    if (late >= kReportLateMs)
        write("late", late);
    if (now - m_periodStartMs >= kSummaryMs) {
        write("beat", m_latestInPeriodMs);
        m_periodStartMs = now;
        m_latestInPeriodMs = 0;
    }
}

void HeartbeatLog::write(const char *what, qint64 value)
{
    QByteArray line = QByteArray(what) + ' ' + QByteArray::number(m_clocks.wallMs());
    if (value >= 0)
        line += ' ' + QByteArray::number(value);
    line += '\n';
    m_file.write(line);
    // A station killed mid-run still leaves every line written before.
    m_file.flush();
}
