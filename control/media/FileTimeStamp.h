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

// The time to stamp a file written at `now` when the previous one of the same series was
// stamped `previous`: `now`, or one millisecond after `previous` when `now` is not later (two
// files within one millisecond would get one name, and the second would replace the first). A
// clock set back by more than a second is followed rather than run ahead of.
QDateTime DistinctStampTime(const QDateTime &now, const QDateTime &previous);

} // namespace tavlin
