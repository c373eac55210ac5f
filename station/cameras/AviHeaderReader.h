// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads the length of an AVI recording from its headers: the video stream header's length,
// scale and rate (RIFF "AVI " / LIST "hdrl" / LIST "strl" / "strh" of type "vids"), or the
// main header's frame count and frame time when there is no video stream header.
namespace AviHeaderReader
{

struct VideoTiming {
    quint32 length = 0; // in time units of scale / rate seconds
    quint32 scale = 0;
    quint32 rate = 0;
};

// Nothing when the bytes are not an AVI header with usable timing.
std::optional<VideoTiming> parse(const QByteArray &headerBytes);
// Whole seconds, rounded; 0 for a missing or foreign file.
qint32 lengthSeconds(const QString &fileName);

} // namespace AviHeaderReader
