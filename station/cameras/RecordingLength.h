// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The length of a recording of either kind the station keeps, from the head of its file: the
// station's AVI recordings (AviHeaderReader) and the stream cameras' Matroska recordings
// (MatroskaHeaderReader), told apart by the file's extension.
namespace RecordingLength
{

// Whole seconds, rounded; 0 for a missing, foreign or unfinished file.
qint32 seconds(const QString &path);

} // namespace RecordingLength
