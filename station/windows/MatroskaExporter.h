// SPDX-License-Identifier: MIT
#pragma once

#include "RecordingExporter.h"

// Copies what a stream camera recorded between two times into one Matroska file without
// re-encoding: the packets of its Matroska recordings as they were recorded, pictures and
// sound. An H.264/H.265 picture needs the key frame before it, so the file starts at the key
// frame at or before the range's start and may end with the few pictures the coding sends
// ahead of their time. Recordings are joined without the gaps between them, as the AVI export
// joins the station's. A recording of another kind (AVI) or whose pictures are coded otherwise
// (another codec or size: a camera reconfigured) cannot join the stream and is left out; the
// result counts it.
//
// Runs on any thread: it opens files of its own and touches no window.
namespace MatroskaExporter
{

RecordingExporter::Result exportRange(const RecordingSpans &spans, const QDateTime &from,
                                      const QDateTime &to, const QString &path,
                                      const std::function<bool()> &cancelled = {});

} // namespace MatroskaExporter
