// SPDX-License-Identifier: MIT
// Sixteen cameras that never answer: the window thread stays free while they connect and
// reconnect, and the station closes them all within a bound.
#include "LiveStationFixture.h"
#include "ReconnectTimer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

#include <iostream>

namespace
{

// Measures the longest time the window thread went without running its timers.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { beat(); });
        m_clock.start();
        m_timer.start();
    }
    void beat()
    {
        const qint64 now = m_clock.elapsed();
        m_longestGapMs = std::max(m_longestGapMs, now - m_last);

        m_last = now;
    }
    qint64 longestGapMs() const { return m_longestGapMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestGapMs = 0;
};

class StationLoadTest : public LiveStationFixture
{
protected:
    void SetUp() override
    {
        LiveStationFixture::SetUp();
        makeControls({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
        for (int i = 0; i < 16; ++i) {
            // Takes the connection and never says a word.
            auto listener = std::make_unique<QTcpServer>();
            ASSERT_TRUE(listener->listen(QHostAddress::LocalHost));
            configureCamera(i, listener->serverPort());
            m_listeners.push_back(std::move(listener));
        }
    }

    void TearDown() override
    {
        LiveStationFixture::TearDown();
        m_listeners.clear();
    }

    // Runs the event loop for a while; the heartbeat notes any stretch it could not run.
    static void pumpFor(int ms)
    {
        pumpUntil([] { return false; }, ms);
    }

    static qint64 timed(const std::function<void()> &work)
    {
        QElapsedTimer clock;
        clock.start();
        work();
        return clock.elapsed();
    }

    std::vector<std::unique_ptr<QTcpServer>> m_listeners;
};

TEST_F(StationLoadTest, silent_cameras_never_block_the_window_thread)
{
    // As in the station: the login comes first (its password check is slow by design).
    ASSERT_TRUE(Authority::login(QStringLiteral("admin"), QStringLiteral("admin")));
    Heartbeat heartbeat;
    const qint64 startMs = timed([] { CameraNS::connectAll(); });
    pumpFor(1500);
    const qint64 gapAfterStart = heartbeat.longestGapMs();
    const qint64 disconnectMs = timed([] { CameraNS::disconnectAll(); });
    ReconnectTimer timer;
    const qint64 reconnectMs = timed([&] { timer.runPass(); });
    pumpFor(1500);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(CameraNS::getCamera(i)->isConnected()) << i;
    std::cout << "connect 16 silent cameras: " << startMs << " ms (gap " << gapAfterStart
              << " ms), disconnect all: " << disconnectMs << " ms, reconnect pass: " << reconnectMs
              << " ms, longest heartbeat gap: " << heartbeat.longestGapMs() << " ms\n";
    // Aim: 100 ms. The bound is loose for sanitizer builds on a loaded machine.
    EXPECT_LT(heartbeat.longestGapMs(), 1000);
}

TEST_F(StationLoadTest, closing_with_sixteen_stalled_cameras_ends_within_four_seconds)
{
    CameraNS::connectAll();
    pumpFor(1000); // every control is busy with a camera that does not answer
    const qint64 closeMs = timed([this] {
        ViewerNS::stopAll();
        for (auto &control : m_controls) {
            delete control;
            control = nullptr;
        }
    });
    std::cout << "close 16 stalled cameras: " << closeMs << " ms\n";
    EXPECT_LT(closeMs, 4000);
}

} // namespace
