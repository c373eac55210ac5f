// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

// A date and time as the system's general date format writes it: the locale's short date and
// its time with seconds.
namespace GeneralDate
{

QString toText(const QDateTime &value);
// The date alone, as the general date format writes it.
QString dateText(const QDate &value);

} // namespace GeneralDate
