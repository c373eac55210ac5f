// SPDX-License-Identifier: MIT
#include "DateTimeText.h"

#include <array>

namespace tavlin
{

namespace
{

constexpr std::array<const char *, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char *, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};

// Month, day and year are never zero-padded. For 8 December 2004, format 3 gives "Dec 8, 2004",
// format 7 gives "2004/12/8", format 8 gives "8 Dec  2004", and 0 or any unlisted value gives
// "2004-12-8".
QString datePart(const QDate &d, int format)
{
    const QString y = QString::number(d.year());
    const QString m = QString::number(d.month());
    const QString day = QString::number(d.day());
    // The month number 1 to 12 picks the name at index 0 to 11.
    const QString name = QLatin1String(kMonths.at(static_cast<size_t>(d.month() - 1)));
    switch (format) {
    case 1:
        return m + '/' + day + '/' + y;
    case 2:
        return m + '.' + day + '.' + y;
    case 3:
        return name + ' ' + day + QLatin1String(", ") + y;
    case 4: // Qt counts Monday as 1 and Sunday as 7
        // The modulo turns Qt's Sunday 7 into index 0 and leaves Monday 1 to Saturday 6 as they
        // are, matching kWeekdays.
        return QLatin1String(kWeekdays.at(static_cast<size_t>(d.dayOfWeek() % 7))) + ' ' + name +
               ' ' + day + ' ' + y;
    case 5:
        return name + ' ' + day;
    case 6:
        return m + '-' + day;
    case 7:
        return y + '/' + m + '/' + day;
    case 8:
        return day + ' ' + name + QLatin1String("  ") + y;
    case 9:
        return m + '-' + day + '-' + y;
    default:
        return y + '-' + m + '-' + day;
    }
}

// Minutes and seconds are padded to two digits, hours are not. For 14:05:09, format 1 gives
// "14:05", format 2 gives "2:05:09 PM", format 3 gives "2:05 PM", and 0 or any other value gives
// "14:05:09".
QString timePart(const QTime &t, int format)
{
    const QString mm = QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
    const QString ss = QStringLiteral("%1").arg(t.second(), 2, 10, QLatin1Char('0'));
    // Hour 0 shows as 12 AM, hour 12 as 12 PM and hour 14 as 2 PM.
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    const QLatin1String half = t.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM");
    switch (format) {
    case 1:
        return QString::number(t.hour()) + ':' + mm;
    case 2:
        return QString::number(h12) + ':' + mm + ':' + ss + ' ' + half;
    case 3:
        return QString::number(h12) + ':' + mm + ' ' + half;
    default:
        return QString::number(t.hour()) + ':' + mm + ':' + ss;
    }
}

} // namespace

QString FormatDateTime(const QDateTime &localTime, int dateFormat, int timeFormat)
{
    return datePart(localTime.date(), dateFormat) + QLatin1String("  ") +
           timePart(localTime.time(), timeFormat);
}

// The hundredths are padded to two digits: 1205 gives "12.05fps" and 7 gives "0.07fps".
QString FormatFrameRate(int rateX100)
{
    return QStringLiteral("%1.%2fps")
        .arg(rateX100 / 100)
        .arg(rateX100 % 100, 2, 10, QLatin1Char('0'));
}

} // namespace tavlin
