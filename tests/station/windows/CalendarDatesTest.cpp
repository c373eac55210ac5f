// SPDX-License-Identifier: MIT
#include "CalendarDates.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// firstRow is checked cell by cell from the start of the grid, lastCell is the grid's final cell,
// and enabledCount is the number of days in the month.
struct GridCase {
    const char *name;
    int year;
    int month;
    std::vector<CalendarDates::Cell> firstRow;
    CalendarDates::Cell lastCell;
    int enabledCount;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const GridCase &c, std::ostream *os)
{
    *os << c.name;
}

class MonthGrid : public ::testing::TestWithParam<GridCase>
{
};

// Every case here implies 42 cells, six rows of seven: March 2026 has 31 days from Sunday plus 1
// to 11 April.
TEST_P(MonthGrid, shows_neighbouring_days_disabled)
{
    const GridCase &c = GetParam();
    const auto cells = CalendarDates::monthCells(c.year, c.month);
    // Only as many leading cells as the case lists are compared.
    for (std::size_t i = 0; i < c.firstRow.size(); ++i) {
        EXPECT_EQ(cells[i].day, c.firstRow[i].day) << "cell " << i;
        EXPECT_EQ(cells[i].enabled, c.firstRow[i].enabled) << "cell " << i;
    }
    EXPECT_EQ(cells.back().day, c.lastCell.day);
    EXPECT_EQ(cells.back().enabled, c.lastCell.enabled);
    int enabled = 0;
    int expectedDay = 1;
    // The enabled cells must run 1, 2, 3 … in order with no gap, and the disabled ones belong to
    // the neighbouring months.
    for (const auto &cell : cells) {
        if (cell.enabled) {
            EXPECT_EQ(cell.day, expectedDay++);
            ++enabled;
        }
    }
    EXPECT_EQ(enabled, c.enabledCount);
}

INSTANTIATE_TEST_SUITE_P(
    Months, MonthGrid,
    ::testing::Values(
        // 1 March 2026 is a Sunday: the first row is the month's first week.
        GridCase{"sunday_start",
                 2026,
                 3,
                 {{1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, true}},
                 {11, false},
                 31},
        // 1 August 2026 is a Saturday: six days of July, then the 1st.
        GridCase{"saturday_start",
                 2026,
                 8,
                 {{26, false},
                  {27, false},
                  {28, false},
                  {29, false},
                  {30, false},
                  {31, false},
                  {1, true}},
                 {5, false},
                 31},
        // February 2004 (leap year) starts on a Sunday and shows its 29th.
        GridCase{"leap_february", 2004, 2, {{1, true}}, {13, false}, 29},
        // January: the previous month is December of the year before.
        GridCase{"january_after_december",
                 2027,
                 1,
                 {{27, false}, {28, false}, {29, false}, {30, false}, {31, false}, {1, true}},
                 {6, false},
                 31}),
    [](const auto &row) { return std::string(row.param.name); });

// The default time 10:20:30 shows which fields an edit leaves alone.
QDateTime at(int y, int m, int d, int h = 10, int mi = 20, int s = 30)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

TEST(CalendarDates, edits_roll_over_like_a_calendar)
{
    struct Case {
        const char *name;
        QDateTime result;
        QDateTime expected;
    };
    // A day that the new month lacks becomes the 1st, so 31 March moved to April gives 1 April,
    // not 1 May; years stay within 100 to 9999, and an hour of 24 changes nothing.
    const Case cases[] = {
        {"31 March to April gives the 1st", CalendarDates::withMonth(at(2026, 3, 31), 4),
         at(2026, 4, 1)},
        {"30 January to February gives the 1st", CalendarDates::withMonth(at(2026, 1, 30), 2),
         at(2026, 2, 1)},
        {"15 May to June keeps the day", CalendarDates::withMonth(at(2026, 5, 15), 6),
         at(2026, 6, 15)},
        {"29 February 2004 plus a year", CalendarDates::withYearAdded(at(2004, 2, 29), 1),
         at(2005, 3, 1)},
        {"29 February 2004 minus a year", CalendarDates::withYearAdded(at(2004, 2, 29), -1),
         at(2003, 3, 1)},
        {"a day keeps the time", CalendarDates::withDay(at(2026, 3, 1), 17), at(2026, 3, 17)},
        {"hour keeps the seconds", CalendarDates::withHour(at(2026, 3, 1), 23), at(2026, 3, 1, 23)},
        {"minute keeps the seconds", CalendarDates::withMinute(at(2026, 3, 1), 0),
         at(2026, 3, 1, 10, 0)},
        {"year 9999 stays", CalendarDates::withYearAdded(at(9999, 6, 1), 1), at(9999, 6, 1)},
        {"year 100 stays", CalendarDates::withYearAdded(at(100, 6, 1), -1), at(100, 6, 1)},
        {"hour out of range changes nothing", CalendarDates::withHour(at(2026, 3, 1), 24),
         at(2026, 3, 1)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }
}

// Whole seconds, so a value from now compares equal to one built from fields.
TEST(CalendarDates, now_has_whole_seconds)
{
    EXPECT_EQ(CalendarDates::now().time().msec(), 0);
}

} // namespace
