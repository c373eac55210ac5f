// SPDX-License-Identifier: MIT
#include "AppEvent.h"
#include "Camera.h"
#include "CameraEvents.h"
#include "PassWorker.h"
#include "StationFixture.h"
#include "StorageManager.h"

#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <memory>

#include <utime.h>

using namespace std::chrono_literals;

namespace
{

constexpr qint64 kGB = 1000LL * 1000 * 1000;
constexpr qint64 kRequired = 100LL * 1048576; // the default alarm at 100 MB
const QString kMount = QStringLiteral("/media/rec");

// A recording drive of one camera, its free space set by the test, and a clock the test moves.
class StorageManagerForecast : public StationFixture
{
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        QFile lang(AppPaths::langFile());
        ASSERT_TRUE(lang.open(QIODevice::Append));
        lang.write("93S=%1: %2 days left at %3 GB/day\n94S=%1: keeps %2 days of recordings\n"
                   "95S=%1: not filling up\n96S=%1: measuring how fast it fills\n"
                   "116M=Low free disk space expected within %1 days\n");
        lang.close();
        LangStrNS::setLangFile(AppPaths::langFile());
        CameraNS::createCamera(0);
        m_folder = path("rec/cam1");
        QDir().mkpath(m_folder);
        CameraNS::getCamera(0)->setVideoPath(m_folder);
        FileSysUtil::setSpaceQuery([free = m_free, rec = path("rec")](const QString &folder) {
            if (!folder.startsWith(rec))
                return std::optional<FileSysUtil::DriveSpace>();
            return std::optional<FileSysUtil::DriveSpace>(
                {kMount, quint64(free->load()), 1000 * quint64(kGB)});
        });
        StationClock::setSource([this] { return m_now; });
        ASSERT_TRUE(Authority::login(QStringLiteral("admin"), QStringLiteral("admin")));
        QObject::connect(&CameraEvents::instance(), &CameraEvents::storageAlarm, &m_context,
                         [this](const std::shared_ptr<AppEvent> &event) {
                             if (event)
                                 m_events << event->Desc();
                         });
    }

    void TearDown() override
    {
        EXPECT_TRUE(PassWorker::waitForAllPasses(10s));
        StationFixture::TearDown();
    }

    void pass(StorageManager &manager)
    {
        QSignalSpy finished(&manager, &StorageManager::passFinished);
        manager.runPass();
        ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    }

    // A recording of camera 1 last written the given time before the clock's now.
    void recording(const QString &name, std::chrono::seconds age)
    {
        const QString file = QDir(m_folder).filePath(name);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.close();
        struct utimbuf times {
        };
        times.actime = time_t(m_now.toSecsSinceEpoch() - age.count());
        times.modtime = times.actime;
        ASSERT_EQ(utime(QFile::encodeName(file).constData(), &times), 0);
    }

    std::shared_ptr<std::atomic<qint64>> m_free = std::make_shared<std::atomic<qint64>>(0);
    QDateTime m_now = QDateTime(QDate(2026, 3, 1), QTime(12, 0));
    QString m_folder;
    QStringList m_events;
    QObject m_context;
};

// A drive filling at 24 GB a day, sampled every hour: the event comes once when it falls below
// three days, again only after the drive stopped filling and came back below.
TEST_F(StorageManagerForecast, event_once_each_time_the_days_left_fall_below_the_setting)
{
    AppConfigNS::appConfig().ContRec = false;
    ASSERT_EQ(AppConfigNS::appConfig().ForecastAlertDays, 3);
    StorageManager manager;
    struct Step {
        double headroomGB; // free space above the alarm level
        int events;        // forecast events raised so far
        const char *text;
    };
    const Step steps[] = {
        {74.6, 0, "/media/rec: measuring how fast it fills"},
        {73.6, 0, "/media/rec: 3.1 days left at 24.0 GB/day"},
        {72.6, 0, nullptr},
        {71.6, 1, "/media/rec: 3.0 days left at 24.0 GB/day"},
        {70.6, 1, nullptr},
        {80.6, 1, "/media/rec: not filling up"}, // recordings deleted by hand
        {79.6, 1, nullptr},
        {78.6, 1, nullptr},
        {77.6, 1, nullptr},
        {76.6, 1, nullptr},
        {75.6, 1, nullptr},
        {74.6, 1, nullptr},
        {73.6, 1, nullptr},
        {72.6, 1, nullptr},
        {71.6, 2, nullptr},
        {70.6, 2, nullptr},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.headroomGB);
        m_free->store(kRequired + qint64(step.headroomGB * double(kGB)));
        pass(manager);
        EXPECT_EQ(m_events.size(), step.events);
        if (step.text != nullptr) {
            EXPECT_EQ(manager.driveForecastTexts(), QStringList({QString::fromUtf8(step.text)}));
        }
        m_now = m_now.addSecs(3600);
    }
    ASSERT_EQ(m_events.size(), 2);
    EXPECT_EQ(m_events[0], QStringLiteral("Low free disk space expected within 3.0 days (") +
                               kMount + QLatin1Char(')'));
    EXPECT_EQ(DriveForecastSource::current(), &manager);
}

TEST_F(StorageManagerForecast, setting_of_zero_or_continuous_recording_raises_no_event)
{
    for (const bool contRec : {false, true}) {
        SCOPED_TRACE(contRec);
        AppConfigNS::appConfig().ContRec = contRec;
        AppConfigNS::appConfig().ForecastAlertDays = contRec ? 3 : 0;
        StorageManager manager;
        for (const double headroomGB : {2.0, 1.0, 0.5}) {
            m_free->store(kRequired + qint64(headroomGB * double(kGB)));
            pass(manager);
            m_now = m_now.addSecs(3600);
        }
        EXPECT_TRUE(m_events.isEmpty());
    }
}

// With continuous recording on, what counts is how old the oldest recording still kept is.
TEST_F(StorageManagerForecast, continuous_recording_shows_the_days_of_recordings_kept)
{
    AppConfigNS::appConfig().ContRec = true;
    const int num = CameraNS::getCamera(0)->Num();
    const QString prefix = QStringLiteral("r-%1_!0__").arg(num);
    recording(prefix + QStringLiteral("2026_2_19_0_0_0_0.avi"), std::chrono::hours(235)); // 9.8 d
    recording(prefix + QStringLiteral("2026_2_25_0_0_0_0.avi"), std::chrono::hours(100));
    recording(QStringLiteral("r-99_!0__2026_1_1_0_0_0_0.avi"),
              std::chrono::hours(900)); // not its own
    m_free->store(500 * kGB);
    StorageManager manager;
    pass(manager);
    EXPECT_EQ(manager.driveForecastTexts(),
              QStringList({QStringLiteral("/media/rec: keeps 9.8 days of recordings")}));
}

} // namespace
