// SPDX-License-Identifier: MIT
#include "CameraFO.h"

#include "Camera.h"

#include <limits>

namespace
{

// A whole part of a name is a number when every character is a decimal digit; the value must
// fit its field.
template <typename T> bool numberOf(QStringView text, T &out)
{
    if (text.isEmpty() || text.size() > 12)
        return false;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value > std::numeric_limits<T>::max())
        return false;
    out = static_cast<T>(value);
    return true;
}

// Reads the text up to the next separator into a number and moves past the separator.
template <typename T> bool takeNumber(QStringView &rest, QChar separator, T &out)
{
    const qsizetype at = rest.indexOf(separator);
    if (at < 0 || !numberOf(rest.left(at), out))
        return false;
    rest = rest.mid(at + 1);
    return true;
}

// kind, the camera number, "_!", flags, "_", then N >= 1 written as the control writes it.
bool isSubFolderOf(const QString &name, QLatin1String kind, int cameraNum)
{
    const QString head = kind + QString::number(cameraNum) + QLatin1String("_!");
    if (!name.startsWith(head))
        return false;
    QStringView rest = QStringView(name).mid(head.size());
    qint32 flags = 0;
    qint32 number = 0;
    return takeNumber(rest, QLatin1Char('_'), flags) && !rest.startsWith(QLatin1Char('0')) &&
           numberOf(rest, number) && number > 0;
}

} // namespace

namespace CameraFO
{

QString videoPrefix(const Camera &camera, qint32 flags)
{
    return videoPrefix(camera.Num(), flags);
}

QString videoPrefix(int cameraNum, qint32 flags)
{
    return QStringLiteral("r-%1_!%2_").arg(cameraNum).arg(flags);
}

QString snapshotPrefix(const Camera &camera, qint32 flags)
{
    return snapshotPrefix(camera.Num(), flags);
}

QString snapshotPrefix(int cameraNum, qint32 flags)
{
    return QStringLiteral("s-%1_!%2_").arg(cameraNum).arg(flags);
}

std::optional<ParsedName> parseFileName(const QString &fileName, const QString &prefix)
{
    if (!fileName.startsWith(prefix))
        return std::nullopt;
    QStringView rest = QStringView(fileName).mid(prefix.size());
    ParsedName name;
    const qsizetype numEnd = rest.indexOf(QLatin1Char('_'));
    if (numEnd < 0)
        return std::nullopt;
    name.cameraNum = rest.left(numEnd).toString();
    rest = rest.mid(numEnd + 1);
    if (!rest.startsWith(QLatin1Char('!')))
        return std::nullopt;
    rest = rest.mid(1);
    if (!takeNumber(rest, QLatin1Char('_'), name.flags))
        return std::nullopt;
    // A file closed normally has a second "_" here; one closed by the control's end or by a
    // change of picture size has a word in front of the year instead.
    if (rest.startsWith(QLatin1Char('_')))
        rest = rest.mid(1);
    if (rest.startsWith(QLatin1String("End")))
        rest = rest.mid(3);
    if (rest.startsWith(QLatin1String("ResChange")) || rest.startsWith(QLatin1String("ChangeRes")))
        rest = rest.mid(9);
    const QChar sep(QLatin1Char('_'));
    const bool ok = takeNumber(rest, sep, name.year) && takeNumber(rest, sep, name.month) &&
                    takeNumber(rest, sep, name.day) && takeNumber(rest, sep, name.hour) &&
                    takeNumber(rest, sep, name.minute) && takeNumber(rest, sep, name.second) &&
                    takeNumber(rest, QLatin1Char('.'), name.millisecond);
    if (!ok)
        return std::nullopt;
    return name;
}

std::optional<ParsedName> parseVideoFileName(const QString &fileName)
{
    return parseFileName(fileName, QStringLiteral("r-"));
}

std::optional<ParsedName> parseSnapshotFileName(const QString &fileName)
{
    return parseFileName(fileName, QStringLiteral("s-"));
}

bool isVideoRecordingName(const QString &fileName)
{
    return !fileName.startsWith(QLatin1Char('.')) &&
           (fileName.endsWith(QLatin1String(".avi")) || fileName.endsWith(QLatin1String(".mkv")));
}

bool isVideoSubFolder(const QString &name, int cameraNum)
{
    return isSubFolderOf(name, QLatin1String("r-"), cameraNum);
}

bool isSnapshotSubFolder(const QString &name, int cameraNum)
{
    return isSubFolderOf(name, QLatin1String("s-"), cameraNum);
}

} // namespace CameraFO
