// SPDX-License-Identifier: MIT
#include "RecordingDetails.h"

#include "LangStrNS.h"

namespace
{
constexpr qint16 kCameraTitle = 1;
constexpr qint16 kTimeTitle = 43;
constexpr qint16 kLengthTitle = 54;
constexpr qint16 kAlertsTitle = 88;

struct AlertKind {
    qint32 flag;
    qint16 textNumber;
};
// Motion, sensor, manual.
constexpr AlertKind kAlertKinds[] = {{1, 5}, {2, 6}, {4, 7}};

QString titled(qint16 number, const QString &value)
{
    return LangStrNS::getString(number) + QStringLiteral(": ") + value;
}

QString padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}
} // namespace

namespace RecordingDetails
{

QString lengthText(qint32 seconds)
{
    return titled(kLengthTitle, QString::number(seconds));
}

QString cameraText(const CameraFO::ParsedName &name)
{
    return titled(kCameraTitle, name.cameraNum);
}

QString alertsText(qint32 flags)
{
    if (flags == 0) {
        return titled(kAlertsTitle, QStringLiteral("None"));
    }
    QString kinds;
    for (const AlertKind &kind : kAlertKinds) {
        if (flags & kind.flag) {
            kinds +=
                QLatin1Char('[') + LangStrNS::getString(kind.textNumber) + QStringLiteral("] ");
        }
    }
    return titled(kAlertsTitle, kinds);
}

QString timeText(const CameraFO::ParsedName &name)
{
    const QString when = QString::number(name.year) + QLatin1Char('-') + padded(name.month, 2) +
                         QLatin1Char('-') + padded(name.day, 2) + QStringLiteral("  ") +
                         padded(name.hour, 2) + QLatin1Char(':') + padded(name.minute, 2) +
                         QLatin1Char(':') + padded(name.second, 2) + QLatin1Char('.') +
                         padded(name.millisecond, 3);
    return titled(kTimeTitle, when);
}

} // namespace RecordingDetails
