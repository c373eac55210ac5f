// SPDX-License-Identifier: MIT
#include "AppEvent.h"
#include "Camera.h"
#include "CameraEvents.h"
#include "PassWorker.h"
#include "StationFixture.h"
#include "StorageManager.h"

#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace std::chrono_literals;

namespace
{

// A recording drive that stops answering until the test lets it: the free-space query of a
// stalled network share, injected. Shared: a pass abandoned at close may outlive the test's
// own reference.
struct StalledDrive {
    std::mutex mutex;
    std::condition_variable changed;
    bool answering = false;
    int asked = 0;

    std::optional<FileSysUtil::DriveSpace> query()
    {
        std::unique_lock lock(mutex);
        ++asked;
        changed.notify_all();
        changed.wait(lock, [this] { return answering; });
        return FileSysUtil::DriveSpace{QStringLiteral("/rec"), 1 << 20, 1ULL << 40}; // short
    }
    bool waitUntilAsked(int times)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return asked >= times; });
    }
    int timesAsked()
    {
        const std::lock_guard lock(mutex);
        return asked;
    }
    void answer()
    {
        {
            const std::lock_guard lock(mutex);
            answering = true;
        }
        changed.notify_all();
    }
};

class StorageManagerOffThread : public StationFixture
{
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        for (int i = 0; i < CameraNS::count(); ++i)
            CameraNS::createCamera(i);
        CameraNS::getCamera(0)->setVideoPath(path("rec/cam1"));
        FileSysUtil::setSpaceQuery([drive = m_drive, rec = path("rec")](const QString &folder) {
            if (folder.startsWith(rec))
                return drive->query();
            return std::optional<FileSysUtil::DriveSpace>(
                {QStringLiteral("/"), 1ULL << 40, 1ULL << 40});
        });
        ASSERT_TRUE(Authority::login(QStringLiteral("admin"), QStringLiteral("admin")));
        QObject::connect(&CameraEvents::instance(), &CameraEvents::storageAlarm, &m_context,
                         [this](const std::shared_ptr<AppEvent> &) { ++m_alarms; });
    }

    void TearDown() override
    {
        m_drive->answer();
        EXPECT_TRUE(PassWorker::waitForAllPasses(10s));
        StationFixture::TearDown();
    }

    std::shared_ptr<StalledDrive> m_drive = std::make_shared<StalledDrive>();
    int m_alarms = 0;
    QObject m_context;
};

TEST_F(StorageManagerOffThread, stalled_drive_leaves_the_window_thread_responsive)
{
    StorageManager manager;
    QSignalSpy finished(&manager, &StorageManager::passFinished);
    manager.runPass();
    ASSERT_TRUE(m_drive->waitUntilAsked(1));

    // The window thread goes on while the drive hangs: its own timers still fire.
    QTimer tick;
    tick.setSingleShot(true);
    QSignalSpy ticked(&tick, &QTimer::timeout);
    tick.start(0);
    EXPECT_TRUE(ticked.wait(5000));
    EXPECT_TRUE(manager.isPassRunning());
    EXPECT_EQ(m_alarms, 0);

    // Ticks that find the pass still running are skipped: nothing waits behind it, and they do
    // not count towards the next alarm pass.
    for (int i = 1; i < StorageManager::kAlarmEveryPasses; ++i)
        manager.runPass();
    m_drive->answer();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(m_alarms, 1);
    EXPECT_FALSE(manager.isPassRunning());
    EXPECT_EQ(m_drive->timesAsked(), 1);

    manager.runPass();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(m_drive->timesAsked(), 2);
    EXPECT_EQ(m_alarms, 1);
}

TEST_F(StorageManagerOffThread, closing_abandons_a_stalled_pass_after_a_bounded_wait)
{
    {
        StorageManager manager(nullptr, 50ms);
        manager.runPass();
        ASSERT_TRUE(m_drive->waitUntilAsked(1));
    } // returns while the drive still hangs
    m_drive->answer();
    // The abandoned pass ends on its own; its result goes nowhere.
    EXPECT_TRUE(PassWorker::waitForAllPasses(10s));
    QTimer settle;
    settle.setSingleShot(true);
    QSignalSpy settled(&settle, &QTimer::timeout);
    settle.start(0);
    EXPECT_TRUE(settled.wait(5000));
    EXPECT_EQ(m_alarms, 0);
}

} // namespace
