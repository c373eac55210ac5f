// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

namespace tavlin
{

// The overlay's date and time text: `dateFormat` 0..9, two spaces, `timeFormat` 0..3, in the
// fixed English forms the cameras' users know ("Dec 8, 2004  2:05 PM"). Out-of-range formats
// fall back to 0.
QString FormatDateTime(const QDateTime &localTime, int dateFormat, int timeFormat);

// The measured picture rate (pictures per second x 100) as the status bar shows it: "12.05fps".
QString FormatFrameRate(int rateX100);

} // namespace tavlin
