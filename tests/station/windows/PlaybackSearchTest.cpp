// SPDX-License-Identifier: MIT
#include "RecordingDetails.h"
#include "RecordingFixtures.h"
#include "RecordingSearch.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// The optional second lets the fixture place a recording at 9:59:59, one second before the 10:00
// bound.
QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute, second));
}

// Only file names are compared, so expectations do not depend on the temporary folder's path.
QStringList names(const std::vector<RecordingRow> &rows)
{
    QStringList out;
    for (const RecordingRow &row : rows) {
        out << QFileInfo(row.path).fileName();
    }
    return out;
}

// Files are written at 9:59:59, 10:00, 10:30, 10:45 (mkv) and 11:00. The cases below expect the
// mkv in results, while the part file and the jpg never appear.
class RecordingSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        using RecordingFixtures::writeRecording;
        ASSERT_TRUE(writeRecording(file("r-1_!0__2026_03_01_09_59_59_000.avi"), 5, at(9, 59, 59)));
        ASSERT_TRUE(writeRecording(file("r-1_!0__2026_03_01_10_00_00_000.avi"), 5, at(10, 0)));
        ASSERT_TRUE(writeRecording(file("r-1_!1__2026_03_01_10_30_00_000.avi"), 60, at(10, 30)));
        ASSERT_TRUE(writeRecording(file("r-1_!0__2026_03_01_11_00_00_000.avi"), 5, at(11, 0)));
        // An RTSP camera's recording is a Matroska file; its partial file is not a recording.
        ASSERT_TRUE(RecordingFixtures::writeFile(file("r-1_!0__2026_03_01_10_45_00_000.mkv"), "mkv",
                                                 at(10, 45)));
        ASSERT_TRUE(RecordingFixtures::writeFile(file(".mkv-Xy12Ab.part"), "mkv", at(10, 50)));
        // Only AVI files are recordings.
        ASSERT_TRUE(RecordingFixtures::writeFile(file("s-1_!0__2026_03_01_10_10_00_000.jpg"),
                                                 "jpeg", at(10, 10)));
    }

    QString file(const QString &name) const { return m_dir.filePath(name); }

    // QTemporaryDir deletes its folder when destroyed, so each test starts with fresh files.
    QTemporaryDir m_dir;
};

TEST_F(RecordingSearchTest, start_is_inclusive_and_end_exclusive)
{
    struct Case {
        const char *name;
        QDateTime start;
        QDateTime end;
        QStringList expected;
    };
    // Worked bounds: from 10:00 to 11:00, 10:00 is in and 11:00 is out. Start 10:00:00.999 drops
    // to 10:00:00, keeping 10:00, and end 10:30:00.500 drops to 10:30:00, which excludes 10:30.
    const Case cases[] = {
        {"bounds on recordings",
         at(10, 0),
         at(11, 0),
         {"r-1_!0__2026_03_01_10_45_00_000.mkv", "r-1_!1__2026_03_01_10_30_00_000.avi",
          "r-1_!0__2026_03_01_10_00_00_000.avi"}},
        {"all, newest first",
         at(9, 0),
         at(12, 0),
         {"r-1_!0__2026_03_01_11_00_00_000.avi", "r-1_!0__2026_03_01_10_45_00_000.mkv",
          "r-1_!1__2026_03_01_10_30_00_000.avi", "r-1_!0__2026_03_01_10_00_00_000.avi",
          "r-1_!0__2026_03_01_09_59_59_000.avi"}},
        {"start equals end", at(10, 0), at(10, 0), {}},
        {"start after end", at(12, 0), at(9, 0), {}},
        {"milliseconds of the bounds are dropped",
         at(10, 0).addMSecs(999),
         at(10, 30).addMSecs(500),
         {"r-1_!0__2026_03_01_10_00_00_000.avi"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(names(RecordingSearch::searchVideos(m_dir.path(), 1, c.start, c.end)), c.expected)
            << c.name;
    }
}

TEST_F(RecordingSearchTest, rows_carry_length_flags_and_start)
{
    // The camera number 7 is passed through into the rows as given, though the file name says
    // camera 1.
    const auto rows = RecordingSearch::searchVideos(m_dir.path(), 7, at(10, 30), at(10, 31));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cameraNum, 7);
    EXPECT_EQ(rows[0].path, file("r-1_!1__2026_03_01_10_30_00_000.avi"));
    EXPECT_EQ(rows[0].lengthSeconds, 60);
    EXPECT_EQ(rows[0].flags, 1);
    // Times count in 100-nanosecond units, so a 60-second length puts the start 600,000,000 units
    // before the last write.
    EXPECT_EQ(rows[0].lastWrite - rows[0].startFileTime(), 60LL * 10'000'000);
}

// The length column of a stream camera's recording comes from its Matroska head.
TEST_F(RecordingSearchTest, a_matroska_recordings_length_is_read_from_its_head)
{
    const QString mkv = file("r-1_!0__2026_03_01_12_00_00_000.mkv");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VARNEX_TEST_DATA_DIR "/recording_3s.mkv"), mkv));
    // The copy is given a last write of 12:00 so that the 12:00 to 12:01 search finds it.
    RecordingFixtures::setLastWrite(mkv, at(12, 0));
    const auto rows = RecordingSearch::searchVideos(m_dir.path(), 1, at(12, 0), at(12, 1));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].lengthSeconds, 3);
    EXPECT_EQ(rows[0].lastWrite - rows[0].startFileTime(), 3LL * 10'000'000);
    // One still being written or cut short has no length to show, as an AVI file's.
    const auto unread =
        RecordingSearch::searchVideos(m_dir.path(), 1, at(10, 45), at(10, 46), {}, false);
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_EQ(unread[0].length(), 0);
}

TEST_F(RecordingSearchTest, a_cancelled_search_stops)
{
    // The cancel check answers true from the start, so the search returns no rows.
    const auto rows =
        RecordingSearch::searchVideos(m_dir.path(), 1, at(9, 0), at(12, 0), [] { return true; });
    EXPECT_TRUE(rows.empty());
}

TEST(RecordingDetails, labels_for_each_flag_combination)
{
    struct Case {
        qint32 flags;
        const char *expected;
    };
    // Flags bits 1, 2 and 4 map to Motion, Sensor and Manual, always in that order, each tag
    // followed by a space; zero gives "None".
    const Case cases[] = {
        {0, "Alerts: None"},
        {1, "Alerts: [Motion] "},
        {2, "Alerts: [Sensor] "},
        {4, "Alerts: [Manual] "},
        {3, "Alerts: [Motion] [Sensor] "},
        {5, "Alerts: [Motion] [Manual] "},
        {6, "Alerts: [Sensor] [Manual] "},
        {7, "Alerts: [Motion] [Sensor] [Manual] "},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RecordingDetails::alertsText(c.flags), QString::fromLatin1(c.expected))
            << c.flags;
    }
}

TEST(RecordingDetails, time_camera_and_length_lines)
{
    CameraFO::ParsedName name;
    name.cameraNum = QStringLiteral("12");
    name.year = 2026;
    name.month = 3;
    name.day = 1;
    name.hour = 8;
    name.minute = 5;
    name.second = 9;
    name.millisecond = 7;
    // timeText pads each field: 8:05:09 becomes "08:05:09", milliseconds 7 become "007", and two
    // spaces separate the date from the time.
    EXPECT_EQ(RecordingDetails::timeText(name), "Start Time: 2026-03-01  08:05:09.007");
    EXPECT_EQ(RecordingDetails::cameraText(name), "Camera: 12");
    EXPECT_EQ(RecordingDetails::lengthText(42), "Length: 42");
}

} // namespace
