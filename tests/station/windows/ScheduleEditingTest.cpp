// SPDX-License-Identifier: MIT
#include "ScheduleFields.h"
#include "ScheduleItem.h"
#include "ScheduleItemText.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace
{

// Values in the order fill sets them; -1 stands for every (ALL) in the text cases below.
struct ItemValues {
    qint16 hour;
    qint16 minute;
    qint16 month;
    qint16 day;
    qint16 weekday;
    qint32 duration;
};

void fill(ScheduleItem &item, const ItemValues &v)
{
    item.setHour(v.hour);
    item.setMinute(v.minute);
    item.setMonth(v.month);
    item.setDay(v.day);
    item.setWeekDay(v.weekday);
    item.setDuration(v.duration);
}

TEST(ScheduleItemText, lines_for_every_and_fixed_values)
{
    // Names come from the system locale's short forms, so the expected text matches on any locale;
    // Qt counts days from Monday = 1, so the item's weekday 1 shows Sunday and 7 Saturday.
    const QLocale locale = QLocale::system();
    const QString march = locale.monthName(3, QLocale::ShortFormat);
    const QString sunday = locale.dayName(7, QLocale::ShortFormat);
    const QString saturday = locale.dayName(6, QLocale::ShortFormat);
    struct Case {
        ItemValues values;
        QString expected;
    };
    // Month 0 shows ALL while day 0 shows 0; a duration of 0 or less shows No Limit; hour and
    // minute get two digits.
    const Case cases[] = {
        {{8, 30, -1, -1, -1, 600}, QStringLiteral("08:30 ALL ALL, ALL, 600s")},
        {{-1, 5, 3, 1, -1, 0},
         QStringLiteral("ALL:05 ") + march + QStringLiteral(" 1, ALL, No Limit")},
        {{0, 0, 0, 0, 0, -5}, QStringLiteral("00:00 ALL 0, ALL, No Limit")},
        {{23, -1, 12, -1, 1, 1},
         QStringLiteral("23:ALL ") + locale.monthName(12, QLocale::ShortFormat) +
             QStringLiteral(" ALL, ") + sunday + QStringLiteral(", 1s")},
        {{7, 7, -1, -1, 7, 10},
         QStringLiteral("07:07 ALL ALL, ") + saturday + QStringLiteral(", 10s")},
    };
    for (const Case &c : cases) {
        ScheduleItem item;
        fill(item, c.values);
        EXPECT_EQ(ScheduleItemText::getScheduleItemText(item), c.expected);
    }
}

TEST(ScheduleFields, messages_and_values_of_the_fields)
{
    struct Case {
        const char *name;
        ScheduleFields fields;
        qint16 message;
        ItemValues values; // when the message is 0
        const char *dayFieldAfter;
    };
    // Fields are hour, minute, month, day, duration text, then weekday; empty or * gives -1,
    // weekday 0 or -1 leaves weekday -1 and keeps the day, and any other weekday turns the day to
    // every and its text to *. Errors: 33 hour, 34 minute, 35 month outside 1..12, 36 day outside
    // 1..31, 37 empty or negative duration.
    const Case cases[] = {
        {"all fields set", {"8", "30", "3", "15", "600", 0}, 0, {8, 30, 3, 15, -1, 600}, "15"},
        {"empty and star mean every", {"", "*", "", "*", "0", 0}, 0, {-1, -1, -1, -1, -1, 0}, "*"},
        {"a weekday makes the day every day",
         {"8", "0", "", "12", "10", 3},
         0,
         {8, 0, -1, -1, 3, 10},
         "*"},
        {"no weekday chosen keeps the day",
         {"8", "0", "", "12", "10", -1},
         0,
         {8, 0, -1, 12, -1, 10},
         "12"},
        {"hour text", {"x", "0", "", "", "10", 0}, 33, {}, ""},
        {"hour 24", {"24", "0", "", "", "10", 0}, 33, {}, ""},
        {"minute 60", {"1", "60", "", "", "10", 0}, 34, {}, ""},
        {"month 0", {"1", "1", "0", "", "10", 0}, 35, {}, ""},
        {"month 13", {"1", "1", "13", "", "10", 0}, 35, {}, ""},
        {"day 0", {"1", "1", "", "0", "10", 0}, 36, {}, ""},
        {"day 32", {"1", "1", "", "32", "10", 0}, 36, {}, ""},
        {"hour checked before minute", {"99", "99", "", "", "10", 0}, 33, {}, ""},
        {"empty duration", {"1", "1", "", "", "", 0}, 37, {}, ""},
        {"negative duration", {"1", "1", "", "", "-1", 0}, 37, {}, ""},
    };
    for (const Case &c : cases) {
        ScheduleItem item;
        // Every field starts at 5, so a refused item can be told apart by its hour staying 5.
        fill(item, {5, 5, 5, 5, 5, 5});
        // A copy, since applyTo may rewrite the day text, which is checked after.
        ScheduleFields fields = c.fields;
        EXPECT_EQ(fields.applyTo(item), c.message) << c.name;
        if (c.message != 0) {
            EXPECT_EQ(item.getHour(), 5) << c.name << ": a refused item is left alone";
            continue;
        }
        EXPECT_EQ(item.getHour(), c.values.hour) << c.name;
        EXPECT_EQ(item.getMinute(), c.values.minute) << c.name;
        EXPECT_EQ(item.getMonth(), c.values.month) << c.name;
        EXPECT_EQ(item.getDay(), c.values.day) << c.name;
        EXPECT_EQ(item.getWeekDay(), c.values.weekday) << c.name;
        EXPECT_EQ(item.getDuration(), c.values.duration) << c.name;
        EXPECT_EQ(fields.day, QString::fromLatin1(c.dayFieldAfter)) << c.name;
    }
}

} // namespace
