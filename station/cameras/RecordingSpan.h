// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

// One recording file of a camera placed in time: the timeline draws it and the built-in player
// plays it. A camera's spans travel in time order, so the player can go on from one file to the
// next.
struct RecordingSpan {
    QString path;        // the recording file (AVI, or Matroska for stream cameras)
    QDateTime start;     // its first picture
    QDateTime end;       // its last picture
    bool motion = false; // started by a motion report
};
using RecordingSpans = QVector<RecordingSpan>;
