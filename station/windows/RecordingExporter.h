// SPDX-License-Identifier: MIT
#pragma once

#include "RecordingReader.h"
#include "RecordingSpan.h"

#include <QDateTime>
#include <QString>

#include <functional>

// Copies what one camera recorded between two times into one file without re-encoding. The
// station's own recordings go into one AVI file:
// the pictures as they were recorded, each followed by its sound. Recordings of different
// frame rates are joined at their average rate, so the length stays the recorded length less
// the gaps between the recordings. A recording without sound, or with sound of another
// format, adds silence of its length, so the sound stays with its pictures. A range that
// starts in a stream camera's Matroska recording goes into one Matroska file instead
// (MatroskaExporter); each export leaves out the recordings of the other kind.
//
// Runs on any thread: it uses readers of its own and touches no window.
class RecordingExporter
{
public:
    struct Result {
        bool ok = false;
        int pictures = 0;
        QString error;             // when not ok; "" for a cancelled export
        int recordingsLeftOut = 0; // of another kind than the export's
    };
    using OpenReader =
        std::function<std::unique_ptr<RecordingReader>(const QString &path, QString *error)>;

    // `spans` in time order; the pictures recorded from `from` to `to`, both included.
    // `cancelled` is asked between pictures. No file is left under `path` unless ok.
    static Result exportRange(const RecordingSpans &spans, const QDateTime &from,
                              const QDateTime &to, const QString &path,
                              const std::function<bool()> &cancelled = {},
                              const OpenReader &openReader = {});

    // True when the export of the range is a Matroska file: its first recording is a stream
    // camera's. Otherwise it is an AVI file.
    static bool exportsMatroska(const RecordingSpans &spans, const QDateTime &from,
                                const QDateTime &to);

    // The size in a JPEG picture's frame header; false when it has none.
    static bool pictureSize(const QByteArray &jpeg, int &width, int &height);
};
