// SPDX-License-Identifier: MIT
#pragma once

#include "RecordingSpan.h"

#include <QString>

#include <functional>

class RecordingLengthCache;

// Places a camera's recordings in time for the timeline. A recording's file is named and last
// written when it is closed, so both the name's stamp and the last-write time mark its end; its
// start is the end less the length its header gives. Reads the disk and touches no camera
// record, so it runs on any thread.
//
// The times are instants in UTC: making 160,000 local times would cost more than the listing.
namespace RecordingSpanReader
{

// The recordings of camera cameraNum (1 to 16) in its folder and in its own prefix sub-folders
// (RecordingOwner): files of a kind with a known length reader whose name the camera owns.
// Ordered by start. A recording whose length cannot be read spans no time (start = end).
// Returns nothing once cancelled answers true. With lengths, a header is read only for a file
// that is new or changed since the camera's last pass.
RecordingSpans spansOf(int cameraNum, const QString &folder,
                       const std::function<bool()> &cancelled = {},
                       RecordingLengthCache *lengths = nullptr);

} // namespace RecordingSpanReader
