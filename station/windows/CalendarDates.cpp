// SPDX-License-Identifier: MIT
#include "CalendarDates.h"

namespace
{
// The years the picker offers; the stored value always stays inside them.
constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;

// rebuilt() reports a date outside the calendar by returning an invalid QDateTime; this turns that
// into "keep the old value", so no edit ever stores an invalid date.
QDateTime orUnchanged(const QDateTime &candidate, const QDateTime &value)
{
    return candidate.isValid() ? candidate : value;
}
} // namespace

namespace CalendarDates
{

int weekdayFromSunday(const QDate &date)
{
    // Qt's dayOfWeek runs Monday 1 to Sunday 7, so Sunday gives 7 % 7 + 1 = 1, Monday 1 % 7 + 1 =
    // 2 and Saturday 6 % 7 + 1 = 7.
    return date.dayOfWeek() % 7 + 1; // Qt counts Monday = 1 .. Sunday = 7
}

std::array<Cell, kCells> monthCells(int year, int month)
{
    const QDate firstDay(year, month, 1);
    const int first = weekdayFromSunday(firstDay);
    // Taken from the 1st so that January steps back to December of the previous year; the leading
    // cells count down from this.
    const int previousDays = firstDay.addMonths(-1).daysInMonth();
    const int days = firstDay.daysInMonth();

    std::array<Cell, kCells> cells{};
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const int index = column + kColumns * row;
            // The cell at index first - 1 holds day 1: a month starting on Wednesday (first = 4)
            // puts the 1st at index 3, where n = 3 - 4 + 2 = 1.
            const int n = index - first + 2;
            Cell &cell = cells[static_cast<std::size_t>(index)];
            // Leading cells of the previous month: with first = 4 and a 30-day previous month,
            // columns 0, 1 and 2 show 28, 29 and 30. At most 6 leading cells plus 31 days still
            // fit the 42 cells.
            if (row == 0 && column < first - 1) {
                cell = {previousDays + column - first + 2, false};
            } else if (n > days) {
                cell = {n - days, false};
            } else {
                cell = {n, true};
            }
        }
    }
    return cells;
}

QDateTime rebuilt(int year, int month, int day, int hour, int minute, int second)
{
    // The parts are checked before any QDate or QTime is built from them, so hour 24 or month 13
    // gives an invalid result.
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 ||
        !QTime::isValid(hour, minute, second, 0)) {
        return {};
    }
    // Adding day - 1 to the 1st gives the rollover: day 31 of April becomes May 1. Only the year's
    // upper bound is checked after it, since rolling past December 9999 leaves the picker's range.
    const QDate date = QDate(year, month, 1).addDays(day - 1);
    if (!date.isValid() || date.year() > kLastYear) {
        return {};
    }
    return QDateTime(date, QTime(hour, minute, second));
}

QDateTime withDay(const QDateTime &value, int day)
{
    const QDate d = value.date();
    const QTime t = value.time();
    return orUnchanged(rebuilt(d.year(), d.month(), day, t.hour(), t.minute(), t.second()), value);
}

QDateTime withYearAdded(const QDateTime &value, int years)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // Adding a year to February 29 asks for the 29th of a non-leap February, which rolls over to
    // March 1.
    return orUnchanged(
        rebuilt(d.year() + years, d.month(), d.day(), t.hour(), t.minute(), t.second()), value);
}

QDateTime withMonth(const QDateTime &value, int month)
{
    const QDate d = value.date();
    const QTime t = value.time();
    if (month < 1 || month > 12) {
        return value;
    }
    // Clamping to the 1st keeps the new month: January 31 moved to February becomes February 1,
    // where rebuilt() alone would roll it into March.
    const int day = d.day() > QDate(d.year(), month, 1).daysInMonth() ? 1 : d.day();
    return orUnchanged(rebuilt(d.year(), month, day, t.hour(), t.minute(), t.second()), value);
}

QDateTime withHour(const QDateTime &value, int hour)
{
    const QDate d = value.date();
    const QTime t = value.time();
    return orUnchanged(rebuilt(d.year(), d.month(), d.day(), hour, t.minute(), t.second()), value);
}

QDateTime withMinute(const QDateTime &value, int minute)
{
    const QDate d = value.date();
    const QTime t = value.time();
    return orUnchanged(rebuilt(d.year(), d.month(), d.day(), t.hour(), minute, t.second()), value);
}

QDateTime now()
{
    // The milliseconds are dropped so that now() matches the whole-second values rebuilt()
    // produces.
    const QDateTime current = QDateTime::currentDateTime();
    const QTime t = current.time();
    return QDateTime(current.date(), QTime(t.hour(), t.minute(), t.second()));
}

} // namespace CalendarDates
