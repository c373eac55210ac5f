// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>

#include <array>

// The arithmetic behind the date and time picker, free of widgets. Every edit rebuilds the value
// from year, month, day, hour, minute and second with one part changed; a day past the end of
// its month rolls into the next month, as a calendar does.
namespace CalendarDates
{

constexpr int kColumns = 7;
constexpr int kRows = 6;
constexpr int kCells = kColumns * kRows;

// One day button of the month grid: the day number it shows, and whether it can be clicked
// (only the days of the shown month can).
struct Cell {
    int day = 0;
    bool enabled = false;
};

// The six weeks shown for a month, Sunday first: the last days of the previous month, the
// month's own days, then the first days of the next month.
std::array<Cell, kCells> monthCells(int year, int month);

// Sunday = 1 .. Saturday = 7.
int weekdayFromSunday(const QDate &date);

// The value rebuilt from its parts; a day beyond the month's end rolls over. An invalid value
// when the parts leave the calendar (a year outside 100..9999, for instance).
QDateTime rebuilt(int year, int month, int day, int hour, int minute, int second);

// One part of the value changed. Each returns the value unchanged when the result would not be
// a valid date.
QDateTime withDay(const QDateTime &value, int day);
QDateTime withYearAdded(const QDateTime &value, int years);
// A day the new month does not have becomes the 1st.
QDateTime withMonth(const QDateTime &value, int month);
QDateTime withHour(const QDateTime &value, int hour);
QDateTime withMinute(const QDateTime &value, int minute);

// The current local time to the second.
QDateTime now();

} // namespace CalendarDates
