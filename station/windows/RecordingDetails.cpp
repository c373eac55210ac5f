// SPDX-License-Identifier: MIT
#include "RecordingDetails.h"

#include "LangIds.h"
#include "LangStrNS.h"

namespace
{
struct AlertKind {
    qint32 flag;
    qint16 textNumber;
};
// Each alert bit is paired with the language text of its kind; alertsText lists the kinds in this
// order.
constexpr AlertKind kAlertKinds[] = {
    {1, LangText::kMotion}, {2, LangText::kSensor}, {4, LangText::kManual}};

QString titled(qint16 number, const QString &value)
{
    return LangStrNS::getString(number) + QStringLiteral(": ") + value;
}

QString padded(int value, int width)
{
    // Base 10, padded on the left with zeros: padded(7, 3) gives "007".
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}
} // namespace

namespace RecordingDetails
{

QString lengthText(qint32 seconds)
{
    return titled(LangText::kLength, QString::number(seconds));
}

QString cameraText(const CameraFO::ParsedName &name)
{
    return titled(LangText::kCamera, name.cameraNum);
}

QString alertsText(qint32 flags)
{
    if (flags == 0) {
        // The word None is written as it stands, not taken from the language strings.
        return titled(LangText::kAlerts, QStringLiteral("None"));
    }
    QString kinds;
    // Flags 5 set bits 1 and 4, giving the motion and manual texts, each bracketed and followed by
    // a space; bits other than 1, 2 and 4 are ignored, so flags 8 alone give an empty list after
    // the title.
    for (const AlertKind &kind : kAlertKinds) {
        if (flags & kind.flag) {
            kinds +=
                QLatin1Char('[') + LangStrNS::getString(kind.textNumber) + QStringLiteral("] ");
        }
    }
    return titled(LangText::kAlerts, kinds);
}

QString timeText(const CameraFO::ParsedName &name)
{
    // The year is not padded; the date and the time are separated by two spaces.
    const QString when = QString::number(name.year) + QLatin1Char('-') + padded(name.month, 2) +
                         QLatin1Char('-') + padded(name.day, 2) + QStringLiteral("  ") +
                         padded(name.hour, 2) + QLatin1Char(':') + padded(name.minute, 2) +
                         QLatin1Char(':') + padded(name.second, 2) + QLatin1Char('.') +
                         padded(name.millisecond, 3);
    return titled(LangText::kStartTime, when);
}

} // namespace RecordingDetails
