// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

struct RecordingOwner;

// One recording found by the search: what the playback grid shows of it.
struct RecordingRow {
    qint16 cameraNum = 0;
    QString path;                          // folder, "/", file name
    qint64 lastWrite = 0;                  // file time of the last write: the end of the recording
    qint32 lengthSeconds = kLengthUnknown; // read from the file's header

    static constexpr qint32 kLengthUnknown = -1;
    qint32 flags = 0; // alert flags from the file name, 0 when it does not parse

    // The length read from the file when it is not known yet.
    qint32 length() const;
    qint64 startFileTime() const;
};

// The search over a camera's recording folder. Touches no camera record, so it runs on any
// thread.
namespace RecordingSearch
{

// The "*.avi" and "*.mkv" files of the folder and of the camera's own prefix sub-folders
// (RecordingOwner) whose last-write time t satisfies start <= t < end (both to the second), newest
// first, each with its alert flags and, with readLengths, its length (else the length is read when
// first asked for). Returns nothing once cancelled answers true.
std::vector<RecordingRow> searchVideos(const QString &folder, qint16 cameraNum,
                                       const QDateTime &start, const QDateTime &end,
                                       const std::function<bool()> &cancelled = {},
                                       bool readLengths = true);

// The files matching the wildcard pattern ("*.avi") in the owner's folder and its own prefix
// sub-folders, as paths relative to the folder ("name", "sub-folder/name"), sorted by file name.
QStringList listRecordings(const RecordingOwner &owner, const QString &pattern);

} // namespace RecordingSearch
