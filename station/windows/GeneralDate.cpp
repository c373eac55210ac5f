// SPDX-License-Identifier: MIT
#include "GeneralDate.h"

#include <QLocale>

namespace GeneralDate
{

QString toText(const QDateTime &value)
{
    const QLocale locale = QLocale::system();
    // The short time format of most locales drops the seconds; a general date keeps them,
    // without the time zone name the long format adds.
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    if (!timeFormat.contains(QLatin1Char('s'))) {
        timeFormat.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    }
    return locale.toString(value.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(value.time(), timeFormat);
}

QString dateText(const QDate &value)
{
    return QLocale::system().toString(value, QLocale::ShortFormat);
}

} // namespace GeneralDate
