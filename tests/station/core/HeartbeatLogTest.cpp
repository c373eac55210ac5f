// SPDX-License-Identifier: MIT
#include "HeartbeatLog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{

// Each test writes heartbeat.log in its own temporary folder, and the fake clocks read m_steadyMs,
// so time moves only through tickAfter.
class HeartbeatLogTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("heartbeat.log")); }

    // Returns the log's non-empty lines, or an empty list when the file was never created.
    QStringList lines() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    HeartbeatLog::Clocks fakeClocks()
    {
        // The steady clock is m_steadyMs and the wall clock is the same value plus 1,000,000, so a
        // line's wall time minus 1,000,000 is the steady time at which it was written.
        return {[this] { return m_steadyMs; }, [this] { return 1'000'000 + m_steadyMs; }};
    }

    // The clock moves on by ms, then the timer would fire.
    void tickAfter(HeartbeatLog &log, qint64 ms)
    {
        m_steadyMs += ms;
        // The clock is advanced before beat, so beat measures the gap since the previous tick.
        log.beat();
    }

    QTemporaryDir m_dir;
    qint64 m_steadyMs = 0;
};

} // namespace

// Ticks 20 ms apart are on time, so lateness is the gap minus 20. The stall of 150 is 130 late and
// is written at once as late at steady 419, while the 49 ms delay is not. At steady 1019 and then
// 2019 a beat line carries the largest lateness of that second: 130, then 5 from the 25 ms gaps.
// Without a cpuWaitMs clock, late lines carry two numbers.
TEST_F(HeartbeatLogTest, writes_late_ticks_and_the_latest_of_every_second)
{
    HeartbeatLog log(path(), fakeClocks());
    log.start();
    for (int i = 0; i < 10; ++i)
        tickAfter(log, 20); // on time
    tickAfter(log, 69);     // 49 ms late: counted, not written on its own
    tickAfter(log, 150);    // a stall of 130 ms
    tickAfter(log, 20);
    while (m_steadyMs < 1000)
        tickAfter(log, 20);
    while (m_steadyMs < 2000)
        tickAfter(log, 25);

    const QStringList expected = {
        QStringLiteral("start 1000000"), QStringLiteral("late 1000419 130"),
        QStringLiteral("beat 1001019 130"), QStringLiteral("beat 1002019 5")};
    EXPECT_EQ(lines(), expected);
}

// The third number of a late line is the processor wait since the previous tick, not since start.
// At the stall it has grown from 503 to 613, which gives 110, and the next stall adds none, which
// gives 0. The early rise of 3 is never written because that tick was on time.
TEST_F(HeartbeatLogTest, a_late_tick_tells_how_long_the_thread_waited_for_a_processor)
{
    qint64 waitedMs = 500; // the thread's total before the log starts
    HeartbeatLog::Clocks clocks = fakeClocks();
    clocks.cpuWaitMs = [&waitedMs] { return waitedMs; };
    HeartbeatLog log(path(), clocks);
    log.start();
    tickAfter(log, 20);
    waitedMs += 3;
    tickAfter(log, 20);
    waitedMs += 110; // the machine was busy: most of the stall was spent waiting
    tickAfter(log, 150);
    tickAfter(log, 90); // a stall of the thread's own
    const QStringList expected = {QStringLiteral("start 1000000"),
                                  QStringLiteral("late 1000190 130 110"),
                                  QStringLiteral("late 1000280 70 0")};
    EXPECT_EQ(lines(), expected);
}

// fromEnvironment gives no log when the variable is unset, empty, or names a file whose folder
// does not exist, and gives a log for a writable path. The variable is unset at the end so later
// tests start without it.
TEST_F(HeartbeatLogTest, is_off_unless_the_environment_names_a_file_it_can_write)
{
    qunsetenv(HeartbeatLog::kVariable);
    EXPECT_EQ(HeartbeatLog::fromEnvironment(), nullptr);
    qputenv(HeartbeatLog::kVariable, "");
    EXPECT_EQ(HeartbeatLog::fromEnvironment(), nullptr);
    qputenv(HeartbeatLog::kVariable,
            m_dir.filePath(QStringLiteral("missing/heartbeat.log")).toUtf8());
    EXPECT_EQ(HeartbeatLog::fromEnvironment(), nullptr);
    qputenv(HeartbeatLog::kVariable, path().toUtf8());
    EXPECT_NE(HeartbeatLog::fromEnvironment(), nullptr);
    qunsetenv(HeartbeatLog::kVariable);
}

TEST_F(HeartbeatLogTest, its_timer_sees_a_blocked_thread)
{
    int argc = 1;
    char name[] = "heartbeat";
    char *argv[] = {name, nullptr};
    // Real timers need an application object; here the log runs on its default clocks.
    QCoreApplication app(argc, argv);
    HeartbeatLog log(path());
    log.start();
    QEventLoop loop;
    // This one-shot sleeps 200 ms on the event loop's own thread, so the log's timer cannot fire
    // until it returns.
    QTimer::singleShot(60, &loop,
                       [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
    QTimer poll;
    // Checks the file every 20 ms and stops at the first late line; the 10 s one-shot bounds the
    // wait if none ever appears.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (lines().filter(QStringLiteral("late ")).size() > 0)
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();

    // A loaded machine may add late ticks of its own; the blocked one is the longest.
    int latest = 0;
    for (const QString &line : lines().filter(QStringLiteral("late ")))
        latest = std::max(latest, line.section(QLatin1Char(' '), 2, 2).toInt());
    EXPECT_GE(latest, 150);
}
