// SPDX-License-Identifier: MIT
#include "FileSysUtil.h"
#include "AviHeaderReader.h"
#include "CameraNS.h"
#include "DataFO.h"
#include "StationFixture.h"

#include <QDateTime>
#include <QFile>

#include <sys/stat.h>
#include <utime.h>

namespace
{

class FileSysUtilTest : public StationFixture
{
protected:
    // A file whose last write time is the given local time.
    void makeFile(const QString &name, const QDateTime &written, const QByteArray &bytes = "x")
    {
        // The scratch path comes from the fixture; parent folders are made first so names like
        // "rec/sub/inner.avi" can be written.
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        // Access and modification times are both set to the given local time, so searches that
        // compare last write times see exactly `written`.
        struct utimbuf times {
        };
        times.actime = time_t(written.toSecsSinceEpoch());
        times.modtime = times.actime;
        // utime takes the file name in the local 8-bit encoding, hence QFile::encodeName.
        ASSERT_EQ(utime(QFile::encodeName(file).constData(), &times), 0);
    }

    // Reduces search results to bare file names, so expectations compare ordered name lists only.
    static QStringList names(const std::vector<FileInfo> &files)
    {
        QStringList out;
        for (const FileInfo &f : files)
            out << f.Name;
        return out;
    }

    const QDate m_day{2026, 3, 14};
    // A local time on m_day shifted by dayOffset days, e.g. at(-1, 23, 59) is the minute before
    // m_day begins.
    QDateTime at(int dayOffset, int hour, int minute = 0) const
    {
        return QDateTime(m_day.addDays(dayOffset), QTime(hour, minute));
    }
};

// The files straddle both day edges: 23:59 the day before and 00:00 the next day must drop out,
// while 00:00 and 23:59 on m_day stay, so the window is [day start, next day start).
TEST_F(FileSysUtilTest, search_lists_one_day_newest_first_without_subfolders)
{
    makeFile("rec/day-before.avi", at(-1, 23, 59));
    makeFile("rec/morning.avi", at(0, 0, 0));
    makeFile("rec/noon.avi", at(0, 12));
    makeFile("rec/evening.avi", at(0, 23, 59));
    makeFile("rec/next-day.avi", at(1, 0, 0));
    makeFile("rec/noon.jpg", at(0, 12));
    // Written on m_day and matching the pattern's extension, but in a sub-folder, so it shows the
    // search does not descend.
    makeFile("rec/sub/inner.avi", at(0, 13));

    // Attribute 3 is compared with values from toFileTime, the same attribute the sort below uses,
    // and its conditions are ANDed.
    const std::vector<FileSearchCondition> oneDay{
        {3, FileSearchCondition::GreaterOrEqual, FileSysUtil::toFileTime(at(0, 0))},
        {3, FileSearchCondition::Less, FileSysUtil::toFileTime(at(1, 0))},
        {7, FileSearchCondition::Equal, 0}}; // an unknown attribute is ignored
    const std::vector<FileSortCondition> newestFirst{{3, false}};
    // A count of 0 puts no limit on the results.
    const auto found = FileSysUtil::searchFiles(path("rec/*.avi"), 0, &oneDay, &newestFirst);
    EXPECT_EQ(names(found), (QStringList{"evening.avi", "noon.avi", "morning.avi"}));
    ASSERT_FALSE(found.empty());
    // Path holds the folder of the match without the file name.
    EXPECT_EQ(found.front().Path, path("rec"));
    // The time round-trips through toFileTime and fromFileTime without losing minutes.
    EXPECT_EQ(FileSysUtil::fromFileTime(found.front().LastWriteTime), at(0, 23, 59));
}

TEST_F(FileSysUtilTest, search_operators_and_count_limit)
{
    for (int hour = 1; hour <= 5; ++hour)
        makeFile(QStringLiteral("rec/h%1.avi").arg(hour), at(0, hour));
    const std::vector<FileSortCondition> ascending{{3, true}};
    // Builds one condition against 03:00, so each operator's expected list shows which of h1..h5
    // lie on which side of it.
    const auto condition = [this](qint16 op) {
        return std::vector<FileSearchCondition>{{3, op, FileSysUtil::toFileTime(at(0, 3))}};
    };
    const struct {
        qint16 op;
        QStringList expected;
    } cases[] = {
        {FileSearchCondition::Equal, {"h3.avi"}},
        {FileSearchCondition::Greater, {"h4.avi", "h5.avi"}},
        {FileSearchCondition::GreaterOrEqual, {"h3.avi", "h4.avi", "h5.avi"}},
        {FileSearchCondition::Less, {"h1.avi", "h2.avi"}},
        {FileSearchCondition::LessOrEqual, {"h1.avi", "h2.avi", "h3.avi"}},
    };
    for (const auto &c : cases) {
        const auto conditions = condition(c.op);
        EXPECT_EQ(names(FileSysUtil::searchFiles(path("rec/*.avi"), 0, &conditions, &ascending)),
                  c.expected)
            << "operator " << c.op;
    }
    // With the ascending sort the limit of 2 keeps the two oldest, h1 and h2.
    EXPECT_EQ(names(FileSysUtil::searchFiles(path("rec/*.avi"), 2, nullptr, &ascending)),
              (QStringList{"h1.avi", "h2.avi"}));
    // Without a sort only the count is checked, since the order is not fixed.
    EXPECT_EQ(FileSysUtil::searchFiles(path("rec/*.avi"), 3, nullptr, nullptr).size(), 3U);
    // An empty pattern finds nothing instead of failing.
    EXPECT_TRUE(FileSysUtil::searchFiles(QString(), 0, nullptr, nullptr).empty());
}

TEST_F(FileSysUtilTest, oldest_file_goes_by_write_time_not_by_name)
{
    makeFile("rec/r-1_!0__2026_3_14_9_0_0_0.avi", at(0, 9));
    // If the oldest were picked by the time in the name, this file would go; by write time (11:00)
    // it is the newest.
    makeFile("rec/r-1_!0__2026_3_14_7_0_0_0.avi", at(0, 11)); // named earlier, written later
    makeFile("rec/r-1_!0__2026_3_14_8_0_0_0.avi", at(0, 8));
    // Asks for one deletion in rec; the 08:00 file is the oldest by write time.
    const auto deleted = FileSysUtil::deleteOldestFiles(path("rec"), QStringLiteral("*.avi"), 1);
    ASSERT_TRUE(deleted.has_value());
    EXPECT_EQ(names(*deleted), QStringList{"r-1_!0__2026_3_14_8_0_0_0.avi"});
    EXPECT_FALSE(QFile::exists(path("rec/r-1_!0__2026_3_14_8_0_0_0.avi")));
    EXPECT_EQ(FileSysUtil::searchFiles(path("rec/*.avi"), 0, nullptr, nullptr).size(), 2U);
    // A folder that does not exist gives no result at all, not an empty list.
    EXPECT_FALSE(FileSysUtil::deleteOldestFiles(path("missing"), QStringLiteral("*.avi"), 1));
}

TEST_F(FileSysUtilTest, free_space_thresholds_round_megabytes_half_to_even)
{
    constexpr quint64 kMB = 1048576;
    quint64 available = 0;
    quint64 total = 1000 * kMB;
    // Replaces the real drive query, so each case sets available and total through the captured
    // variables.
    FileSysUtil::setSpaceQuery([&](const QString &) {
        return std::optional<FileSysUtil::DriveSpace>({"/rec", available, total});
    });
    // enough holds only when both limits are met: the available space rounded to whole megabytes
    // is at least sizeMB, and it is at least percent of total.
    const struct {
        qint16 percent;
        qint32 sizeMB;
        quint64 available;
        quint64 total;
        bool enough;
    } cases[] = {
        {0, 100, quint64(99.4 * kMB), 1000 * kMB, false},
        {0, 100, quint64(99.5 * kMB), 1000 * kMB, true},
        {0, 100, 100 * kMB - 1, 1000 * kMB, true},
        {10, 100, 9 * 100000 * kMB / 100, 100000 * kMB, false}, // 9 % of a large drive
        {10, 100, 10 * 1000 * kMB / 100, 1000 * kMB, true},
    };
    for (const auto &c : cases) {
        AppConfigNS::appConfig().FreeSpaceAlertPercent = c.percent;
        AppConfigNS::appConfig().FreeSpaceAlertSize = c.sizeMB;
        available = c.available;
        total = c.total;
        EXPECT_EQ(FileSysUtil::hasFreeSpace(QStringLiteral("/rec/cam1")), c.enough)
            << c.available << " of " << c.total;
    }
    // When the drive cannot be queried, the answer is that there is space, so recording is not
    // held back.
    FileSysUtil::setSpaceQuery([](const QString &) { return std::nullopt; });
    EXPECT_TRUE(FileSysUtil::hasFreeSpace(QStringLiteral("/nowhere")));
}

TEST_F(FileSysUtilTest, drive_is_the_file_system_of_the_nearest_existing_folder)
{
    // The folder does not exist yet; the space comes from the nearest existing ancestor, here the
    // scratch folder.
    const auto space = FileSysUtil::driveSpace(path("not/yet/made"));
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->totalBytes, 0U);
    const auto parent = FileSysUtil::driveSpace(m_dir.path());
    ASSERT_TRUE(parent.has_value());
    EXPECT_EQ(space->mountPoint, parent->mountPoint);
    EXPECT_TRUE(m_dir.path().startsWith(space->mountPoint));

    EXPECT_TRUE(FileSysUtil::isValidDrive(path("not/yet/made")));
    // A relative path is refused.
    EXPECT_FALSE(FileSysUtil::isValidDrive(QStringLiteral("relative/cam1")));
    makeFile("plain.txt", at(0, 1));
    // A plain file where a folder is needed makes the path invalid.
    EXPECT_FALSE(FileSysUtil::isValidDrive(path("plain.txt/cam1")));
}

TEST_F(FileSysUtilTest, make_dirs_creates_every_level)
{
    EXPECT_TRUE(FileSysUtil::makeDirs(path("rec/cam2/new")));
    EXPECT_TRUE(QFileInfo(path("rec/cam2/new")).isDir());
}

TEST(DataFO, numbers_and_texts)
{
    // The first argument is the high 32 bits and the second the low 32 bits.
    EXPECT_EQ(DataFO::joinHalves(0xFFFFFFFFU, 0x80000000U), 0xFFFFFFFF80000000ULL);
    EXPECT_EQ(DataFO::cutAtNul(QStringLiteral("abc") + QChar(0) + "def"), QStringLiteral("abc"));
    // Bytes are divided by 1048576 and rounded half to even: 0.5 goes to 0, 1.5 to 2, and anything
    // past half, even one byte, rounds up.
    EXPECT_EQ(DataFO::toMegabytes(1048576 / 2), 0);     // half to even: 0
    EXPECT_EQ(DataFO::toMegabytes(3 * 1048576 / 2), 2); // half to even: 2
    EXPECT_EQ(DataFO::toMegabytes(1048576 / 2 + 1), 1);
}

TEST_F(FileSysUtilTest, avi_length_comes_from_the_video_stream_header)
{
    // RIFF AVI / LIST hdrl / avih, LIST strl / strh vids: 250 frames at 25 / s, then movi.
    QByteArray avi;
    // Little-endian 32-bit field, as RIFF chunks use.
    const auto u32 = [](quint32 v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = char((v >> (8 * i)) & 0xFF);
        return b;
    };
    // Main header: 40000 µs per frame (25 per second) and 250 total frames after 12 skipped bytes,
    // i.e. 10 s.
    QByteArray avih =
        "avih" + u32(56) + u32(40000) + QByteArray(12, 0) + u32(250) + QByteArray(56 - 20, 0);
    // Video stream header: rate 25000000 over scale 1000000 gives 25 frames per second, and a
    // length of 250 frames gives 10 s.
    QByteArray strh = "strh" + u32(56) + "vidsMJPG" + QByteArray(12, 0) + u32(1000000) +
                      u32(25000000) + u32(0) + u32(250) + QByteArray(56 - 36, 0);
    QByteArray strl = "LIST" + u32(quint32(4 + strh.size())) + "strl" + strh;
    QByteArray hdrl = "LIST" + u32(quint32(4 + avih.size() + strl.size())) + "hdrl" + avih + strl;
    QByteArray movi = "LIST" + u32(4) + "movi";
    // The RIFF size counts the "AVI " form type plus the hdrl and movi lists.
    avi = "RIFF" + u32(quint32(4 + hdrl.size() + movi.size())) + "AVI " + hdrl + movi;
    makeFile("rec/ten.avi", at(0, 1), avi);
    EXPECT_EQ(CameraNS::getAviLength(path("rec/ten.avi")), 10);

    // Without a video stream header the main header's frames and frame time count.
    QByteArray mainOnly = "RIFF" + u32(quint32(4 + 12 + avih.size())) + "AVI " + "LIST" +
                          u32(quint32(4 + avih.size())) + "hdrl" + avih;
    makeFile("rec/main.avi", at(0, 1), mainOnly);
    // The main header alone gives 250 × 40000 µs = 10 s.
    EXPECT_EQ(CameraNS::getAviLength(path("rec/main.avi")), 10);

    // A writer that puts 8 KiB before its video stream header: the stream header still wins
    // over the main header (20 s, not 10 s), though it lies past the first small read.
    QByteArray farStrh = "strh" + u32(56) + "vidsMJPG" + QByteArray(12, 0) + u32(1) + u32(25) +
                         u32(0) + u32(500) + QByteArray(56 - 36, 0);
    // The 8 KiB JUNK chunk puts the stream header past the start of the file.
    QByteArray junk = "JUNK" + u32(8192) + QByteArray(8192, 0);
    QByteArray farStrl = "LIST" + u32(quint32(4 + farStrh.size())) + "strl" + farStrh;
    QByteArray farHdrl = "LIST" + u32(quint32(4 + avih.size() + junk.size() + farStrl.size())) +
                         "hdrl" + avih + junk + farStrl;
    makeFile("rec/far.avi", at(0, 1),
             "RIFF" + u32(quint32(4 + farHdrl.size() + movi.size())) + "AVI " + farHdrl + movi);
    EXPECT_EQ(CameraNS::getAviLength(path("rec/far.avi")), 20);

    makeFile("rec/text.avi", at(0, 1), "not an avi file at all");
    // Text, a missing file and an empty path all give a length of 0, not an error.
    EXPECT_EQ(CameraNS::getAviLength(path("rec/text.avi")), 0);
    EXPECT_EQ(CameraNS::getAviLength(path("rec/missing.avi")), 0);
    EXPECT_EQ(CameraNS::getAviLength(QString()), 0);
}

} // namespace
