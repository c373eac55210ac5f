// SPDX-License-Identifier: MIT
#include "Schedule.h"
#include "CameraDAO.h"
#include "IniFile.h"
#include "LiveStationFixture.h"
#include "ScheduleDAO.h"
#include "ScheduleItemNS.h"
#include "ScheduleNS.h"
#include "ScheduleTimer.h"

namespace
{

class ScheduleDAOTest : public StationFixture
{
protected:
    std::shared_ptr<Schedule> loaded(const QString &value)
    {
        IniFile document;
        document.setText(QStringLiteral("Camera2"), QStringLiteral("SCHEDULE"), value);
        m_camera = std::make_unique<Camera>(1);
        auto schedule = ScheduleNS::createSchedule(m_camera.get());
        m_loadOk = ScheduleDAO::load(*schedule, document);
        return schedule;
    }
    std::unique_ptr<Camera> m_camera;
    bool m_loadOk = false;
};

TEST_F(ScheduleDAOTest, load_takes_at_most_eleven_items_and_stops_at_a_bad_one)
{
    const struct {
        const char *value;
        std::size_t items;
        bool ok;
    } cases[] = {
        {"", 0, true},
        {"   ", 0, true},
        {"0,8,-1,-1,2,0", 1, true},
        {"1,1,1,1,1,1;2,2,2,2,2,2;3,3,3,3,3,3;4,4,4,4,4,4;5,5,5,5,5,5;6,6,6,6,6,6;"
         "7,7,7,7,7,7;8,8,8,8,8,8;9,9,9,9,9,9;10,10,10,10,10,10;11,11,11,11,11,11;"
         "12,12,12,12,12,12",
         11, true},
        {"0,8,-1,-1,2,0;0,8,-1", 1, false},
        {"0,8,-1,-1,2,0;99999,1,1,1,1,1;1,1,1,1,1,1", 1, false},
    };
    for (const auto &c : cases) {
        const auto schedule = loaded(QString::fromLatin1(c.value));
        EXPECT_EQ(schedule->getItems().size(), c.items) << c.value;
        EXPECT_EQ(m_loadOk, c.ok) << c.value;
        for (const auto &item : schedule->getItems())
            EXPECT_EQ(item->getSchedule(), schedule.get());
    }
}

TEST_F(ScheduleDAOTest, save_writes_items_in_order)
{
    Camera camera(1);
    auto schedule = ScheduleNS::createSchedule(&camera);
    for (const auto &fields :
         {std::array<int, 6>{5, 6, -1, -1, -1, 10}, std::array<int, 6>{7, -1, 1, 1, -1, 20}}) {
        auto item = ScheduleItemNS::createItem(schedule.get());
        item->setMinute(qint16(fields[0]));
        item->setHour(qint16(fields[1]));
        item->setDay(qint16(fields[2]));
        item->setMonth(qint16(fields[3]));
        item->setWeekDay(qint16(fields[4]));
        item->setDuration(fields[5]);
    }
    IniFile document;
    ScheduleDAO::save(*schedule, document);
    EXPECT_EQ(document.text("Camera2", "SCHEDULE", "?", 1024),
              QStringLiteral("5,6,-1,-1,-1,10;7,-1,1,1,-1,20"));

    ASSERT_TRUE(schedule->rmvItem(1));
    EXPECT_FALSE(schedule->rmvItem(2));
    schedule->rmvItem(1);
    ScheduleDAO::save(*schedule, document);
    EXPECT_EQ(document.text("Camera2", "SCHEDULE", "?", 1024), QString());
    EXPECT_EQ(ScheduleNS::createSchedule(nullptr), nullptr);
    EXPECT_EQ(ScheduleItemNS::createItem(nullptr), nullptr);
}

// The schedule timer against a connected camera, with the station's clock set by the test.
class ScheduleTimingTest : public LiveStationFixture
{
protected:
    void SetUp() override
    {
        LiveStationFixture::SetUp();
        StationClock::setSource([this] { return m_now; });
        makeControls({0});
        const auto &sim = startSim(0);
        m_camera = configureCamera(0, sim.port());
        ASSERT_TRUE(m_camera->connect());
        ASSERT_TRUE(m_camera->isConnected());
    }

    void addItem(int minute, int hour, int day, int month, int weekDay, int duration)
    {
        auto item = ScheduleItemNS::createItem(m_camera->getSchedule());
        item->setMinute(qint16(minute));
        item->setHour(qint16(hour));
        item->setDay(qint16(day));
        item->setMonth(qint16(month));
        item->setWeekDay(qint16(weekDay));
        item->setDuration(duration);
    }

    // A tick of the schedule timer at the given time; whether the camera records after it.
    bool tickAt(const QDateTime &time)
    {
        m_now = time;
        m_timer.runPass();
        return m_camera->isRecording();
    }

    QDateTime m_now;
    Camera *m_camera = nullptr;
    ScheduleTimer m_timer;
};

// Saturday 2026-12-12 and Monday 2026-12-14.
const QDate kSaturday(2026, 12, 12);
const QDate kMonday(2026, 12, 14);

TEST_F(ScheduleTimingTest, item_at_20_30_runs_600_seconds_once_that_day)
{
    addItem(30, 20, -1, -1, -1, 600);
    EXPECT_FALSE(tickAt(QDateTime(kSaturday, QTime(20, 29, 55))));
    EXPECT_TRUE(tickAt(QDateTime(kSaturday, QTime(20, 30, 5))));
    EXPECT_TRUE(tickAt(QDateTime(kSaturday, QTime(20, 40, 4))));
    EXPECT_FALSE(tickAt(QDateTime(kSaturday, QTime(20, 40, 5))));
    EXPECT_FALSE(tickAt(QDateTime(kSaturday, QTime(20, 40, 15))));
    EXPECT_FALSE(tickAt(QDateTime(kSaturday, QTime(23, 59, 55))));
}

TEST_F(ScheduleTimingTest, every_minute_item_restarts_in_the_next_minute)
{
    addItem(-1, -1, -1, -1, -1, 30);
    EXPECT_TRUE(tickAt(QDateTime(kSaturday, QTime(10, 0, 0))));
    EXPECT_TRUE(tickAt(QDateTime(kSaturday, QTime(10, 0, 20))));
    EXPECT_FALSE(tickAt(QDateTime(kSaturday, QTime(10, 0, 30))));
    EXPECT_FALSE(tickAt(QDateTime(kSaturday, QTime(10, 0, 50)))); // same minute: not again
    EXPECT_TRUE(tickAt(QDateTime(kSaturday, QTime(10, 1, 0))));
}

TEST_F(ScheduleTimingTest, monday_8_00_item_never_ends_by_itself)
{
    addItem(0, 8, -1, -1, 2, 0);
    EXPECT_FALSE(tickAt(QDateTime(kSaturday, QTime(8, 0, 5))));
    EXPECT_TRUE(tickAt(QDateTime(kMonday, QTime(8, 0, 5))));
    EXPECT_TRUE(tickAt(QDateTime(kMonday.addDays(1), QTime(8, 0, 5))));
    EXPECT_TRUE(m_camera->getSchedule()->getItems().front()->isRunning());
}

TEST_F(ScheduleTimingTest, earlier_item_ending_stops_the_recording_a_later_one_keeps_running)
{
    addItem(0, 8, -1, -1, -1, 60);   // A
    addItem(0, 8, -1, -1, -1, 3600); // B
    const auto &items = m_camera->getSchedule()->getItems();
    EXPECT_TRUE(tickAt(QDateTime(kSaturday, QTime(8, 0, 2))));
    EXPECT_TRUE(items[0]->isRunning() && items[1]->isRunning());
    EXPECT_FALSE(tickAt(QDateTime(kSaturday, QTime(8, 1, 2))));
    EXPECT_FALSE(items[0]->isRunning());
    EXPECT_TRUE(items[1]->isRunning());

    // Recording again by hand: B's end at about 9:00 stops it a second time.
    ASSERT_TRUE(m_camera->startRec());
    EXPECT_TRUE(tickAt(QDateTime(kSaturday, QTime(8, 59, 52))));
    EXPECT_FALSE(tickAt(QDateTime(kSaturday, QTime(9, 0, 2))));
    EXPECT_FALSE(items[1]->isRunning());
}

TEST_F(ScheduleTimingTest, a_camera_not_connected_neither_starts_nor_stops)
{
    addItem(-1, -1, -1, -1, -1, 30);
    EXPECT_TRUE(tickAt(QDateTime(kSaturday, QTime(10, 0, 0))));
    ASSERT_TRUE(m_camera->disconnect());
    m_now = QDateTime(kSaturday, QTime(10, 5, 0));
    EXPECT_FALSE(m_camera->stopScheduledRec());
    EXPECT_FALSE(m_camera->startScheduledRec());
    EXPECT_TRUE(m_camera->getSchedule()->getItems().front()->isRunning());
}

} // namespace
