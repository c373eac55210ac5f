// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

// One recording found by the search: what the playback grid shows of it.
struct RecordingRow {
    qint16 cameraNum = 0;
    QString path;         // folder, "/", file name
    qint64 lastWrite = 0; // file time of the last write: the end of the recording
    qint32 lengthSeconds = 0;
    qint32 flags = 0; // alert flags from the file name, 0 when it does not parse

    qint64 startFileTime() const;
};

// The search over a camera's recording folder. Touches no camera record, so it runs on any
// thread.
namespace RecordingSearch
{

// The "*.avi" files of the folder whose last-write time t satisfies start <= t < end (both to
// the second), newest first, each with its length and alert flags. Stops early, returning what
// it has, once cancelled answers true.
std::vector<RecordingRow> searchVideos(const QString &folder, qint16 cameraNum,
                                       const QDateTime &start, const QDateTime &end,
                                       const std::function<bool()> &cancelled = {});

// The names in the folder matching the wildcard pattern ("*.avi"), sorted by name.
QStringList listFolder(const QString &folder, const QString &pattern);

} // namespace RecordingSearch
