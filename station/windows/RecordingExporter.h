// SPDX-License-Identifier: MIT
#pragma once

#include "RecordingReader.h"
#include "RecordingSpan.h"

#include <QDateTime>
#include <QString>

#include <functional>

// Copies what one camera recorded between two times into one AVI file without re-encoding:
// the pictures as they were recorded, each followed by its sound. Recordings of different
// frame rates are joined at their average rate, so the length stays the recorded length less
// the gaps between the recordings. A recording without sound, or with sound of another
// format, adds silence of its length, so the sound stays with its pictures.
//
// Runs on any thread: it uses readers of its own and touches no window.
class RecordingExporter
{
public:
    struct Result {
        bool ok = false;
        int pictures = 0;
        QString error; // when not ok; "" for a cancelled export
    };
    using OpenReader =
        std::function<std::unique_ptr<RecordingReader>(const QString &path, QString *error)>;

    // `spans` in time order; the pictures recorded from `from` to `to`, both included.
    // `cancelled` is asked between pictures. No file is left under `path` unless ok.
    static Result exportRange(const RecordingSpans &spans, const QDateTime &from,
                              const QDateTime &to, const QString &path,
                              const std::function<bool()> &cancelled = {},
                              const OpenReader &openReader = {});

    // The size in a JPEG picture's frame header; false when it has none.
    static bool pictureSize(const QByteArray &jpeg, int &width, int &height);
};
