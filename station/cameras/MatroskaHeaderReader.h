// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <optional>

// The length of a Matroska recording (an RTSP camera's), read from the Duration of its Segment
// Info at the head of the file, as AviHeaderReader reads an AVI file's. The head is outside
// input: every size is checked against what was read, and nothing is read past it.
namespace MatroskaHeaderReader
{

// Milliseconds, or nothing when the head holds no Duration (a file still being written, a
// truncated head, not Matroska).
std::optional<double> lengthMs(const QByteArray &head);

} // namespace MatroskaHeaderReader
