// SPDX-License-Identifier: MIT
#include "DateTimeText.h"

#include <gtest/gtest.h>

using tavlin::FormatDateTime;
using tavlin::FormatFrameRate;

namespace
{

// Table tests for FormatDateTime(when, dateFormat, timeFormat) and FormatFrameRate. Date rows fix
// time format 0 and expect the date part, two spaces, then the time. Time rows fix date format 0
// and expect the date first, so each row checks only its own part. Row names become test names
// through the naming lambdas, so each must be unique and use only letters, digits and underscores.
struct DateCase {
    const char *name;
    int format;
    const char *text;
};

class DateFormatTable : public ::testing::TestWithParam<DateCase>
{
};

// 8 December 2004 was a Wednesday.
TEST_P(DateFormatTable, formats_the_date_part)
{
    const QDateTime when(QDate(2004, 12, 8), QTime(14, 5, 9));
    EXPECT_EQ(FormatDateTime(when, GetParam().format, 0),
              QString::fromLatin1(GetParam().text) + QStringLiteral("  14:05:09"));
}

// Date formats 0 to 9 leave month and day unpadded: December 8 shows as 12-8 or Dec 8, never with
// a leading zero.
INSTANTIATE_TEST_SUITE_P(FormatDateTime, DateFormatTable,
                         ::testing::Values(DateCase{"ymd_dashes", 0, "2004-12-8"},
                                           DateCase{"mdy_slashes", 1, "12/8/2004"},
                                           DateCase{"mdy_dots", 2, "12.8.2004"},
                                           DateCase{"month_name", 3, "Dec 8, 2004"},
                                           DateCase{"weekday", 4, "Wednesday Dec 8 2004"},
                                           DateCase{"month_day_only", 5, "Dec 8"},
                                           DateCase{"md_dashes", 6, "12-8"},
                                           DateCase{"ymd_slashes", 7, "2004/12/8"},
                                           DateCase{"day_month_two_spaces", 8, "8 Dec  2004"},
                                           DateCase{"mdy_dashes", 9, "12-8-2004"}),
                         [](const auto &row) { return std::string(row.param.name); });

struct TimeCase {
    const char *name;
    QTime time;
    int format;
    const char *text;
};

class TimeFormatTable : public ::testing::TestWithParam<TimeCase>
{
};

TEST_P(TimeFormatTable, formats_the_time_part)
{
    const QDateTime when(QDate(2004, 12, 8), GetParam().time);
    EXPECT_EQ(FormatDateTime(when, 0, GetParam().format),
              QStringLiteral("2004-12-8  ") + QString::fromLatin1(GetParam().text));
}

// 24-hour formats leave the hour unpadded (7:00:05) but pad minutes and seconds; 12-hour formats
// map hour 0 to 12 AM and hour 12 to 12 PM.
INSTANTIATE_TEST_SUITE_P(
    FormatDateTime, TimeFormatTable,
    ::testing::Values(TimeCase{"h24_seconds", QTime(14, 5, 9), 0, "14:05:09"},
                      TimeCase{"h24_minutes", QTime(14, 5, 9), 1, "14:05"},
                      TimeCase{"h12_seconds_pm", QTime(14, 5, 9), 2, "2:05:09 PM"},
                      TimeCase{"h12_minutes_pm", QTime(14, 5, 9), 3, "2:05 PM"},
                      TimeCase{"noon_is_12_pm", QTime(12, 30, 0), 2, "12:30:00 PM"},
                      TimeCase{"midnight_is_12_am", QTime(0, 15, 0), 2, "12:15:00 AM"},
                      TimeCase{"morning_single_digit_hour", QTime(7, 0, 5), 0, "7:00:05"},
                      TimeCase{"eleven_pm", QTime(23, 59, 59), 3, "11:59 PM"}),
    [](const auto &row) { return std::string(row.param.name); });

// The argument is in hundredths of a frame per second: 1205 splits into 12 and 05, and 5 becomes
// 0.05, with the hundredths padded to two digits.
TEST(FormatFrameRate, pads_hundredths_and_keeps_the_whole_part)
{
    EXPECT_EQ(FormatFrameRate(1205), QStringLiteral("12.05fps"));
    EXPECT_EQ(FormatFrameRate(1234), QStringLiteral("12.34fps"));
    EXPECT_EQ(FormatFrameRate(50), QStringLiteral("0.50fps"));
    EXPECT_EQ(FormatFrameRate(5), QStringLiteral("0.05fps"));
}

} // namespace
