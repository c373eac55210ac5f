// SPDX-License-Identifier: MIT
#include "RecordingLength.h"

#include "AviHeaderReader.h"
#include "MatroskaHeaderReader.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace
{
// The Matroska muxer writes the Segment Info, with the Duration, within the first few hundred
// bytes.
constexpr qint64 kMatroskaHeadBytes = 4 * 1024;
} // namespace

namespace RecordingLength
{

qint32 seconds(const QString &path)
{
    if (!path.endsWith(QLatin1String(".mkv"), Qt::CaseInsensitive))
        return AviHeaderReader::lengthSeconds(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const std::optional<double> ms = MatroskaHeaderReader::lengthMs(file.read(kMatroskaHeadBytes));
    if (!ms || *ms / 1000.0 > double(std::numeric_limits<qint32>::max()))
        return 0;
    return qint32(std::llround(*ms / 1000.0));
}

} // namespace RecordingLength
