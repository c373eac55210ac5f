// SPDX-License-Identifier: MIT
#include "StorageManager.h"
#include "AppEvent.h"
#include "CameraEvents.h"
#include "LiveStationFixture.h"
#include "RecordingIndex.h"

#include <QDateTime>
#include <QSignalSpy>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>
#include <utime.h>

namespace
{

// Cameras 1 and 2 record into rec/cam1 and rec/cam2 (or both into rec/shared) with real
// controls against simulated cameras; their folders hold their own recordings and files that
// are not theirs.
class StorageManagerFixture : public LiveStationFixture
{
protected:
    void startCameras(bool shareFolder = false)
    {
        makeControls({0, 1});
        for (int index : {0, 1}) {
            Camera *camera = configureCamera(index, startSim(index).port());
            camera->setVideoPath(shareFolder ? path(QStringLiteral("rec/shared"))
                                             : path(QStringLiteral("rec/cam%1").arg(index + 1)));
            camera->setVideoNumFrame(100000); // the control keeps one file open all along
            camera->setViewer(camera->getViewer());
            QDir().mkpath(camera->VideoPath());
            m_cams[index] = camera;
        }
        ASSERT_TRUE(Authority::login(QStringLiteral("admin"), QStringLiteral("admin")));
        QObject::connect(&CameraEvents::instance(), &CameraEvents::storageAlarm, &m_context,
                         [this](const std::shared_ptr<AppEvent> &event) {
                             m_alarms << (event ? event->Desc() : QString());
                         });
    }

    // A file below a camera's folder ("name" or "sub-folder/name"), written minutesAgo minutes
    // ago.
    void makeFile(int index, const QString &name, int minutesAgo, qint64 bytes = 9)
    {
        const QString file = m_cams[index]->VideoPath() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(QByteArray(bytes, 'r')), bytes);
        out.close();
        struct utimbuf times {
        };
        times.modtime = time_t(QDateTime::currentSecsSinceEpoch() - 60 * minutesAgo);
        times.actime = times.modtime;
        ASSERT_EQ(utime(QFile::encodeName(file).constData(), &times), 0);
    }

    // One pass: its drives are asked and its recordings deleted on a worker, and its alarms
    // raised when the result is back on this thread.
    static void runPass(StorageManager &manager)
    {
        QSignalSpy finished(&manager, &StorageManager::passFinished);
        manager.runPass();
        if (manager.isPassRunning()) {
            ASSERT_TRUE(finished.wait(20000));
        }
    }

    QStringList remaining(int index) const
    {
        return filesIn(m_cams[index]->VideoPath(), QStringLiteral("*.avi"));
    }

    void startRecording()
    {
        for (int index : {0, 1}) {
            ASSERT_TRUE(m_cams[index]->connect());
            m_cams[index]->getViewer()->startRec();
            ASSERT_TRUE(m_cams[index]->isRecording());
        }
    }

    Camera *m_cams[2] = {};
    QStringList m_alarms;
    QObject m_context;
};

// The drive of rec/ as an injected file-system query reports it: short of space or not.
class StorageManagerTest : public StorageManagerFixture
{
protected:
    void SetUp() override
    {
        LiveStationFixture::SetUp();
        FileSysUtil::setSpaceQuery([this](const QString &folder) {
            const bool onRecordingDrive = folder.startsWith(path("rec"));
            return std::optional<FileSysUtil::DriveSpace>(
                {onRecordingDrive ? QStringLiteral("/rec") : QStringLiteral("/"),
                 onRecordingDrive ? m_freeBytes.load() : 1ULL << 40, 1ULL << 40});
        });
        startCameras();
    }

    static constexpr quint64 kShort = 50ULL << 20; // below the 100 MB default
    // Asked on the storage pass's worker while the test thread waits for the pass.
    std::atomic<quint64> m_freeBytes = kShort;
};

// Both cameras record into rec/shared.
class StorageManagerSharedFolderTest : public StorageManagerTest
{
protected:
    void SetUp() override
    {
        LiveStationFixture::SetUp();
        FileSysUtil::setSpaceQuery([this](const QString &) {
            return std::optional<FileSysUtil::DriveSpace>(
                {QStringLiteral("/rec"), m_freeBytes.load(), 1ULL << 40});
        });
        startCameras(true);
    }
};

TEST_F(StorageManagerSharedFolderTest, each_camera_loses_only_its_own_oldest_wherever_it_lies)
{
    makeFile(0, "r-2_!0__2026_1_1_0_0_0_0.avi", 500);
    makeFile(0, "r-1_!0__2026_1_1_1_0_0_0.avi", 400);
    makeFile(0, "r-1_!0_1/r-1_!0__2026_1_1_2_0_0_0.avi", 450); // the 5001st file on
    makeFile(0, "r-2_!0__2026_1_1_3_0_0_0.avi", 300);
    makeFile(0, "r-2_!0_1/r-2_!0__2026_1_1_4_0_0_0.avi", 350);
    startRecording();

    StorageManager manager;
    runPass(manager);
    EXPECT_EQ(remaining(0),
              (QStringList{"r-1_!0__2026_1_1_1_0_0_0.avi", "r-2_!0__2026_1_1_3_0_0_0.avi"}));
    EXPECT_EQ(filesIn(path("rec/shared/r-2_!0_1"), "*.avi").size(), 1);
    runPass(manager);
    EXPECT_EQ(remaining(0), QStringList{"r-2_!0__2026_1_1_3_0_0_0.avi"});
    EXPECT_TRUE(filesIn(path("rec/shared/r-2_!0_1"), "*.avi").isEmpty());
    EXPECT_TRUE(filesIn(path("rec/shared/r-1_!0_1"), "*.avi").isEmpty());
}

TEST_F(StorageManagerTest, short_drive_loses_each_recording_cameras_oldest_own_file)
{
    makeFile(0, "holiday.avi", 500);                  // foreign: never deleted
    makeFile(0, "r-2_!0__2026_1_1_0_0_0_0.avi", 400); // camera 2's, in camera 1's folder
    makeFile(0, "r-1_!1__2026_1_1_1_0_0_0.avi", 300);
    makeFile(0, "r-1_!0_End2026_1_1_2_0_0_0.avi", 200);
    makeFile(0, "r-1_!0__2026_1_1_3_0_0_0.avi", 100);
    makeFile(1, "r-2_!0__2026_1_1_1_0_0_0.avi", 300);
    makeFile(1, "r-2_!0__2026_1_1_2_0_0_0.avi", 200);
    startRecording();

    StorageManager manager;
    runPass(manager);
    EXPECT_EQ(m_alarms, QStringList{"Low free disk space (/rec)"}); // one per drive
    EXPECT_EQ(remaining(0),
              (QStringList{"holiday.avi", "r-1_!0_End2026_1_1_2_0_0_0.avi",
                           "r-1_!0__2026_1_1_3_0_0_0.avi", "r-2_!0__2026_1_1_0_0_0_0.avi"}));
    EXPECT_EQ(remaining(1), QStringList{"r-2_!0__2026_1_1_2_0_0_0.avi"});

    // The deletion runs on every pass, the alarm on every twelfth.
    for (int pass = 2; pass <= 12; ++pass)
        runPass(manager);
    EXPECT_EQ(m_alarms.size(), 1);
    EXPECT_EQ(remaining(0), (QStringList{"holiday.avi", "r-2_!0__2026_1_1_0_0_0_0.avi"}));
    EXPECT_TRUE(remaining(1).isEmpty());
    runPass(manager);
    EXPECT_EQ(m_alarms.size(), 2);
}

// Camera 1 writes files faster than one a pass frees: its drive has less room at every pass.
TEST_F(StorageManagerTest, a_drive_that_falls_behind_catches_up_within_one_pass)
{
    const auto name = [](int camera, int n) { // two-digit hours: names sort as times do
        return QStringLiteral("r-%1_!0__2026_1_1_%2_0_0_0.avi").arg(camera).arg(10 + n);
    };
    for (int n = 0; n < 12; ++n)
        makeFile(0, name(1, n), 300 - 10 * n);
    for (int n = 0; n < 3; ++n)
        makeFile(1, name(2, n), 300 - 10 * n);
    startRecording();

    StorageManager manager;
    runPass(manager); // nothing to compare with yet: one file each
    EXPECT_EQ(remaining(0).size(), 11);
    EXPECT_EQ(remaining(1).size(), 2);

    m_freeBytes = kShort - (10ULL << 20);
    runPass(manager); // oldest first, at most kMostDeletionsPerCamera each
    QStringList newest;
    for (int n = 1 + StoragePass::kMostDeletionsPerCamera; n < 12; ++n)
        newest << name(1, n);
    EXPECT_EQ(remaining(0), newest);
    EXPECT_TRUE(remaining(1).isEmpty());

    runPass(manager); // no less room than the last pass left: one file again
    EXPECT_EQ(remaining(0).size(), newest.size() - 1);
}

TEST_F(StorageManagerTest, file_held_open_is_never_deleted)
{
    makeFile(0, "r-1_!0__2026_1_1_1_0_0_0.avi", 300);
    makeFile(0, "r-1_!0__2026_1_1_2_0_0_0.avi", 200);
    startRecording();
    QFile inProgress(m_cams[0]->VideoPath() + "/r-1_!0__2026_1_1_1_0_0_0.avi");
    ASSERT_TRUE(inProgress.open(QIODevice::Append));

    StorageManager manager;
    runPass(manager);
    EXPECT_EQ(remaining(0), QStringList{"r-1_!0__2026_1_1_1_0_0_0.avi"});
}

TEST_F(StorageManagerTest, without_continuous_recording_or_when_idle_only_the_alarm)
{
    makeFile(0, "r-1_!0__2026_1_1_1_0_0_0.avi", 300);
    makeFile(1, "r-2_!0__2026_1_1_1_0_0_0.avi", 300);
    ASSERT_TRUE(m_cams[0]->connect());
    m_cams[0]->getViewer()->startRec();
    ASSERT_TRUE(m_cams[1]->connect()); // connected, not recording

    AppConfigNS::appConfig().ContRec = false;
    StorageManager manager;
    runPass(manager);
    EXPECT_EQ(m_alarms.size(), 1);
    EXPECT_EQ(remaining(0).size(), 1);

    AppConfigNS::appConfig().ContRec = true;
    runPass(manager);
    EXPECT_TRUE(remaining(0).isEmpty());
    EXPECT_EQ(remaining(1).size(), 1);
}

TEST_F(StorageManagerTest, enough_space_or_nobody_logged_in_does_nothing)
{
    makeFile(0, "r-1_!0__2026_1_1_1_0_0_0.avi", 300);
    startRecording();
    m_freeBytes = 1ULL << 30;
    StorageManager manager;
    runPass(manager);
    m_freeBytes = kShort;
    Authority::resetCurrentUser();
    runPass(manager);
    EXPECT_TRUE(m_alarms.isEmpty());
    EXPECT_EQ(remaining(0).size(), 1);
}

TEST_F(StorageManagerTest, each_start_of_a_recording_on_a_short_drive_deletes_one_file)
{
    makeFile(0, "r-1_!0__2026_1_1_1_0_0_0.avi", 300);
    makeFile(0, "r-1_!0__2026_1_1_2_0_0_0.avi", 200);
    makeFile(0, "r-1_!0__2026_1_1_3_0_0_0.avi", 100);
    ASSERT_TRUE(m_cams[0]->connect());
    ASSERT_TRUE(m_cams[0]->startRec());
    RecordingIndex::instance().waitUntilIdle();
    EXPECT_EQ(remaining(0).size(), 2);
    m_freeBytes = 1ULL << 30; // room again: a start deletes nothing
    ASSERT_TRUE(m_cams[0]->stopRec());
    ASSERT_TRUE(m_cams[0]->startRec());
    RecordingIndex::instance().waitUntilIdle();
    EXPECT_EQ(remaining(0).size(), 2);
    m_freeBytes = kShort;
    ASSERT_TRUE(m_cams[0]->stopRec());
    ASSERT_TRUE(m_cams[0]->startRec());
    RecordingIndex::instance().waitUntilIdle();
    EXPECT_EQ(remaining(0), QStringList{"r-1_!0__2026_1_1_3_0_0_0.avi"});
}

// rec/ is a tmpfs of 16 MiB the test mounts itself, asked through statvfs like any drive. Needs
// root; other runs rely on the injected query above for the same rules.
class StorageManagerOnTmpfsTest : public StorageManagerFixture
{
protected:
    static constexpr qint64 kMiB = 1 << 20;

    void SetUp() override
    {
        LiveStationFixture::SetUp();
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting a tmpfs needs root; StorageManagerTest covers the same "
                            "rules through an injected file-system query";
        const QByteArray mountPoint = QFile::encodeName(path("rec"));
        ASSERT_TRUE(QDir().mkpath(path("rec")));
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                    "size=16m,mode=0700") != 0)
            GTEST_SKIP() << "could not mount a tmpfs on " << mountPoint.constData() << ": "
                         << std::strerror(errno);
        m_mounted = mountPoint;
        AppConfigNS::appConfig().FreeSpaceAlertSize = 5; // MB
        startCameras();
    }

    void TearDown() override
    {
        LiveStationFixture::TearDown(); // the controls close their files first
        if (!m_mounted.isEmpty()) {
            EXPECT_EQ(::umount2(m_mounted.constData(), MNT_DETACH), 0) << std::strerror(errno);
        }
    }

    QByteArray m_mounted;
};

TEST_F(StorageManagerOnTmpfsTest, short_drive_loses_oldest_own_recordings_until_space_returns)
{
    // 14 of 16 MiB in use: about 2 MB free, short of the 5 MB asked for; one deletion of 2 MiB
    // leaves it short, two make room.
    makeFile(0, "holiday.avi", 900, 2 * kMiB);                  // foreign: never deleted
    makeFile(0, "r-1_!1__2026_1_1_1_0_0_0.avi", 300, 2 * kMiB); // held open below
    makeFile(0, "r-1_!0__2026_1_1_2_0_0_0.avi", 200, 2 * kMiB);
    makeFile(0, "r-1_!0__2026_1_1_3_0_0_0.avi", 100, 2 * kMiB);
    makeFile(1, "r-2_!0__2026_1_1_1_0_0_0.avi", 300, 2 * kMiB);
    makeFile(1, "r-2_!0__2026_1_1_2_0_0_0.avi", 200, 2 * kMiB);
    makeFile(1, "r-2_!0__2026_1_1_3_0_0_0.avi", 100, 2 * kMiB);
    startRecording();
    QFile inProgress(m_cams[0]->VideoPath() + "/r-1_!1__2026_1_1_1_0_0_0.avi");
    ASSERT_TRUE(inProgress.open(QIODevice::Append));

    StorageManager manager;
    runPass(manager);
    const QString alarm = QStringLiteral("Low free disk space (%1)").arg(path("rec"));
    EXPECT_EQ(m_alarms, QStringList{alarm}); // two cameras, one file system: one alarm
    EXPECT_EQ(remaining(0), (QStringList{"holiday.avi", "r-1_!0__2026_1_1_3_0_0_0.avi",
                                         "r-1_!1__2026_1_1_1_0_0_0.avi"}));
    EXPECT_EQ(remaining(1),
              (QStringList{"r-2_!0__2026_1_1_2_0_0_0.avi", "r-2_!0__2026_1_1_3_0_0_0.avi"}));

    // About 6 MB free now: the next passes leave everything alone.
    const QStringList afterFirst = remaining(0) + remaining(1);
    runPass(manager);
    runPass(manager);
    EXPECT_EQ(remaining(0) + remaining(1), afterFirst);
    EXPECT_EQ(m_alarms.size(), 1);

    // Short again: each recording camera loses its oldest own file once more, and this pass is
    // not an alarm pass.
    makeFile(0, "r-1_!0__2026_1_1_4_0_0_0.avi", 50, 2 * kMiB);
    makeFile(1, "r-2_!0__2026_1_1_4_0_0_0.avi", 50, 2 * kMiB);
    runPass(manager);
    EXPECT_EQ(remaining(0), (QStringList{"holiday.avi", "r-1_!0__2026_1_1_4_0_0_0.avi",
                                         "r-1_!1__2026_1_1_1_0_0_0.avi"}));
    EXPECT_EQ(remaining(1),
              (QStringList{"r-2_!0__2026_1_1_3_0_0_0.avi", "r-2_!0__2026_1_1_4_0_0_0.avi"}));
    EXPECT_EQ(m_alarms.size(), 1);
}

} // namespace
