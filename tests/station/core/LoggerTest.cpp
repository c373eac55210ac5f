// SPDX-License-Identifier: MIT
#include "Logger.h"
#include "AccessLogBacklog.h"
#include "CoreFixture.h"

#include <QDateTime>

namespace
{

using LoggerTest = CoreFixture;

// Two entries leave a file ending in a line break. Splitting on '\n' then gives three pieces: two
// lines that each end in '\r', showing CRLF endings, and an empty tail.
TEST_F(LoggerTest, appends_one_crlf_line_per_entry)
{
    ASSERT_TRUE(Logger::log(QStringLiteral("admin"), QStringLiteral("Login succeeded")));
    ASSERT_TRUE(Logger::log(QStringLiteral("guest"), QStringLiteral("Application closed")));

    const QList<QByteArray> lines = readFile(AppPaths::accessLogFile()).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(" -- admin -- Login succeeded\r"));
    EXPECT_TRUE(lines[1].endsWith(" -- guest -- Application closed\r"));
    EXPECT_TRUE(lines[2].isEmpty());
}

TEST_F(LoggerTest, line_starts_with_the_date_and_time_in_the_system_format)
{
    // The line is built from a fixed time, so only the locale's formatting is under test: the
    // short date opens the line and the long time appears in it.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString line = Logger::formatLine(when, QStringLiteral("admin"), QStringLiteral("m"));
    const QLocale locale = QLocale::system();
    EXPECT_TRUE(line.startsWith(locale.toString(when.date(), QLocale::ShortFormat)));
    EXPECT_TRUE(line.contains(locale.toString(when.time(), QLocale::LongFormat)));
}

// A user name holding CR and LF must come out of formatLine with neither, so it cannot begin a
// second, made-up entry.
TEST_F(LoggerTest, a_typed_line_break_cannot_forge_a_line)
{
    const QString line =
        Logger::formatLine(QDateTime::currentDateTime(), QStringLiteral("x\r\n01/01/26 -- admin"),
                           QStringLiteral("m"));
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
    EXPECT_FALSE(line.contains(QLatin1Char('\r')));
}

// How an access log comes to be unwritable.
enum class Breakage {
    FolderInTheWay, // the file cannot be opened; unlike a read-only folder, this fails for root
    DiskFull,       // it opens, and every write fails with ENOSPC
};

// An access log that cannot be written, until the test mends it.
class UnwritableLogTest : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // Each call of the writable handler is recorded, so a test can check how often the log
        // went down and came back.
        Logger::setWritableHandler([this](bool writable) { m_changes.push_back(writable); });
        breakLog(Breakage::FolderInTheWay);
    }

    // The old breakage is removed first, because UnwritableLog calls this again after the base
    // SetUp has already put a folder in the way.
    void breakLog(Breakage how)
    {
        makeWritable();
        if (how == Breakage::FolderInTheWay) {
            // A folder at the log file's path makes opening the file fail.
            ASSERT_TRUE(QDir().mkpath(AppPaths::accessLogFile()));
        } else {
            if (!QFileInfo::exists(QStringLiteral("/dev/full")))
                GTEST_SKIP() << "no /dev/full here";
            // The log becomes a symbolic link to /dev/full, so opens succeed and writes fail.
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), AppPaths::accessLogFile()));
        }
    }

    static void makeWritable()
    {
        const QString log = AppPaths::accessLogFile();
        // A link is removed as a file and a folder recursively; when neither is there,
        // removeRecursively still returns true.
        if (QFileInfo(log).isSymLink())
            ASSERT_TRUE(QFile::remove(log));
        else
            ASSERT_TRUE(QDir(log).removeRecursively());
    }

    QStringList lines() const
    {
        // Splits on CRLF and drops empty pieces, including the one after the last line break.
        QStringList all = QString::fromUtf8(readFile(AppPaths::accessLogFile())).split("\r\n");
        all.removeAll(QString());
        return all;
    }

    std::vector<bool> m_changes;
};

// Runs each test with one kind of breakage, replacing the folder that the base SetUp made.
class UnwritableLog : public UnwritableLogTest, public ::testing::WithParamInterface<Breakage>
{
protected:
    void SetUp() override
    {
        UnwritableLogTest::SetUp();
        breakLog(GetParam());
    }
};

TEST_P(UnwritableLog, lines_wait_and_land_in_order_before_the_next_line)
{
    // While the log cannot be written, log returns false and the line waits.
    EXPECT_FALSE(Logger::log(QStringLiteral("admin"), QStringLiteral("first")));
    EXPECT_FALSE(Logger::log(QStringLiteral("guest"), QStringLiteral("second")));
    EXPECT_EQ(Logger::pendingLineCount(), 2);
    EXPECT_EQ(m_changes, std::vector<bool>{false}); // once per outage, not per line

    makeWritable();
    // The first successful write puts the two waiting lines down before the new one. The file then
    // reads first, second, third, nothing stays pending, and the handler reports true once.
    EXPECT_TRUE(Logger::log(QStringLiteral("admin"), QStringLiteral("third")));

    const QStringList written = lines();
    ASSERT_EQ(written.size(), 3);
    EXPECT_TRUE(written[0].endsWith(" -- admin -- first"));
    EXPECT_TRUE(written[1].endsWith(" -- guest -- second"));
    EXPECT_TRUE(written[2].endsWith(" -- admin -- third"));
    EXPECT_EQ(Logger::pendingLineCount(), 0);
    EXPECT_EQ(m_changes, (std::vector<bool>{false, true}));
}

INSTANTIATE_TEST_SUITE_P(Breakages, UnwritableLog,
                         ::testing::Values(Breakage::FolderInTheWay, Breakage::DiskFull),
                         [](const auto &row) {
                             // Test names come from the breakage: disk_full or folder.
                             return row.param == Breakage::DiskFull ? std::string("disk_full")
                                                                    : std::string("folder");
                         });

TEST_F(UnwritableLogTest, a_retry_writes_the_waiting_lines_without_a_new_one)
{
    // The result is not checked: SetUp broke the log, so the line can only wait.
    Logger::log(QStringLiteral("admin"), QStringLiteral("kept"));
    // A retry while the log is still broken writes nothing and keeps the one line.
    EXPECT_FALSE(Logger::retryPending());
    EXPECT_EQ(Logger::pendingLineCount(), 1);

    makeWritable();
    // Once the log can be written, the retry alone writes the waiting line without adding a new
    // one.
    EXPECT_TRUE(Logger::retryPending());

    ASSERT_EQ(lines().size(), 1);
    EXPECT_TRUE(lines()[0].endsWith(" -- admin -- kept"));
    EXPECT_EQ(m_changes, (std::vector<bool>{false, true}));
}

TEST_F(UnwritableLogTest, a_long_outage_keeps_the_newest_lines_and_says_how_many_were_lost)
{
    const int extra = 3;
    for (int i = 1; i <= AccessLogBacklog::kDefaultMaxLines + extra; ++i)
        Logger::log(QStringLiteral("admin"), QString::number(i));
    EXPECT_EQ(Logger::pendingLineCount(), AccessLogBacklog::kDefaultMaxLines);

    makeWritable();
    ASSERT_TRUE(Logger::retryPending());

    const QStringList written = lines();
    // The kept lines plus one notice at the top, logged under its own user name, that counts the 3
    // lost lines.
    ASSERT_EQ(written.size(), AccessLogBacklog::kDefaultMaxLines + 1);
    EXPECT_TRUE(written[0].contains(" -- varnex -- 3 older lines were lost"))
        << written[0].toStdString();
    EXPECT_TRUE(written[1].endsWith(" -- admin -- 4"));
    EXPECT_TRUE(written.back().endsWith(
        QStringLiteral(" -- admin -- %1").arg(AccessLogBacklog::kDefaultMaxLines + extra)));
}

} // namespace
