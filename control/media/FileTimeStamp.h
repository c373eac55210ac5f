// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

namespace tavlin
{

// The date-and-time text of every recording file name: year, month, day, hour, minute,
// second and millisecond of the local time, without leading zeros, joined by "_"
// (2004_12_8_9_5_3_27). The station parses it back, so the form is fixed.
QString FileTimeStamp();
QString FileTimeStamp(const QDateTime &localTime);

} // namespace tavlin
