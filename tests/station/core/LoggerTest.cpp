// SPDX-License-Identifier: MIT
#include "Logger.h"
#include "CoreFixture.h"

#include <QDateTime>

namespace
{

using LoggerTest = CoreFixture;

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
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString line = Logger::formatLine(when, QStringLiteral("admin"), QStringLiteral("m"));
    const QLocale locale = QLocale::system();
    EXPECT_TRUE(line.startsWith(locale.toString(when.date(), QLocale::ShortFormat)));
    EXPECT_TRUE(line.contains(locale.toString(when.time(), QLocale::LongFormat)));
}

TEST_F(LoggerTest, a_typed_line_break_cannot_forge_a_line)
{
    const QString line =
        Logger::formatLine(QDateTime::currentDateTime(), QStringLiteral("x\r\n01/01/26 -- admin"),
                           QStringLiteral("m"));
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
    EXPECT_FALSE(line.contains(QLatin1Char('\r')));
}

TEST_F(LoggerTest, unwritable_log_reports_failure)
{
    QDir().mkpath(AppPaths::accessLogFile()); // a folder where the file should be
    EXPECT_FALSE(Logger::log(QStringLiteral("admin"), QStringLiteral("m")));
}

} // namespace
