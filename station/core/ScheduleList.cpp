// SPDX-License-Identifier: MIT
#include "ScheduleList.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

namespace
{

// A field counts as a number when it is one decimal number, possibly with a sign and a
// fraction; a fraction rounds half to even, as the values were always converted.
std::optional<double> numberOf(const QString &field)
{
    // Accepts "12", "-3", "+4.", "4.5" and ".5"; rejects "1e3", "0x10", an empty field and inner
    // blanks. Callers trim the field first.
    static const QRegularExpression kNumber(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!kNumber.match(field).hasMatch())
        return std::nullopt;
    bool ok = false;
    // A digit string too large for a double still matches the pattern but fails the conversion
    // here.
    const double value = field.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // Under the default rounding mode, nearbyint rounds half to even: "2.5" gives 2, "3.5" gives
    // 4.
    return std::nearbyint(value);
}

// Returns false only for a number outside T's range; a field that is not a number still succeeds.
template <typename T> bool fieldValue(const QString &raw, T &out)
{
    const std::optional<double> number = numberOf(raw.trimmed());
    if (!number) {
        // A field such as "*" or "" reads -1, the "any" value.
        out = -1;
        return true;
    }
    // Example: minute "40000" is above qint16's 32767 and fails the whole parse, while "-5" or
    // "99" fits and is kept as is, with no check against real minute or hour ranges.
    if (*number < double(std::numeric_limits<T>::min()) ||
        *number > double(std::numeric_limits<T>::max()))
        return false;
    out = static_cast<T>(*number);
    return true;
}

} // namespace

namespace ScheduleList
{

ParseResult parse(const QString &text)
{
    ParseResult result;
    const QString value = text.trimmed();
    if (value.isEmpty())
        return result;
    // split keeps empty parts: "1,2,3,4,5,6;" gives a second, empty item with one field, so the
    // reading ends with ok false and the first item kept.
    const QStringList items = value.split(QLatin1Char(';'));
    // Items past kMaxItems are skipped without an error, even malformed ones.
    for (int i = 0; i < items.size() && i < kMaxItems; ++i) {
        const QStringList fields = items[i].trimmed().split(QLatin1Char(','));
        ScheduleFields item;
        // && stops at the first failing field, so later fields are not read; fields past the sixth
        // are ignored.
        const bool ok = fields.size() >= 6 && fieldValue(fields[0], item.minute) &&
                        fieldValue(fields[1], item.hour) && fieldValue(fields[2], item.day) &&
                        fieldValue(fields[3], item.month) && fieldValue(fields[4], item.weekDay) &&
                        fieldValue(fields[5], item.duration);
        if (!ok) {
            // The items pushed so far stay in the result.
            result.ok = false;
            return result;
        }
        result.items.push_back(item);
    }
    return result;
}

QString format(const std::vector<ScheduleFields> &items)
{
    QStringList parts;
    parts.reserve(qsizetype(items.size()));
    for (const ScheduleFields &item : items) {
        // Every value is written back as a number, so a field read as -1 from "*" is written as
        // "-1".
        parts << QStringLiteral("%1,%2,%3,%4,%5,%6")
                     .arg(item.minute)
                     .arg(item.hour)
                     .arg(item.day)
                     .arg(item.month)
                     .arg(item.weekDay)
                     .arg(item.duration);
    }
    // An empty list gives "", which parses back to an empty, valid list.
    return parts.join(QLatin1Char(';'));
}

} // namespace ScheduleList
