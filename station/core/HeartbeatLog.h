// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// A diagnostic of the thread it lives on (the window thread), off unless asked for: a timer
// ticks every kIntervalMs and a file gets how late the ticks came, so a long run can show that
// the window never froze. Lines, times in milliseconds, "wall" since the epoch:
//   start <wall>
//   late <wall> <ms> <wait> a tick that came at least kReportLateMs after it was due, and how
//                           long since the tick before the thread stood ready but waited for a
//                           processor (another program's load, not the thread's own doing);
//                           <wait> is left out where the system does not tell it
//   beat <wall> <ms>        every kSummaryMs: the latest tick of that second (0: all on time)
class HeartbeatLog : public QObject
{
public:
    struct Clocks {
        std::function<qint64()> steadyMs;
        std::function<qint64()> wallMs;
        // How long this thread has waited for a processor in all, or -1 when unknown.
        std::function<qint64()> cpuWaitMs;
    };

    static constexpr int kIntervalMs = 20;
    static constexpr int kReportLateMs = 50;
    static constexpr int kSummaryMs = 1000;
    static constexpr const char *kVariable = "VARNEX_HEARTBEAT_LOG";

    // The log the environment variable kVariable names; null when it names none (the usual
    // case) or the file cannot be opened for appending.
    static std::unique_ptr<HeartbeatLog> fromEnvironment();

    explicit HeartbeatLog(const QString &path, Clocks clocks = systemClocks());
    bool isOpen() const { return m_file.isOpen(); }

    // Writes the start line and starts the timer.
    void start();
    // One tick at the clocks' now: what the timer runs.
    void beat();

    static Clocks systemClocks();

private:
    qint64 cpuWaitMs() const;
    void write(const char *what, qint64 value = -1, qint64 detail = -1);

    Clocks m_clocks;
    QFile m_file;
    QTimer m_timer;
    qint64 m_lastMs = 0;
    qint64 m_lastCpuWaitMs = -1;
    qint64 m_periodStartMs = 0;
    qint64 m_latestInPeriodMs = 0;
};
