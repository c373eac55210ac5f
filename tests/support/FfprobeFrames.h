// SPDX-License-Identifier: MIT
#pragma once

// ffprobe as the independent reader of a recording the station wrote.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace testsupport
{

// The pictures ffprobe counts in the file's Motion-JPEG stream, or -1 when it cannot read it.
inline int framesFfprobeReads(const QString &file)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                 QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_name,nb_read_frames"), QStringLiteral("-of"),
                 QStringLiteral("json"), file});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return -1;
    const QJsonArray streams = QJsonDocument::fromJson(probe.readAllStandardOutput())
                                   .object()[QStringLiteral("streams")]
                                   .toArray();
    if (streams.size() != 1 ||
        streams[0].toObject()[QStringLiteral("codec_name")].toString() != QStringLiteral("mjpeg"))
        return -1;
    return streams[0].toObject()[QStringLiteral("nb_read_frames")].toString().toInt();
}

} // namespace testsupport
